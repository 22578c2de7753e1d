// The kind bits of the memory families: each object belongs to its own family only, and the checked casts refuse void and other kinds with the void-target exception.
#include "runtime/casting.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "container_test_records.h"
#include "memory/kv_class.h"
#include "memory/kv_typed_pointer.h"
#include "memory/kv_va_list.h"
#include "memory/real_96.h"
#include "runtime/box.h"
#include "support/raised.h"

namespace {

using memory::KV_CLASS;
using memory::KV_POINTER_ANY;
using memory::KV_VA_LIST;
using memory::REAL_96;
using runtime::ANY;
using runtime::BOX;
using runtime::Ref;
using runtime::RefPtr;

// An object maker with the expected answer of each family test. At most one flag is true; the void
// reference and the boxed INTEGER_32 belong to none of the four families.
struct FAMILY_CASE {
  std::string name;
  std::function<RefPtr<ANY>()> make;
  bool pointer, record, list, real_96;
};

std::vector<FAMILY_CASE> family_cases() {
  return {
      {"void", [] { return RefPtr<ANY>(); }, false, false, false, false},
      {"pointer", [] { return RefPtr<ANY>(runtime::adopt_ref(new memory::KV_INTEGER_32_POINTER)); }, true, false,
       false, false},
      {"record", [] { return RefPtr<ANY>(runtime::adopt_ref(new container_test::TEST_RECORD)); }, false, true,
       false, false},
      {"va_list", [] { return RefPtr<ANY>(runtime::adopt_ref(new KV_VA_LIST)); }, false, false, true, false},
      {"boxed REAL_96", [] { return RefPtr<ANY>(runtime::box(REAL_96())); }, false, false, false, true},
      {"boxed INTEGER_32", [] { return RefPtr<ANY>(runtime::box(int32_t{7})); }, false, false, false, false},
  };
}

// The void case passes a null pointer, so isa and dyn_cast must accept null and answer false and
// null. For boxed REAL_96 the two must agree in each case.
TEST(CastingTest, EachObjectIsOfItsOwnFamilyOnly) {
  for (const FAMILY_CASE& c : family_cases()) {
    SCOPED_TRACE(c.name);
    const RefPtr<ANY> object = c.make();
    EXPECT_EQ(runtime::isa<KV_POINTER_ANY>(object.ptr()), c.pointer);
    EXPECT_EQ(runtime::isa<KV_CLASS>(object.ptr()), c.record);
    EXPECT_EQ(runtime::isa<KV_VA_LIST>(object.ptr()), c.list);
    EXPECT_EQ(runtime::isa<BOX<REAL_96>>(object.ptr()), c.real_96);
    EXPECT_EQ(runtime::dyn_cast<BOX<REAL_96>>(object.ptr()) != nullptr, c.real_96);
    // Void and objects of other kinds must raise the same code, VOID_TARGET, so a caller cannot
    // tell the two apart by it.
    if (!c.pointer) {
      EXPECT_EQ(raised([&] { (void)runtime::cast_or_raise_void_target<KV_POINTER_ANY>(object.ptr()); }).code(),
                runtime::EXCEPTION_CODE::VOID_TARGET);
    }
  }
}

// Both typed pointers are KV_POINTER_ANY, so the family test alone cannot separate them. kind_cast
// gives null for the sibling class, but the same address for the object's own class and for the
// family base. The reference keeps the object alive while its raw pointer is compared.
TEST(CastingTest, KindCastTellsClassesUnderAFamilyApart) {
  const Ref<ANY> natural = runtime::adopt_ref(new memory::KV_NATURAL_8_POINTER);
  EXPECT_EQ(runtime::kind_cast<memory::KV_INTEGER_32_POINTER>(natural.ptr()), nullptr);
  EXPECT_EQ(runtime::kind_cast<memory::KV_NATURAL_8_POINTER>(natural.ptr()), natural.ptr());
  EXPECT_EQ(runtime::kind_cast<KV_POINTER_ANY>(natural.ptr()), natural.ptr());
  EXPECT_EQ(&runtime::cast_or_raise_void_target<KV_POINTER_ANY>(natural.ptr()), natural.ptr());
}

}  // namespace
