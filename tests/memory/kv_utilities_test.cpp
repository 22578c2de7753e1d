#include "memory/kv_utilities.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "container_test_records.h"
#include "memory/kv_array_array.h"
#include "memory/kv_class_array.h"
#include "memory/kv_pointer_array.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::created;
using container_test::TEST_RECORD;
using runtime::type_id_of;

namespace {

struct LOOKUP_CASE {
  // Names the row in failure output. In RefusesTypesWithoutAClass it is also the end of the
  // expected exception message, so there the text must match exactly.
  const char* label;
  // True asks for the class of a pointer to `t`, false for the class of an array of `t`.
  bool is_pointer;
  TYPE_ID t;
  // NO_TYPE where the lookup finds no class of the name it builds. The refusal test does not read
  // this field.
  TYPE_ID expected;
};

// The expectation is not fatal, so a wrong row is reported under its label and the following rows
// still run.
void expect_lookups(const std::vector<LOOKUP_CASE>& cases) {
  for (const LOOKUP_CASE& c : cases) {
    EXPECT_EQ(KV_UTILITIES::effective_type_id(c.is_pointer, c.t), c.expected) << c.label;
  }
}

// Each type is asked for in one direction here; expect_traits_agree asks for both where an array
// class exists. ANY is the special row: a pointer to it is the untyped KV_VOID_POINTER.
TEST(EffectiveTypeId, ExactRows) {
  expect_lookups({
      {"pointer to ANY", true, type_id_of<ANY>(), type_id_of<KV_VOID_POINTER>()},
      {"INTEGER_8", true, type_id_of<int8_t>(), type_id_of<KV_INTEGER_8_POINTER>()},
      {"INTEGER_16", false, type_id_of<int16_t>(), type_id_of<KV_INTEGER_16_ARRAY>()},
      {"INTEGER_32", true, type_id_of<int32_t>(), type_id_of<KV_INTEGER_32_POINTER>()},
      {"INTEGER_64", false, type_id_of<int64_t>(), type_id_of<KV_INTEGER_64_ARRAY>()},
      {"NATURAL_8", false, type_id_of<uint8_t>(), type_id_of<KV_NATURAL_8_ARRAY>()},
      {"NATURAL_16", true, type_id_of<uint16_t>(), type_id_of<KV_NATURAL_16_POINTER>()},
      {"NATURAL_32", true, type_id_of<uint32_t>(), type_id_of<KV_NATURAL_32_POINTER>()},
      {"NATURAL_64", false, type_id_of<uint64_t>(), type_id_of<KV_NATURAL_64_ARRAY>()},
      {"REAL_32", true, type_id_of<float>(), type_id_of<KV_REAL_32_POINTER>()},
      {"REAL_64", false, type_id_of<double>(), type_id_of<KV_REAL_64_ARRAY>()},
  });
}

// The classes that the lookup names for a type are those of the element-class traits.
template <class G>
void expect_traits_agree() {
  using POINTER = typename POINTER_CLASS_OF<G>::type;
  using ARRAY = typename ARRAY_CLASS_OF<G>::type;
  const TYPE_ID pointer_class = type_id_of<POINTER>();
  EXPECT_EQ(KV_UTILITIES::effective_type_id(true, type_id_of<G>()), pointer_class) << runtime::type_name_of<G>();
  // A void trait means that the element type has no array class, so the pointer direction alone is
  // checked. With `if constexpr` the branch is discarded for such a type and type_id_of<void> is
  // not instantiated.
  if constexpr (!std::is_void_v<ARRAY>) {
    const TYPE_ID array_class = type_id_of<ARRAY>();
    EXPECT_EQ(KV_UTILITIES::effective_type_id(false, type_id_of<G>()), array_class) << runtime::type_name_of<G>();
  }
}

TEST(EffectiveTypeId, AgreesWithTheElementClassTraits) {
  expect_traits_agree<ANY>();
  expect_traits_agree<int8_t>();
  expect_traits_agree<uint32_t>();
  expect_traits_agree<double>();
  expect_traits_agree<TEST_RECORD>();
  expect_traits_agree<KV_POINTER<uint32_t>>();
  expect_traits_agree<KV_POINTER<TEST_RECORD>>();
  expect_traits_agree<KV_POINTER<KV_POINTER<ANY>>>();
}

// An element type of the tests only, so that the classes over it that no code of the system
// defines can be registered here under the names that the lookup builds.
class LOOKUP_ELEMENT final : public ANY {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<LOOKUP_ELEMENT>("LOOKUP_ELEMENT", {type_id_of<ANY>()});
  }
  RUNTIME_TYPE(LOOKUP_ELEMENT)
};

// Adds a class with LOOKUP_ELEMENT as its generic parameter and ANY as its parent, and returns the
// new id. The registry is a shared instance, so the entry stays after the test that added it.
TYPE_ID register_stand_in(const char* class_name) {
  return runtime::TYPE_REGISTRY::instance().add({class_name, {type_id_of<LOOKUP_ELEMENT>()}, {type_id_of<ANY>()}});
}

TEST(EffectiveTypeId, ClassesByName) {
  // Both classes must be registered before the rows run: the lookup goes by name, and a name that
  // the registry lacks gives NO_TYPE, as the last row shows.
  const TYPE_ID array_pointer = register_stand_in("KV_ARRAY_POINTER");
  const TYPE_ID array_array = register_stand_in("KV_ARRAY_ARRAY");
  EXPECT_EQ(runtime::TYPE_REGISTRY::instance().name(array_array), "KV_ARRAY_ARRAY [LOOKUP_ELEMENT]");
  expect_lookups({
      // An array is also a pointer: the array test comes first.
      {"pointer to arrays", true, type_id_of<KV_ARRAY<LOOKUP_ELEMENT>>(), array_pointer},
      {"array of arrays", false, type_id_of<KV_ARRAY<LOOKUP_ELEMENT>>(), array_array},
      {"pointer to pointers", true, type_id_of<KV_POINTER<uint32_t>>(), type_id_of<KV_POINTER_POINTER<uint32_t>>()},
      {"array of pointers", false, type_id_of<KV_POINTER<uint32_t>>(), type_id_of<KV_POINTER_ARRAY<uint32_t>>()},
      {"pointer to records", true, type_id_of<TEST_RECORD>(), type_id_of<KV_CLASS_POINTER<TEST_RECORD>>()},
      {"array of records", false, type_id_of<TEST_RECORD>(), type_id_of<KV_CLASS_ARRAY<TEST_RECORD>>()},
      // Heirs are looked up by the element type of their KV_POINTER or KV_ARRAY ancestor.
      {"pointer to plain pointers", true, type_id_of<KV_NATURAL_32_POINTER>(), type_id_of<KV_POINTER_POINTER<uint32_t>>()},
      {"pointer to pointers to pointers", true, type_id_of<KV_POINTER_POINTER<uint32_t>>(),
       type_id_of<KV_POINTER_POINTER<KV_POINTER<uint32_t>>>()},
      {"no class of that name", true, type_id_of<KV_ARRAY<TEST_RECORD>>(), runtime::NO_TYPE},
  });
}

// These types raise a DEVELOPER exception, unlike an array of TEST_RECORD in ClassesByName, for
// which a class name is built but not found and NO_TYPE comes back.
TEST(EffectiveTypeId, RefusesTypesWithoutAClass) {
  const std::vector<LOOKUP_CASE> cases{
      {"BOOLEAN", true, type_id_of<bool>(), 0},        {"BOOLEAN", false, type_id_of<bool>(), 0},
      {"ANY", false, type_id_of<ANY>(), 0},            {"CHARACTER_8", true, type_id_of<char>(), 0},
      {"STRING_8", false, type_id_of<std::string>(), 0}, {"LOOKUP_ELEMENT", true, type_id_of<LOOKUP_ELEMENT>(), 0},
  };
  for (const LOOKUP_CASE& c : cases) {
    try {
      (void)KV_UTILITIES::effective_type_id(c.is_pointer, c.t);
      // Reached when the lookup returns normally. ADD_FAILURE lets the loop go on to the remaining
      // rows, where FAIL would leave the test.
      ADD_FAILURE() << c.label << " has a class";
    } catch (const runtime::EXCEPTION& e) {
      EXPECT_EQ(e.message(), std::string("effective_type_id: ") + c.label);
      EXPECT_EQ(e.code(), runtime::EXCEPTION_CODE::DEVELOPER);
    }
  }
}

// An id that names no type is refused with the lookup's exception.
TEST(EffectiveTypeId, RefusesIdsOfNoType) {
  for (const TYPE_ID t : {TYPE_ID{1000000}, TYPE_ID{-7}, runtime::NO_TYPE}) {
    for (const bool is_pointer : {true, false}) {
      EXPECT_EQ(raised([&] { (void)KV_UTILITIES::effective_type_id(is_pointer, t); }).message(),
                "KV_UTILITIES.effective_type_id: no type has the id " + std::to_string(t));
    }
  }
}

// The answer does not depend on what ran before: in a process of its own, before anything has
// named the classes, the lookup finds them.
TEST(EffectiveTypeIdDeathTest, FindsTheClassesInAFreshProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const TYPE_ID records = KV_UTILITIES::effective_type_id(true, type_id_of<container_test::NAME_LOOKUP_RECORD>());
        const TYPE_ID matrix = KV_UTILITIES::effective_type_id(false, type_id_of<KV_ARRAY<int32_t>>());
        const bool found = records == type_id_of<KV_CLASS_POINTER<container_test::NAME_LOOKUP_RECORD>>() &&
                           matrix == type_id_of<KV_ARRAY_ARRAY<int32_t>>();
        std::fprintf(stderr, "records %d, matrix %d\n", records, matrix);
        std::_Exit(found ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// Passes the length explicitly, so the terminating zero byte is part of the result and a
// comparison can check it.
std::string bytes_of(const KV_INTEGER_8_ARRAY& a) {
  return std::string(static_cast<const char*>(a.c_pointer()), static_cast<size_t>(a.total_count()));
}

TEST(StringLiteral, OneArrayPerText) {
  static int run = 0;  // texts new to the table on every run of the test
  const std::string tag = std::to_string(++run);
  // 36 characters plus the run number: on the first run the text has 37 characters and total_count
  // is 38, the zero byte included.
  const std::string first = "0123456789abcdefghijklmnopqrstuvwxyz" + tag;
  const std::string second = first;  // another string object, the same characters
  Ref<KV_INTEGER_8_ARRAY> a = KV_UTILITIES::string_literal(first);
  // Counted after the first request, so the request for an equal text must leave the number as it
  // is and the one for a changed text must raise it by one.
  const size_t entries = KV_UTILITIES::string_literals().size();
  Ref<KV_INTEGER_8_ARRAY> b = KV_UTILITIES::string_literal(second);
  EXPECT_EQ(a.ptr(), b.ptr());
  EXPECT_EQ(KV_UTILITIES::string_literals().size(), entries);
  EXPECT_EQ(bytes_of(*a), first + '\0');
  EXPECT_EQ(a->total_count(), static_cast<int32_t>(first.size()) + 1);
  EXPECT_TRUE(a->is_allocated_memory());

  std::string one_off = first;
  // Index 10 is the 'a' that follows the ten digits. The length stays the same, so a lookup that
  // went by length or by the first characters would wrongly find the first array.
  one_off[10] = 'A';  // one character differs
  Ref<KV_INTEGER_8_ARRAY> c = KV_UTILITIES::string_literal(one_off);
  EXPECT_NE(c.ptr(), a.ptr());
  EXPECT_EQ(KV_UTILITIES::string_literals().size(), entries + 1);
  EXPECT_EQ(a->i_th(10), 'a');  // the first text's array is unchanged
}

TEST(StringLiteral, EmptyTextAndHighBytes) {
  Ref<KV_INTEGER_8_ARRAY> empty = KV_UTILITIES::string_literal("");
  // The single element is the terminating zero.
  EXPECT_EQ(empty->total_count(), 1);
  EXPECT_EQ(empty->item(), 0);
  EXPECT_EQ(empty.ptr(), KV_UTILITIES::string_literal(std::string()).ptr());

  // The elements are signed: byte 0xFF reads as -1 and 0x80 as -128, while the stored bytes stay
  // the same and survive the way back through string_from_c.
  Ref<KV_INTEGER_8_ARRAY> high = KV_UTILITIES::string_literal("\xFF\x80");
  EXPECT_EQ(high->i_th(0), -1);
  EXPECT_EQ(high->i_th(1), -128);
  EXPECT_EQ(static_cast<const uint8_t*>(high->c_pointer())[0], 0xFF);
  EXPECT_EQ(high->i_th(2), 0);
  EXPECT_EQ(KV_UTILITIES::string_from_c(*high), "\xFF\x80");
}

TEST(StringFromC, CopiesTheTextUpToTheZeroByte) {
  // The '7' behind the zero byte must not show up in the text.
  std::array<char, 4> digits{'4', '2', '\0', '7'};
  auto p = created<KV_INTEGER_8_POINTER>(&KV_INTEGER_8_POINTER::make_from_pointer, digits.data());
  const std::string text = KV_UTILITIES::string_from_c(p);
  EXPECT_EQ(text, "42");
  digits[0] = '5';
  EXPECT_EQ(text, "42");  // a copy
  digits[0] = '\0';
  EXPECT_EQ(KV_UTILITIES::string_from_c(p), "");
  // A null address raises VOID_TARGET; it is not taken for an empty text, which is what a zero in
  // the first byte gives.
  auto null = created<KV_VOID_POINTER>(&KV_VOID_POINTER::make_null);
  try {
    (void)KV_UTILITIES::string_from_c(null);
    FAIL() << "read text at a null address";
  } catch (const runtime::EXCEPTION& e) {
    EXPECT_EQ(e.code(), runtime::EXCEPTION_CODE::VOID_TARGET);
  }
}

}  // namespace
