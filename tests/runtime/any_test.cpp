// Object services: duplication, object equality, the order operators of COMPARABLE, the run time's
// exceptions, owned byte buffers and values made once.
#include "runtime/any.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/box.h"
#include "runtime/byte_buffer.h"
#include "runtime/comparable.h"
#include "runtime/exceptions.h"
#include "runtime/once.h"
#include "support/heap.h"
#include "support/raised.h"

using runtime::ANY;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::Ref;
using runtime::RefPtr;
using runtime::TYPE_DESCRIPTION;

namespace {

// A class that can be duplicated: `copy` takes the source's value.
class COUNTER final : public ANY {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<COUNTER>("COUNTER", {runtime::type_id_of<ANY>()});
  }
  RUNTIME_TYPE(COUNTER)

  void make(int32_t value) { value_ = value; }
  [[nodiscard]] int32_t value() const { return value_; }
  // The pointer cast gives null for an object of another class, so comparing a COUNTER with a
  // PLAIN is false and not an error.
  [[nodiscard]] bool is_equal(const ANY& other) const override {
    const auto* counter = dynamic_cast<const COUNTER*>(&other);
    return counter && counter->value_ == value_;
  }
  // The reference cast throws std::bad_cast when `other` is not a COUNTER; duplicate passes an
  // object of the same type.
  void copy(const ANY& other) override { value_ = dynamic_cast<const COUNTER&>(other).value_; }

 private:
  // Starts at 0, so the 42 found in a duplicate can only have come through `copy`.
  int32_t value_ = 0;
};

// A class that keeps ANY's `copy` and identity equality.
class PLAIN final : public ANY {
 public:
  static TYPE_DESCRIPTION describe_type() { return runtime::describe_class<PLAIN>("PLAIN", {runtime::type_id_of<ANY>()}); }
  RUNTIME_TYPE(PLAIN)
};

// No raw objects: it cannot be made without an argument.
class UNMAKEABLE final : public ANY {
 public:
  explicit UNMAKEABLE(int) {}
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<UNMAKEABLE>("UNMAKEABLE", {runtime::type_id_of<ANY>()});
  }
  RUNTIME_TYPE(UNMAKEABLE)
};

TEST(Any, DuplicateIsANewObjectOfTheSameTypeMadeByItsCopy) {
  // adopt_ref takes over the reference that the new object starts with and adds none.
  Ref<COUNTER> source = runtime::adopt_ref(new COUNTER);
  source->make(42);
  Ref<ANY> twin = runtime::duplicate(*source);
  EXPECT_NE(twin.ptr(), source.ptr());
  EXPECT_EQ(twin->type_name(), "COUNTER");
  // The twin is held by this one reference; a higher count would mean an object that is never
  // freed.
  EXPECT_EQ(twin->ref_count(), 1u);
  EXPECT_EQ(dynamic_cast<COUNTER&>(*twin).value(), 42);
  EXPECT_TRUE(runtime::equal(twin.ptr(), source.ptr()));
}

// The two causes give the same message: PLAIN has no `copy` of its own, while for UNMAKEABLE there
// is no raw object to copy into.
TEST(Any, DuplicateRefusesTypesWithoutCopyOrRawObjects) {
  PLAIN plain;
  EXPECT_EQ(raised([&] { (void)runtime::duplicate(plain); }).message(),
            "PLAIN: objects of this type cannot be duplicated");
  UNMAKEABLE unmakeable(0);
  EXPECT_EQ(raised([&] { (void)runtime::duplicate(unmakeable); }).message(),
            "UNMAKEABLE: objects of this type cannot be duplicated");
}

TEST(Any, ObjectEqualityUsesTheLeftOperandsIsEqual) {
  COUNTER seven;
  seven.make(7);
  COUNTER other_seven;
  other_seven.make(7);
  COUNTER eight;
  eight.make(8);
  PLAIN plain;
  PLAIN other_plain;

  EXPECT_TRUE(runtime::equal(&seven, &other_seven));
  EXPECT_FALSE(runtime::equal(&seven, &eight));
  // COUNTER's is_equal runs here, because the left operand decides, and it finds an object of
  // another class.
  EXPECT_FALSE(runtime::equal(&seven, &plain));
  // ANY's own equality is identity.
  EXPECT_TRUE(runtime::equal(&plain, &plain));
  EXPECT_FALSE(runtime::equal(&plain, &other_plain));
  // Void references: equal only to each other.
  EXPECT_TRUE(runtime::equal(nullptr, nullptr));
  EXPECT_FALSE(runtime::equal(&plain, nullptr));
  // A void left operand has no is_equal to call, so this case must be settled before the call.
  EXPECT_FALSE(runtime::equal(nullptr, &plain));
}

// A value whose order COMPARABLE derives from `is_less`; `rank` alone is compared, so two values
// with different `tag`s can be equal.
struct GRADE : runtime::COMPARABLE<GRADE> {
  int rank;
  char tag;
  [[nodiscard]] bool is_less(const GRADE& other) const { return rank < other.rank; }
  [[nodiscard]] bool is_equal(const GRADE& other) const { return rank == other.rank; }
};

TEST(Comparable, OperatorsFollowIsLess) {
  struct CASE {
    GRADE a, b;
    bool less, less_equal, greater, greater_equal, equal;
  };
  // The empty braces at the start of each GRADE initialize its COMPARABLE base; rank and tag
  // follow. The tags differ in all the rows, so a comparison that looked at them would fail in the
  // last one, where 3 equals 3.
  const CASE cases[] = {
      {{{}, 1, 'x'}, {{}, 2, 'y'}, true, true, false, false, false},
      {{{}, 2, 'x'}, {{}, 1, 'y'}, false, false, true, true, false},
      {{{}, 3, 'x'}, {{}, 3, 'y'}, false, true, false, true, true},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(std::to_string(c.a.rank) + " vs " + std::to_string(c.b.rank));
    EXPECT_EQ(c.a < c.b, c.less);
    EXPECT_EQ(c.a <= c.b, c.less_equal);
    EXPECT_EQ(c.a > c.b, c.greater);
    EXPECT_EQ(c.a >= c.b, c.greater_equal);
    EXPECT_EQ(c.a == c.b, c.equal);
    // Inequality must be the exact opposite of equality, so it has no column of its own.
    EXPECT_EQ(c.a != c.b, !c.equal);
  }
}

TEST(Exceptions, CodesAndMessages) {
  struct CASE {
    // Holds a plain function or a lambda; the lambdas are there for the functions that take a
    // message.
    std::function<void()> raise;
    EXCEPTION_CODE code;
    // Pins the number as well as the enumerator, so reordering or renumbering EXCEPTION_CODE fails
    // here.
    int code_value;
    std::string message;
  };
  const CASE cases[] = {
      {[] { runtime::raise("Not possible for arrays."); }, EXCEPTION_CODE::DEVELOPER, 24, "Not possible for arrays."},
      {runtime::raise_void_target, EXCEPTION_CODE::VOID_TARGET, 1, "Feature call on void target"},
      {runtime::raise_no_more_memory, EXCEPTION_CODE::NO_MORE_MEMORY, 2, "No more memory"},
      {runtime::raise_integer_division, EXCEPTION_CODE::INTEGER_DIVISION, 5, "Integer division by Zero"},
      {runtime::raise_unmatched_value, EXCEPTION_CODE::UNMATCHED_VALUE, 9, "Unmatched inspect value"},
      {[] { runtime::raise_signal("Abort"); }, EXCEPTION_CODE::SIGNAL, 12, "Abort"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.message);
    try {
      c.raise();
      ADD_FAILURE() << "no exception was raised";
    } catch (const std::exception& e) {
      // Caught as std::exception to show that a handler for the standard base class gets the run
      // time's exceptions too. The cast back then gives access to the code and the message.
      const auto* exception = dynamic_cast<const EXCEPTION*>(&e);
      // Fatal, because the next lines dereference the pointer.
      ASSERT_NE(exception, nullptr);
      EXPECT_EQ(exception->code(), c.code);
      EXPECT_EQ(static_cast<int>(exception->code()), c.code_value);
      EXPECT_EQ(exception->message(), c.message);
      EXPECT_STREQ(e.what(), c.message.c_str());
    }
  }
}

TEST(ByteBuffer, ZeroFilledAndOwned) {
  Ref<runtime::BYTE_BUFFER> buffer = runtime::BYTE_BUFFER::make(16);
  EXPECT_EQ(buffer->count(), 16);
  ASSERT_NE(buffer->item(), nullptr);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(buffer->item()[i], std::byte{0}) << i;
  // Writes to the last of the 16 bytes, at index 15, to check that the memory reaches as far as
  // the count says.
  buffer->item()[15] = std::byte{0xAB};
  // The registered name differs from the C++ class name, so code that looks the type up by name
  // must use this one.
  EXPECT_EQ(buffer->type_name(), "MANAGED_POINTER");
}

// An empty buffer gives an address that is neither null nor shared with another live one, so
// callers need no special case for a count of 0.
TEST(ByteBuffer, EmptyBufferStillHasAnAddressOfItsOwn) {
  Ref<runtime::BYTE_BUFFER> a = runtime::BYTE_BUFFER::make(0);
  Ref<runtime::BYTE_BUFFER> b = runtime::BYTE_BUFFER::make(0);
  EXPECT_EQ(a->count(), 0);
  ASSERT_NE(a->item(), nullptr);
  EXPECT_NE(a->item(), b->item());
  // The one reserved byte is there and zero (the sanitizer build checks the access).
  EXPECT_EQ(a->item()[0], std::byte{0});
}

// An object larger than any address space of x86-64 (2^60 bytes, where 57-bit addresses reach
// 2^57): no memory can be had for it, overcommitted or not, and none is touched. Its creation
// raises the run time's "No more memory", as an owned buffer's does, not the C++ library's
// exception; the nothrow form gives null.
class HUGE_OBJECT final : public ANY {
  std::array<char, std::size_t{1} << 60> bytes_;
};

TEST(Any, ObjectsWithoutMemoryRaiseNoMoreMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer stops the process at a request beyond its largest block, whichever form of new "
                  "makes it, rather than fail the request";
#else
  const EXCEPTION e = raised([] { (void)runtime::adopt_ref(new HUGE_OBJECT); });
  EXPECT_EQ(e.code(), EXCEPTION_CODE::NO_MORE_MEMORY);
  EXPECT_EQ(e.message(), "No more memory");
  EXPECT_EQ(new (std::nothrow) HUGE_OBJECT, nullptr);
#endif
}

// An object whose constructor raises, after its block has been allocated.
class FAILING_CONSTRUCTION final : public ANY {
 public:
  FAILING_CONSTRUCTION() { runtime::raise_integer_division(); }

 private:
  std::array<char, 4096> bytes_{};
};

// A constructor that raises gives the object's block back, with either form of `new`.
TEST(Any, ObjectsWhoseConstructorRaisesGiveTheirBlockBack) {
  const std::pair<const char*, std::function<void()>> forms[] = {
      {"new", [] { (void)new FAILING_CONSTRUCTION; }},
      {"new (std::nothrow)", [] { (void)new (std::nothrow) FAILING_CONSTRUCTION; }},
  };
  // Raised once before counting: the first exception of a process may keep memory of its own.
  (void)raised(forms[0].second);
  for (const auto& [form, make] : forms) {
    SCOPED_TRACE(form);
    const size_t before = heap_bytes_in_use();
    EXPECT_EQ(raised(make).code(), EXCEPTION_CODE::INTEGER_DIVISION);
    EXPECT_EQ(heap_bytes_in_use(), before);
  }
}

TEST(Box, HoldsAValueUnderTheValuesType) {
  Ref<runtime::BOX<std::string>> text = runtime::box(std::string("abc"));
  EXPECT_EQ(text->item(), "abc");
  // The box reports the name of the value's type, STRING_8 for a std::string, and not a name of
  // its own.
  EXPECT_EQ(text->type_name(), "STRING_8");
  // item() gives a reference, so the append changes the value inside the box.
  text->item() += "d";
  EXPECT_EQ(text->item(), "abcd");
}

// `get` is handed the maker at each call but runs it at the first. The equal addresses show that
// the value is kept in place and not copied out again.
TEST(Once, MakesTheValueOnceAndKeepsIt) {
  runtime::ONCE<std::vector<int>> once;
  int makings = 0;
  auto make = [&] {
    ++makings;
    return std::vector<int>{1, 2, 3};
  };
  EXPECT_FALSE(once.is_made());
  const std::vector<int>& first = once.get(make);
  const std::vector<int>& second = once.get(make);
  EXPECT_EQ(makings, 1);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(once.is_made());
}

// A failure counts as the outcome of the first making: it is stored and raised again, and a later
// maker gets no second chance.
TEST(Once, FailedFirstMakingIsRaisedAgainAtEveryLaterUse) {
  runtime::ONCE<int> once;
  int makings = 0;
  // The return type is spelled out because the body has no return statement, from which it would
  // be deduced as void.
  auto failing = [&]() -> int {
    ++makings;
    runtime::raise_integer_division();
  };
  auto succeeding = [&] {
    ++makings;
    return 1;
  };
  EXPECT_EQ(raised([&] { once.get(failing); }).code(), EXCEPTION_CODE::INTEGER_DIVISION);
  // True after a failure as well: it tells that the making has taken place, not that a value can
  // be had.
  EXPECT_TRUE(once.is_made());
  for (int use = 0; use < 2; ++use) {
    // The maker passed now would succeed, but it must not run. It counts its runs too, so the
    // count of 1 at the end proves that it did not.
    const EXCEPTION again = raised([&] { once.get(succeeding); });
    EXPECT_EQ(again.code(), EXCEPTION_CODE::INTEGER_DIVISION);
    EXPECT_EQ(again.message(), "Integer division by Zero");
  }
  EXPECT_EQ(makings, 1);
}

}  // namespace
