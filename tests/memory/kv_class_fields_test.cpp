// Field access by index from a class's list of reflected attributes.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "memory/kv_typed_pointer.h"
#include "memory/real_96.h"
#include "runtime/creation.h"
#include "runtime/fields.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::FIELD_VALUE;

namespace {

// Reaches an object's attributes by a one-based index, where the order of the list given to
// RUNTIME_FIELDS fixes the numbers. Reading yields a variant that holds a basic value directly and
// a reference as a RefPtr<ANY>; other value types travel inside a box, which is again a
// RefPtr<ANY>. Writing takes the same variant, checks that it fits the attribute's type, and
// raises without changing the attribute if it does not.
class SAMPLE final : public ANY {
 public:
  static TYPE_DESCRIPTION describe_type() { return runtime::describe_class<SAMPLE>("SAMPLE", {runtime::type_id_of<ANY>()}); }
  RUNTIME_TYPE(SAMPLE)
  RUNTIME_FIELDS(SAMPLE, &SAMPLE::count_, &SAMPLE::flag_, &SAMPLE::real_, &SAMPLE::array_, &SAMPLE::text_)

  int32_t count_ = 3;
  bool flag_ = true;
  REAL_96 real_;
  RefPtr<KV_INTEGER_32_ARRAY> array_;
  std::string text_ = "abc";
};

TEST(RuntimeFields, BasicAndReferenceFieldsReadAndWriteInListOrder) {
  SAMPLE s;
  EXPECT_EQ(s.field_count(), 5);
  EXPECT_EQ(std::get<int32_t>(s.field(1)), 3);
  EXPECT_TRUE(std::get<bool>(s.field(2)));
  EXPECT_EQ(std::get<RefPtr<ANY>>(s.field(4)).ptr(), nullptr);

  s.set_field(1, int32_t{-8});
  s.set_field(2, false);
  const Ref<KV_INTEGER_32_ARRAY> array = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, std::array{2});
  // The reference is passed as its base type, so the write must check the object's dynamic type
  // before storing it in an attribute of a narrower type.
  s.set_field(4, RefPtr<ANY>(array));
  EXPECT_EQ(s.count_, -8);
  EXPECT_FALSE(s.flag_);
  EXPECT_EQ(s.array_.ptr(), array.ptr());
  EXPECT_EQ(std::get<RefPtr<ANY>>(s.field(4)).ptr(), array.ptr());
  s.set_field(4, RefPtr<ANY>());
  EXPECT_FALSE(s.array_);
}

TEST(RuntimeFields, Real96FieldIsABoxSharingTheAttributesBytes) {
  SAMPLE s;
  const FIELD_VALUE read = s.field(3);
  const auto* boxed = dynamic_cast<const runtime::BOX<REAL_96>*>(std::get<RefPtr<ANY>>(read).ptr());
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->type_name(), "REAL_96");
  REAL_96 value;
  value.set_from_native(2.5L);
  // Writing through the box must show up in the attribute, because a REAL_96 shares its buffer
  // with its copies.
  std::memcpy(boxed->item().item_address(), value.item_address(), REAL_96::byte_size);
  EXPECT_EQ(s.real_.out(), "2.500000");

  const auto replacement = runtime::box(REAL_96());
  // The attribute takes over the replacement's buffer; its old buffer is not overwritten.
  s.set_field(3, RefPtr<ANY>(replacement));
  EXPECT_EQ(s.real_.item_address(), replacement->item().item_address());
}

TEST(RuntimeFields, OtherValueTypesAreBoxedCopies) {
  SAMPLE s;
  const FIELD_VALUE read = s.field(5);
  auto* boxed = dynamic_cast<runtime::BOX<std::string>*>(std::get<RefPtr<ANY>>(read).ptr());
  ASSERT_NE(boxed, nullptr);
  boxed->item() = "changed";
  EXPECT_EQ(s.text_, "abc");
  s.set_field(5, RefPtr<ANY>(runtime::box(std::string("new"))));
  EXPECT_EQ(s.text_, "new");
}

TEST(RuntimeFields, WrongIndexOrValueRaises) {
  SAMPLE s;
  // Five fields make 1 to 5 valid, so these are the nearest wrong indexes on both sides.
  for (int32_t i : {0, 6}) {
    EXPECT_EQ(raised([&] { (void)s.field(i); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE);
    EXPECT_EQ(raised([&] { s.set_field(i, int32_t{0}); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE);
  }
  // The value 1 would fit, yet no conversion between integer widths takes place.
  EXPECT_EQ(raised([&] { s.set_field(1, int64_t{1}); }).message(), "SAMPLE: field 1 is not INTEGER_32");
  EXPECT_EQ(raised([&] { s.set_field(2, RefPtr<ANY>()); }).message(), "SAMPLE: field 2 is not BOOLEAN");
  const RefPtr<ANY> other = create<KV_INTEGER_16_ARRAY>(&KV_INTEGER_16_ARRAY::make, std::array{1});
  EXPECT_EQ(raised([&] { s.set_field(4, other); }).message(), "SAMPLE: field 4 is not KV_INTEGER_32_ARRAY");
  EXPECT_EQ(raised([&] { s.set_field(3, other); }).message(), "SAMPLE: field 3 is not REAL_96");
  EXPECT_EQ(s.count_, 3);
  EXPECT_FALSE(s.array_);
}

}  // namespace
