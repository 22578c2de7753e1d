// Reference counting: who holds an object, and that its release step runs once, when the last
// reference goes.
#include "runtime/ref_counted.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/any.h"

using runtime::adopt_ref;
using runtime::ANY;
using runtime::Ref;
using runtime::RefPtr;

namespace {

// Records its release step in `log`; the derived class below adds a step of its own.
class NODE : public ANY {
 public:
  explicit NODE(std::vector<std::string>* log) : log_(log) {}
  ~NODE() override { log_->push_back("NODE"); }

 protected:
  std::vector<std::string>* log_;
};

class LEAF final : public NODE {
 public:
  using NODE::NODE;
  ~LEAF() override { log_->push_back("LEAF"); }
};

TEST(RefCounted, NewObjectIsAdoptedWithItsOneReference) {
  std::vector<std::string> log;
  {
    Ref<NODE> a = adopt_ref(new NODE(&log));
    EXPECT_EQ(a->ref_count(), 1u);
    {
      Ref<NODE> b = a;
      RefPtr<NODE> c = a;
      RefPtr<ANY> d = c;
      EXPECT_EQ(a->ref_count(), 4u);
      EXPECT_EQ(b.ptr(), a.ptr());
      EXPECT_EQ(d.ptr(), a.ptr());
    }
    EXPECT_EQ(a->ref_count(), 1u);
    EXPECT_TRUE(log.empty());
  }
  EXPECT_EQ(log, std::vector<std::string>{"NODE"});
}

TEST(RefCounted, ReleaseStepsRunOnceFromTheMostDerivedClass) {
  std::vector<std::string> log;
  RefPtr<ANY> holder = adopt_ref<NODE>(new LEAF(&log));
  RefPtr<ANY> other = holder;
  holder = nullptr;
  EXPECT_TRUE(log.empty());
  other = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"LEAF", "NODE"}));
  other = nullptr;  // dropping a void reference releases nothing more
  EXPECT_EQ(log.size(), 2u);
}

TEST(RefCounted, MovesHandTheReferenceOnWithoutCounting) {
  std::vector<std::string> log;
  Ref<LEAF> leaf = adopt_ref(new LEAF(&log));
  Ref<NODE> node = std::move(leaf);
  EXPECT_EQ(node->ref_count(), 1u);
  RefPtr<ANY> any = std::move(node);
  EXPECT_EQ(any->ref_count(), 1u);
  RefPtr<ANY> again = std::move(any);
  EXPECT_FALSE(any);
  EXPECT_TRUE(any == nullptr);
  EXPECT_EQ(again->ref_count(), 1u);
  EXPECT_TRUE(log.empty());
  again = nullptr;
  EXPECT_EQ(log.size(), 2u);
}

TEST(RefCounted, AssignmentReleasesTheObjectItReplaces) {
  std::vector<std::string> first_log;
  std::vector<std::string> second_log;
  Ref<NODE> a = adopt_ref(new NODE(&first_log));
  Ref<NODE> b = adopt_ref(new NODE(&second_log));
  a = b;
  EXPECT_EQ(first_log.size(), 1u);
  EXPECT_EQ(b->ref_count(), 2u);
  a = a;  // self-assignment keeps the object
  EXPECT_EQ(b->ref_count(), 2u);
  EXPECT_TRUE(second_log.empty());
}

TEST(RefCounted, ReferenceFromABorrowedObjectCountsAndLeakGivesItUp) {
  std::vector<std::string> log;
  Ref<NODE> owner = adopt_ref(new NODE(&log));
  NODE& borrowed = *owner;
  {
    Ref<NODE> second = runtime::counted_ref(borrowed);
    RefPtr<NODE> third = runtime::counted_ptr(&borrowed);
    RefPtr<NODE> none = runtime::counted_ptr<NODE>(nullptr);
    EXPECT_EQ(owner->ref_count(), 3u);
    EXPECT_FALSE(none);
  }
  Ref<NODE> extra = owner;
  NODE* raw = extra.leak();  // the count stays: the reference now belongs to `raw`
  EXPECT_EQ(owner->ref_count(), 2u);
  raw->unref();
  EXPECT_EQ(owner->ref_count(), 1u);
  EXPECT_TRUE(log.empty());
}

TEST(RefCounted, CopyOfAnObjectIsANewObjectWithACountOfItsOwn) {
  std::vector<std::string> log;
  Ref<NODE> a = adopt_ref(new NODE(&log));
  Ref<NODE> extra = a;
  NODE copy(*a);  // a value copy, as views are copied
  EXPECT_EQ(copy.ref_count(), 1u);
  EXPECT_EQ(a->ref_count(), 2u);
}

// Objects that live in place: on the stack, and inside another object.
struct HOLDER {
  explicit HOLDER(std::vector<std::string>* log) : node(log) {}
  NODE node;
};

TEST(RefCounted, InPlaceObjectWhoseCountedReferencesAreGoneDiesQuietly) {
  std::vector<std::string> log;
  {
    NODE on_stack(&log);
    { Ref<NODE> counted = runtime::counted_ref(on_stack); }
    EXPECT_EQ(on_stack.ref_count(), 1u);
  }
  EXPECT_EQ(log, std::vector<std::string>{"NODE"});
}

// A counted reference that outlives its in-place object stops the process when the object dies,
// before the reference can be used. The compiler sees the reference's release after the object's
// end, and its delete of the object in place, which the stop never lets run.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
TEST(RefCountedDeathTest, InPlaceObjectDyingWithCountedReferencesLeftStopsTheProcess) {
  std::vector<std::string> log;
  const struct {
    const char* where;
    const char* left;
    std::function<void()> keep_past_its_life;
  } cases[] = {
      {"stack, Ref", "1",
       [&] {
         std::optional<Ref<NODE>> kept;
         NODE on_stack(&log);
         kept.emplace(runtime::counted_ref(on_stack));
       }},
      {"stack, RefPtr", "1",
       [&] {
         RefPtr<ANY> kept;
         NODE on_stack(&log);
         kept = runtime::counted_ptr(&on_stack);
       }},
      {"member, two references", "2",
       [&] {
         RefPtr<NODE> first;
         RefPtr<NODE> second;
         HOLDER holder(&log);
         first = runtime::counted_ptr(&holder.node);
         second = first;
       }},
  };
  for (const auto& c : cases)
    EXPECT_DEATH(c.keep_past_its_life(),
                 std::string("REF_COUNTED: object destroyed with counted references left \\(") + c.left + "\\)")
        << c.where;
}
#pragma GCC diagnostic pop


// A moved-from reference holds no object: dereferencing it stops on an assertion where
// assertions are on, rather than bind a reference to nothing.
TEST(RefCountedDeathTest, AMovedFromRefStopsWhenDereferenced) {
#ifdef NDEBUG
  GTEST_SKIP() << "assertions are off in this build";
#else
  std::vector<std::string> log;
  const std::vector<std::pair<const char*, std::function<void(const Ref<NODE>&)>>> uses{
      {"operator*", [](const Ref<NODE>& r) { (void)&*r; }},
      {"operator->", [](const Ref<NODE>& r) { (void)r.operator->(); }},
      {"borrowed", [](const Ref<NODE>& r) { [[maybe_unused]] NODE& n = r; }},
  };
  for (const auto& [label, use] : uses) {
    Ref<NODE> a = adopt_ref(new NODE(&log));
    const Ref<NODE> b = std::move(a);
    EXPECT_DEATH(use(a), "object_") << label;
  }
#endif
}

}  // namespace
