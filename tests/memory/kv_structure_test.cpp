// Layouts: members in order and by name, the struct and union flags, bit fields, size and alignment.
#include <gtest/gtest.h>

#include <vector>

#include "memory/kv_structure.h"
#include "runtime/creation.h"

using namespace memory;
using runtime::create;

namespace {

// Builds a new INTEGER_32 field on each call, varying just the name and the bit-field flag. Two
// calls with the same name therefore give two distinct objects, which the pointer comparisons
// below rely on to tell one "x" from the other.
Ref<KV_STRUCTURE_FIELD> member(std::string name, bool bit_field = false) {
  return create<KV_STRUCTURE_FIELD>(&KV_STRUCTURE_FIELD::make, std::move(name),
                                    static_cast<int32_t>(MEMBER_KIND::INTEGER_32), 0, 1, runtime::NO_TYPE,
                                    std::vector<int32_t>{}, bit_field, 4);
}

TEST(KvStructure, MakeStructKeepsEveryMemberAndTheLastOfEachName) {
  const Ref<KV_STRUCTURE_FIELD> first_x = member("x");
  const Ref<KV_STRUCTURE_FIELD> y = member("y");
  const Ref<KV_STRUCTURE_FIELD> second_x = member("x");
  const auto layout = create<KV_STRUCTURE>(&KV_STRUCTURE::make_struct, KV_STRUCTURE::FIELDS{first_x, y, second_x});

  ASSERT_EQ(layout->fields().size(), 3u);
  EXPECT_EQ(layout->fields()[0].ptr(), first_x.ptr());  // the members themselves, in order
  EXPECT_EQ(layout->fields()[1].ptr(), y.ptr());
  EXPECT_EQ(layout->fields()[2].ptr(), second_x.ptr());
  // The name table holds one entry per distinct name, so x, y, x gives three fields but two
  // entries, and "x" leads to the third member, not the first.
  EXPECT_EQ(layout->field_table().size(), 2u);
  EXPECT_EQ(layout->field_table().at("x").ptr(), second_x.ptr());
  EXPECT_EQ(layout->field_table().at("y").ptr(), y.ptr());
  EXPECT_TRUE(layout->is_struct());
  EXPECT_FALSE(layout->is_union());
  EXPECT_FALSE(layout->has_bitfields());
  // Size and alignment start at 0 even with three members present: they are not computed from the
  // fields. Setting one leaves the other alone.
  EXPECT_EQ(layout->size(), 0);
  EXPECT_EQ(layout->alignment(), 0);
  layout->set_alignment(8);
  EXPECT_EQ(layout->alignment(), 8);
  EXPECT_EQ(layout->size(), 0);
}

TEST(KvStructure, MakeUnionAndBitFields) {
  // One bit field between two ordinary members is enough to raise the flag for the whole layout.
  const auto with_bits = create<KV_STRUCTURE>(&KV_STRUCTURE::make_union,
                                              KV_STRUCTURE::FIELDS{member("a"), member("b", true), member("c")});
  EXPECT_TRUE(with_bits->is_union());
  EXPECT_FALSE(with_bits->is_struct());
  EXPECT_TRUE(with_bits->has_bitfields());
  EXPECT_EQ(with_bits->size(), 0);

  // The flag passed to make selects the kind: false gives a union, even with no members.
  const auto empty = create<KV_STRUCTURE>(&KV_STRUCTURE::make, false, KV_STRUCTURE::FIELDS{});
  EXPECT_TRUE(empty->is_union());
  EXPECT_TRUE(empty->fields().empty());
  EXPECT_TRUE(empty->field_table().empty());
  EXPECT_FALSE(empty->has_bitfields());
}

}  // namespace
