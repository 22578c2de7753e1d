// KV_VA_LIST: snapshots of native list values, and variable arguments packed from a tuple.
#include "memory/kv_va_list.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "memory/kv_typed_pointer.h"
#include "memory/kv_void_pointer.h"
#include "memory/real_96.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::TUPLE;

namespace {

// `va_start_index` counts the tuple's items from 1 and names the first variable argument; the
// items before it are fixed arguments and are not packed. An index out of range raises an
// exception from here.
Ref<KV_VA_LIST> list_of(Ref<TUPLE> args, int32_t va_start_index) {
  return create<KV_VA_LIST>(&KV_VA_LIST::make_from_args, std::move(args), va_start_index);
}

// Copies the bytes out because packed values are not aligned: the double in the first test lies at
// offset 1, and reading it through a double pointer would be undefined behaviour.
template <class T>
T read_at(const void* buffer, int32_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(buffer) + offset, sizeof v);
  return v;
}

// An int8_t keeps its single byte, although C would promote it to int in a variable argument list.
// The offsets add up as 0, 0 + 1 = 1, 1 + 8 = 9 and 9 + 8 = 17; the last entry is the total size
// and not the place of an argument.
TEST(VaList, PackedWithoutPaddingOrPromotion) {
  std::array<char, 8> pointee{};
  Ref<KV_NATURAL_8_POINTER> pointer =
      create<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_pointer, pointee.data());
  // Item 1 is a fixed argument; the variable arguments start at item 2.
  Ref<KV_VA_LIST> list = list_of(TUPLE::of(int32_t{99}, int8_t{-3}, 2.5, pointer), 2);
  // The cursor starts at the first variable argument and counts tuple items, not variable
  // arguments.
  EXPECT_EQ(list->index(), 2);
  EXPECT_EQ(list->va_start_index(), 2);
  EXPECT_EQ(list->byte_offset(), (std::vector<int32_t>{0, 1, 9, 17}));  // an address takes 8 bytes here

  void* buffer = list->va_list();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(read_at<int8_t>(buffer, 0), -3);
  EXPECT_EQ(read_at<double>(buffer, 1), 2.5);
  EXPECT_EQ(read_at<void*>(buffer, 9), pointee.data());
  // With the cursor at item 2 the address is the start of the buffer. Item 3 lies at byte_offset
  // entry 3 - 2 = 1, which is 1, and item 4 at entry 2, which is 9.
  EXPECT_EQ(list->c_pointer(), buffer);
  list->go_to(3);
  EXPECT_EQ(list->c_pointer(), static_cast<char*>(buffer) + 1);
  list->go_to(4);
  EXPECT_EQ(list->c_pointer(), static_cast<char*>(buffer) + 9);
  EXPECT_EQ(list->va_list(), buffer);  // made once
}

TEST(VaList, SizeOfEachKindOfArgument) {
  std::array<char, 4> block{};
  Ref<KV_INTEGER_32_ARRAY> array = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, std::array{2});
  Ref<KV_VOID_POINTER> untyped = create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, block.data());
  Ref<KV_VA_LIST> list = list_of(TUPLE::of(uint64_t{1}, int64_t{-2}, 3.0f, uint32_t{4}, int32_t{-5}, uint16_t{6},
                                           int16_t{-7}, uint8_t{8}, array, untyped),
                                 1);
  // Sizes of 8, 8, 4, 4, 4, 2, 2, 1, 8 and 8 bytes add up to 49. The array's address at 33 follows
  // a single byte, so it is unaligned as well.
  EXPECT_EQ(list->byte_offset(), (std::vector<int32_t>{0, 8, 16, 20, 24, 28, 30, 32, 33, 41, 49}));
  void* buffer = list->va_list();
  EXPECT_EQ(read_at<uint64_t>(buffer, 0), 1u);
  EXPECT_EQ(read_at<int64_t>(buffer, 8), -2);
  EXPECT_EQ(read_at<float>(buffer, 16), 3.0f);
  EXPECT_EQ(read_at<uint32_t>(buffer, 20), 4u);
  EXPECT_EQ(read_at<int32_t>(buffer, 24), -5);
  EXPECT_EQ(read_at<uint16_t>(buffer, 28), 6u);
  EXPECT_EQ(read_at<int16_t>(buffer, 30), -7);
  EXPECT_EQ(read_at<uint8_t>(buffer, 32), 8u);
  // An array goes in as the address that its c_pointer gives, not as its elements.
  EXPECT_EQ(read_at<void*>(buffer, 33), array->c_pointer());
  EXPECT_EQ(read_at<void*>(buffer, 41), block.data());
}

// Start index 3 with two items is the count + 1, the highest one accepted. The offsets then hold
// just the total size 0, and there is no buffer to point to.
TEST(VaList, NoVariableArguments) {
  Ref<KV_VA_LIST> list = list_of(TUPLE::of(int32_t{1}, int32_t{2}), 3);
  EXPECT_EQ(list->byte_offset(), std::vector<int32_t>{0});
  EXPECT_EQ(list->va_list(), nullptr);
  EXPECT_EQ(list->c_pointer(), nullptr);
}

// Start indexes outside 1 to the count + 1 and the null address are refused when the list is
// made, before anything is laid out or read.
TEST(VaList, StartIndexOutsideTheArgumentsAndTheNullAddressAreRefused) {
  // With two items the accepted indexes are 1 to 3; for the empty tuple further down 1 alone is
  // left.
  const Ref<TUPLE> args = TUPLE::of(int32_t{1}, int32_t{2});
  const struct {
    // Makes a list and then goes on to use it. The expected message names the creation procedure,
    // which shows that the refusal came from there and not from the later call.
    std::function<void()> make_and_use;
    const char* message;
  } cases[] = {
      {[&] { (void)list_of(args, 4)->va_list(); }, "KV_VA_LIST.make_from_args: va_start_index 4 outside 1 to 3"},
      {[&] { (void)list_of(args, 5)->va_list(); }, "KV_VA_LIST.make_from_args: va_start_index 5 outside 1 to 3"},
      {[&] { (void)list_of(args, 0)->byte_offset(); }, "KV_VA_LIST.make_from_args: va_start_index 0 outside 1 to 3"},
      {[&] { (void)list_of(TUPLE::of(), -1)->c_pointer(); },
       "KV_VA_LIST.make_from_args: va_start_index -1 outside 1 to 1"},
      {[] { (void)create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, nullptr)->c_pointer(); },
       "KV_VA_LIST.make_from_pointer: null address"},
  };
  for (const auto& c : cases) EXPECT_EQ(raised(c.make_and_use).message(), c.message);
}

// An index outside the arguments is refused when the list is asked for its value, however far
// outside it lies.
TEST(VaList, IndexesOutsideTheArgumentsAreRefused) {
  const Ref<TUPLE> args = TUPLE::of(int32_t{1}, int32_t{2}, int32_t{3});
  for (const int32_t index : {INT32_MIN, INT32_MIN + 1, -1, 1, 5, INT32_MAX}) {
    Ref<KV_VA_LIST> list = list_of(args, 2);
    list->go_to(index);
    EXPECT_EQ(raised([&] { (void)list->c_pointer(); }).message(),
              "KV_VA_LIST.c_pointer: index " + std::to_string(index) + " outside 2 to 4");
  }
  Ref<KV_VA_LIST> list = list_of(args, 2);
  list->go_to(4);  // after the last argument: the end of the buffer
  EXPECT_EQ(static_cast<char*>(list->c_pointer()) - static_cast<char*>(list->va_list()), 8);
}

TEST(VaList, Real96IsCopiedByteForByte) {
  REAL_96 value;
  // The last two bytes, 0xAB and 0xCD, lie outside the ten-byte number. REAL_96 comparisons ignore
  // them, so the check below compares raw bytes.
  const std::array<uint8_t, 12> bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xC0, 0xFF, 0x3F, 0xAB, 0xCD};
  std::memcpy(value.item_address(), bytes.data(), 12);
  Ref<KV_VA_LIST> list = list_of(TUPLE::of(int8_t{1}, value, int8_t{2}), 1);
  // The value takes its full 12 bytes: it starts at 1, the next item at 1 + 12 = 13, and the total
  // is 14.
  EXPECT_EQ(list->byte_offset(), (std::vector<int32_t>{0, 1, 13, 14}));
  const auto* buffer = static_cast<const uint8_t*>(list->va_list());
  EXPECT_EQ(buffer[0], 1);
  EXPECT_EQ(std::memcmp(buffer + 1, bytes.data(), 12), 0);  // the last two bytes included
  EXPECT_EQ(buffer[13], 2);
}

// Booleans, characters and a bare native address have no argument size. An address has to come as
// a pointer object such as KV_VOID_POINTER, which the tests above pack in 8 bytes.
TEST(VaList, BasicKindsWithoutAnArgumentSizeAreUnmatchedValues) {
  int anchor = 0;
  const Ref<TUPLE> tuples[] = {TUPLE::of(true), TUPLE::of('c'), TUPLE::of(static_cast<void*>(&anchor)),
                               TUPLE::of(U'x')};
  for (const Ref<TUPLE>& args : tuples) {
    SCOPED_TRACE(args->type_name());
    Ref<KV_VA_LIST> list = list_of(args, 1);
    // The second round checks that a failed attempt leaves nothing behind that a later call would
    // take for a finished result.
    for (int use = 0; use < 2; ++use) {
      EXPECT_EQ(raised([&] { (void)list->byte_offset(); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE);
      EXPECT_EQ(raised([&] { (void)list->va_list(); }).code(), EXCEPTION_CODE::UNMATCHED_VALUE);
    }
  }
}

// A string, a void reference and a nested tuple raise a DEVELOPER exception with the routine's
// name, not UNMATCHED_VALUE. The valid int8_t in front means that the refusal comes after one item
// has already been given an offset.
TEST(VaList, OtherReferencesAreRefusedByByteOffsetEveryTime) {
  const Ref<TUPLE> tuples[] = {TUPLE::of(int8_t{1}, std::string("text")), TUPLE::of(int8_t{1}, nullptr),
                               TUPLE::of(int8_t{1}, TUPLE::of(true))};
  for (const Ref<TUPLE>& args : tuples) {
    SCOPED_TRACE(args->type_name());
    Ref<KV_VA_LIST> list = list_of(args, 1);
    for (int use = 0; use < 2; ++use) {
      const EXCEPTION e = raised([&] { (void)list->byte_offset(); });
      EXPECT_EQ(e.message(), "KV_VA_LIST.byte_offset");
      EXPECT_EQ(e.code(), EXCEPTION_CODE::DEVELOPER);
    }
  }
  // Through va_list and c_pointer the offsets are made first, and report the refusal.
  Ref<KV_VA_LIST> through_buffer = list_of(TUPLE::of(std::string("text")), 1);
  EXPECT_EQ(raised([&] { (void)through_buffer->va_list(); }).message(), "KV_VA_LIST.byte_offset");
  EXPECT_EQ(raised([&] { (void)through_buffer->byte_offset(); }).message(), "KV_VA_LIST.byte_offset");
  Ref<KV_VA_LIST> through_c_pointer = list_of(TUPLE::of(std::string("text")), 1);
  EXPECT_EQ(raised([&] { (void)through_c_pointer->c_pointer(); }).message(), "KV_VA_LIST.byte_offset");
  EXPECT_EQ(raised([&] { (void)through_c_pointer->va_list(); }).message(), "KV_VA_LIST.byte_offset");
}

TEST(VaList, OffsetsAndBufferAreMadeOnceDespiteItemChanges) {
  std::array<char, 4> block{};
  Ref<TUPLE> args = TUPLE::of(int16_t{5}, create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, block.data()));
  Ref<KV_VA_LIST> list = list_of(args, 1);
  // This call fixes the offsets: 2 bytes for the int16_t and 8 for the address give 0, 2 and 10.
  // The vector is a copy, so a change to the list's own offsets would show in the comparisons
  // below.
  const std::vector<int32_t> offsets = list->byte_offset();
  EXPECT_EQ(offsets, (std::vector<int32_t>{0, 2, 10}));
  // Replacing the items: a string would be refused and a REAL_96 would take 12 bytes.
  args->put(std::string("text"), 2);
  EXPECT_EQ(list->byte_offset(), offsets);
  args->put(REAL_96(), 2);
  EXPECT_EQ(list->byte_offset(), offsets);

  // Once made, the buffer keeps the values it was made with.
  args->put(create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, block.data()), 2);
  // The buffer is first filled here, from the items as they are now. That is why an address was
  // put back as item 2: the REAL_96 would not have matched the offsets already made.
  void* buffer = list->va_list();
  args->put(int16_t{6}, 1);
  args->put(std::string("text"), 2);
  // Item 2 is a string by now, which va_list would refuse if it read the items again.
  EXPECT_EQ(list->va_list(), buffer);
  // Still 5, although the tuple's item is 6 by now.
  EXPECT_EQ(read_at<int16_t>(buffer, 0), 5);
  EXPECT_EQ(read_at<void*>(buffer, 2), block.data());
}

// The offsets are made once but the items are read when the buffer is filled, so va_list has to
// check them again. Its message names va_list, which tells this case from a refusal by
// byte_offset.
TEST(VaList, ItemChangedAfterTheOffsetsIsReportedByVaList) {
  std::array<char, 4> block{};
  // To a refused kind.
  Ref<TUPLE> args = TUPLE::of(create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, block.data()));
  Ref<KV_VA_LIST> list = list_of(args, 1);
  EXPECT_EQ(list->byte_offset(), (std::vector<int32_t>{0, 8}));
  args->put(std::string("text"), 1);
  for (int use = 0; use < 2; ++use) EXPECT_EQ(raised([&] { (void)list->va_list(); }).message(), "KV_VA_LIST.va_list");
  // The failed packing leaves the offsets as they were.
  EXPECT_EQ(list->byte_offset(), (std::vector<int32_t>{0, 8}));

  // To a kind of another size: 12 bytes do not fit the 8 bytes that the offsets gave the item.
  Ref<TUPLE> resized_args =
      TUPLE::of(create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, block.data()), int8_t{1});
  Ref<KV_VA_LIST> resized = list_of(resized_args, 1);
  // The address has bytes 0 to 7 and the int8_t has byte 8. Twelve bytes written at 0 would run
  // over the int8_t and past the 9 bytes of the whole buffer.
  EXPECT_EQ(resized->byte_offset(), (std::vector<int32_t>{0, 8, 9}));
  resized_args->put(REAL_96(), 1);
  EXPECT_EQ(raised([&] { (void)resized->va_list(); }).message(), "KV_VA_LIST.va_list");
  // c_pointer needs the buffer too, so it reports the same refusal, under the name of va_list.
  EXPECT_EQ(raised([&] { (void)resized->c_pointer(); }).message(), "KV_VA_LIST.va_list");
}

TEST(VaList, MakeFromPointerIsASnapshot) {
  // A made-up address: it is compared but never dereferenced. The list is given the address of
  // this variable and reads the value stored in it.
  void* stored = reinterpret_cast<void*>(0x1000);
  Ref<KV_VA_LIST> list = create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, static_cast<void*>(&stored));
  EXPECT_EQ(list->c_pointer(), reinterpret_cast<void*>(0x1000));
  EXPECT_EQ(list->direct_c_pointer(), reinterpret_cast<void*>(0x1000));
  // The indirect pointer is the address that the value was read from, the direct one is the value
  // itself.
  EXPECT_EQ(list->indirect_c_pointer(), &stored);
  EXPECT_FALSE(list->args());
  // Real start indexes begin at 1, so 0 goes with a list that has no tuple.
  EXPECT_EQ(list->va_start_index(), 0);
  EXPECT_EQ(list->index(), 0);
  stored = reinterpret_cast<void*>(0x2000);
  EXPECT_EQ(list->c_pointer(), reinterpret_cast<void*>(0x1000));
}

TEST(VaList, ListFromNativeMemoryHasNoArgumentsToPack) {
  // The stored value may be null. What make_from_pointer refuses is a null address to read it
  // from.
  void* stored = nullptr;
  Ref<KV_VA_LIST> list = create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, static_cast<void*>(&stored));
  for (int use = 0; use < 2; ++use) {
    // There is no tuple to lay out, so packing raises VOID_TARGET, again on the second use.
    EXPECT_EQ(raised([&] { (void)list->byte_offset(); }).code(), EXCEPTION_CODE::VOID_TARGET);
    EXPECT_EQ(raised([&] { (void)list->va_list(); }).code(), EXCEPTION_CODE::VOID_TARGET);
  }
  // c_pointer returns the value read at creation here and does not try to pack, so it works where
  // va_list raises.
  EXPECT_EQ(list->c_pointer(), nullptr);
}

// What a list holds, to see that a refused creation leaves it as it was.
struct LIST_STATE {
  const TUPLE* args;
  int32_t va_start_index;
  int32_t index;
  void* direct_c_pointer;
  void* indirect_c_pointer;
  friend bool operator==(const LIST_STATE&, const LIST_STATE&) = default;
};

LIST_STATE state_of(const KV_VA_LIST& list) {
  return {list.args().ptr(), list.va_start_index(), list.index(), list.direct_c_pointer(), list.indirect_c_pointer()};
}

// A list is made once, by either creation: a second one is refused, and the list keeps the value
// of the first.
TEST(VaList, ASecondCreationIsRefused) {
  void* stored = reinterpret_cast<void*>(0x1000);
  void* other_stored = reinterpret_cast<void*>(0x2000);
  const auto from_pointer = [&] {
    return create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, static_cast<void*>(&stored));
  };
  const auto from_args = [] { return list_of(TUPLE::of(int32_t{1}, int8_t{2}), 2); };
  const auto again_from_pointer = [&](KV_VA_LIST& list) { list.make_from_pointer(&other_stored); };
  const auto again_from_args = [](KV_VA_LIST& list) { list.make_from_args(TUPLE::of(2.5), 1); };
  const auto stored_value = [](KV_VA_LIST&) { return reinterpret_cast<void*>(0x1000); };
  const auto packed_buffer = [](KV_VA_LIST& list) { return list.va_list(); };
  const struct {
    const char* label;
    std::function<Ref<KV_VA_LIST>()> first;
    std::function<void(KV_VA_LIST&)> second;
    std::function<void*(KV_VA_LIST&)> value;
    const char* refusal;
  } cases[] = {
      {"arguments, then a pointer", from_args, again_from_pointer, packed_buffer,
       "KV_VA_LIST.make_from_pointer: the list is made already"},
      {"arguments, then arguments", from_args, again_from_args, packed_buffer,
       "KV_VA_LIST.make_from_args: the list is made already"},
      {"a pointer, then a pointer", from_pointer, again_from_pointer, stored_value,
       "KV_VA_LIST.make_from_pointer: the list is made already"},
      {"a pointer, then arguments", from_pointer, again_from_args, stored_value,
       "KV_VA_LIST.make_from_args: the list is made already"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Ref<KV_VA_LIST> list = c.first();
    const LIST_STATE made = state_of(*list);
    EXPECT_EQ(raised([&] { c.second(*list); }).message(), c.refusal);
    EXPECT_TRUE(state_of(*list) == made);
    EXPECT_EQ(list->c_pointer(), c.value(*list));
  }
}

TEST(VaList, TypeAndRawObject) {
  EXPECT_EQ(runtime::type_name_of<KV_VA_LIST>(), "KV_VA_LIST");
  // A raw object has not been through a creation procedure. Its address queries must give null and
  // not raise an exception.
  Ref<KV_VA_LIST> raw = runtime::new_raw_object<KV_VA_LIST>(runtime::type_id_of<KV_VA_LIST>());
  EXPECT_FALSE(raw->args());
  EXPECT_EQ(raw->direct_c_pointer(), nullptr);
  EXPECT_EQ(raw->c_pointer(), nullptr);
}

}  // namespace
