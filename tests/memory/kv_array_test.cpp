// Arrays of plain elements: owners and views, content equality, duplication, pointers derived
// from arrays, and the creations that arrays refuse. The sanitizer build checks that every owner
// frees its block once and that no view frees anything.
#include "memory/kv_array.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <limits>

#include "container_test_records.h"
#include "memory/kv_array_array.h"
#include "memory/kv_class_array.h"
#include "memory/kv_pointer_array.h"
#include "memory/kv_typed_pointer.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::type_id_of;

namespace {

// Makes a zero-filled owner of n elements; its block is freed when the last reference to the array
// goes.
template <class A>
Ref<A> owner_of(int32_t n) {
  return create<A>(&A::make, std::array{n});
}

// Here n counts elements of A, not bytes. The view neither frees nor keeps alive the memory at p,
// so the caller must keep that memory for as long as the view is used.
template <class A>
Ref<A> view_of(void* p, int32_t n) {
  return create<A>(&A::make_from_pointer_and_dimensions, p, std::array{n});
}

TEST(Array, MakeAllocatesZeroElementsAndOwnsThem) {
  // A class of plain elements uses the first dimension and ignores the rest: {3, 4} gives 3
  // elements, not 12. Both lists must therefore pass the same checks.
  for (const std::vector<int32_t>& d : {std::vector<int32_t>{3}, std::vector<int32_t>{3, 4}}) {
    SCOPED_TRACE(d.size());
    Ref<KV_INTEGER_16_ARRAY> a = create<KV_INTEGER_16_ARRAY>(&KV_INTEGER_16_ARRAY::make, d);
    EXPECT_TRUE(a->is_allocated_memory());
    EXPECT_EQ(a->total_count(), 3);
    EXPECT_EQ(a->byte_count(), 6);
    EXPECT_EQ(a->count(), 3);
    // Asserted, because the element reads that follow would go through a null address.
    ASSERT_NE(a->c_pointer(), nullptr);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(a->i_th(i), 0) << i;
    a->set_i_th(-5, 2);
    EXPECT_EQ(a->i_th(2), -5);
  }
  // A second element size shows that the byte count follows the class: 3 * 8 = 24 here, 3 * 2 = 6
  // above.
  Ref<KV_NATURAL_64_ARRAY> limbs = owner_of<KV_NATURAL_64_ARRAY>(3);
  EXPECT_EQ(limbs->byte_count(), 24);
  // With all 64 bits set, any narrowing on the way in or out would change the value.
  limbs->set_item(0xFFFFFFFFFFFFFFFFu);
  EXPECT_EQ(limbs->item(), 0xFFFFFFFFFFFFFFFFu);
}

TEST(Array, EmptyArrayIsStillAnOwner) {
  Ref<KV_NATURAL_32_ARRAY> a = owner_of<KV_NATURAL_32_ARRAY>(0);
  // Ownership does not depend on the size: an array made with no elements counts as an owner just
  // like a full one.
  EXPECT_TRUE(a->is_allocated_memory());
  EXPECT_EQ(a->total_count(), 0);
  EXPECT_EQ(a->byte_count(), 0);
  EXPECT_EQ(a->count(), 0);
}

TEST(Array, TextArrayEndsInAZeroByte) {
  // Six elements for five letters: the last is never written and keeps the zero from `make`, which
  // ends the string.
  Ref<KV_INTEGER_8_ARRAY> text = owner_of<KV_INTEGER_8_ARRAY>(6);
  const char* hello = "hello";
  for (int32_t i = 0; i < 5; ++i) text->set_i_th(static_cast<int8_t>(hello[i]), i);
  EXPECT_EQ(text->i_th(5), 0);
  EXPECT_STREQ(static_cast<const char*>(text->c_pointer()), "hello");
}

TEST(Array, MakeFromPointerIsAViewWithoutExtent) {
  std::array<uint32_t, 4> words{1, 2, 3, 4};
  {
    Ref<KV_NATURAL_32_ARRAY> view = create<KV_NATURAL_32_ARRAY>(&KV_NATURAL_32_ARRAY::make_from_pointer, words.data());
    EXPECT_FALSE(view->is_allocated_memory());
    // With no size given, both extents hold the largest 32-bit integer, which marks an unknown
    // extent and is no real length.
    EXPECT_EQ(view->total_count(), 2147483647);
    EXPECT_EQ(view->byte_count(), 2147483647);
    // The marker is divided like a true byte count and rounded down: 2147483647 / 4 = 536870911.
    // With 8-byte elements the result is 268435455, so this count is no bound to loop to.
    EXPECT_EQ(view->count(), 536870911);
    EXPECT_EQ(view->i_th(3), 4u);
    Ref<KV_NATURAL_64_ARRAY> wide = create<KV_NATURAL_64_ARRAY>(&KV_NATURAL_64_ARRAY::make_from_pointer, words.data());
    EXPECT_EQ(wide->count(), 268435455);
    // A null address is allowed.
    Ref<KV_NATURAL_32_ARRAY> null = create<KV_NATURAL_32_ARRAY>(&KV_NATURAL_32_ARRAY::make_from_pointer, nullptr);
    EXPECT_TRUE(null->is_null());
  }
  // The views are gone and freed nothing: this block is not the allocator's.
  EXPECT_EQ(words[0], 1u);
}

TEST(Array, ViewOverAnOwnersBlockReadsAndWritesItAndFreesNothing) {
  Ref<KV_NATURAL_64_ARRAY> owner = owner_of<KV_NATURAL_64_ARRAY>(4);
  owner->set_i_th(7, 1);
  {
    Ref<KV_NATURAL_64_ARRAY> view = view_of<KV_NATURAL_64_ARRAY>(owner->c_pointer(), 4);
    EXPECT_FALSE(view->is_allocated_memory());
    EXPECT_EQ(view->total_count(), 4);
    EXPECT_EQ(view->byte_count(), 32);
    EXPECT_EQ(view->i_th(1), 7u);
    view->set_i_th(9, 3);
    // A view of another class over the same block, as a record member would be.
    Ref<KV_NATURAL_32_ARRAY> halves = view_of<KV_NATURAL_32_ARRAY>(owner->c_pointer(), 8);
    // The 64-bit value 7 at element 1 fills bytes 8 to 15, which are the 32-bit elements 2 and 3.
    // On a little-endian machine the low half comes first, so 7 is followed by 0.
    EXPECT_EQ(halves->i_th(2), 7u);
    EXPECT_EQ(halves->i_th(3), 0u);
  }
  EXPECT_EQ(owner->i_th(3), 9u);
  // Had one of the views freed the block when it went, this write would touch freed memory, which
  // the sanitizer build reports.
  owner->set_i_th(10, 0);  // the block is still the owner's
  EXPECT_EQ(owner->i_th(0), 10u);

  // The view creation reached through KV_ARRAY_ANY, as a record member whose class is known by type id.
  Ref<KV_POINTER_ANY> raw = runtime::new_raw_object<KV_POINTER_ANY>(type_id_of<KV_INTEGER_32_ARRAY>());
  auto& as_array = dynamic_cast<KV_ARRAY_ANY&>(*raw);
  // `as_array` must lead to the same array part of the object as the cast does.
  EXPECT_EQ(raw->as_array(), &as_array);
  as_array.make_from_pointer_and_dimensions(owner->c_pointer(), std::array{2});
  // Two 4-byte integers, so the view covers 8 of the owner's 32 bytes.
  EXPECT_EQ(raw->byte_count(), 8);
  EXPECT_EQ(as_array.total_count(), 2);
  EXPECT_FALSE(as_array.is_allocated_memory());
}

TEST(Array, RawArrayHasZeroFields) {
  Ref<KV_REAL_64_ARRAY> raw = runtime::new_raw_object<KV_REAL_64_ARRAY>(type_id_of<KV_REAL_64_ARRAY>());
  // Zero fields mean no ownership, so a raw array can be released without freeing anything.
  EXPECT_FALSE(raw->is_allocated_memory());
  EXPECT_EQ(raw->total_count(), 0);
  EXPECT_EQ(raw->byte_count(), 0);
  EXPECT_TRUE(raw->is_null());
  raw->make(std::array{2});  // the creation procedure run later makes it an owner
  EXPECT_TRUE(raw->is_allocated_memory());
  EXPECT_EQ(raw->i_th(1), 0.0);
}

TEST(Array, EqualityByAddressThenByContents) {
  Ref<KV_NATURAL_64_ARRAY> a = owner_of<KV_NATURAL_64_ARRAY>(4);
  Ref<KV_NATURAL_64_ARRAY> b = owner_of<KV_NATURAL_64_ARRAY>(4);
  for (int32_t i = 0; i < 4; ++i) {
    a->set_i_th(100 + i, i);
    b->set_i_th(100 + i, i);
  }
  // Same address: equal whatever the class and the count.
  Ref<KV_NATURAL_32_ARRAY> same_place = view_of<KV_NATURAL_32_ARRAY>(a->c_pointer(), 3);
  // One element against four: with the same address the counts are not compared.
  Ref<KV_NATURAL_64_ARRAY> shorter = view_of<KV_NATURAL_64_ARRAY>(a->c_pointer(), 1);
  EXPECT_TRUE(a->is_equal(*same_place));
  EXPECT_TRUE(same_place->is_equal(*a));
  EXPECT_TRUE(a->is_equal(*shorter));
  // An array and a plain pointer: only the address counts.
  const auto pointer = created<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer, a->c_pointer());
  const auto pointer_to_b = created<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer, b->c_pointer());
  EXPECT_TRUE(a->is_equal(pointer));
  // Both blocks hold the same bytes at this point, so a comparison of contents would say true.
  // Against a plain pointer the differing address decides.
  EXPECT_FALSE(a->is_equal(pointer_to_b));
  // Same class, same count, same bytes at another address.
  EXPECT_TRUE(a->is_equal(*b));
  EXPECT_TRUE(runtime::equal(a.ptr(), b.ptr()));
  // Changes the last of four elements, so that the three-element views below leave out the one
  // difference.
  b->set_i_th(0, 3);
  EXPECT_FALSE(a->is_equal(*b));
  // Same bytes but another count.
  Ref<KV_NATURAL_64_ARRAY> prefix = view_of<KV_NATURAL_64_ARRAY>(b->c_pointer(), 3);
  Ref<KV_NATURAL_64_ARRAY> a_prefix = view_of<KV_NATURAL_64_ARRAY>(a->c_pointer(), 3);
  // The count decides here, 4 against 3, although the addresses differ and the first three
  // elements agree.
  EXPECT_FALSE(a->is_equal(*prefix));
  EXPECT_TRUE(a_prefix->is_equal(*prefix));
  // Empty arrays at different addresses.
  EXPECT_TRUE(owner_of<KV_NATURAL_64_ARRAY>(0)->is_equal(*owner_of<KV_NATURAL_64_ARRAY>(0)));
  // Another element type never compares its bytes: zero words are not zero limbs.
  Ref<KV_INTEGER_32_ARRAY> signed_words = owner_of<KV_INTEGER_32_ARRAY>(2);
  Ref<KV_NATURAL_32_ARRAY> words = owner_of<KV_NATURAL_32_ARRAY>(2);
  // Both blocks are 8 zero bytes of 4-byte elements; the differing class alone makes them unequal,
  // in either direction.
  EXPECT_FALSE(signed_words->is_equal(*words));
  EXPECT_FALSE(words->is_equal(*signed_words));
}

// Every creation whose bytes do not fit the model's 32-bit byte count, or would read as the
// extent marker, is refused before anything is allocated; the array stays without a block.
TEST(Array, CreationsWhoseBytesDoNotFitAreRefused) {
  static char native[8];
  using RECORDS = KV_CLASS_ARRAY<container_test::TEST_RECORD>;
  using POINTERS = KV_POINTER_ARRAY<uint8_t>;
  using MATRIX = KV_ARRAY_ARRAY<int32_t>;
  const auto refusal = [](const char* creation, int64_t count, int32_t size) {
    return std::string(creation) + ": " + std::to_string(count) + " elements of " + std::to_string(size) +
           " bytes exceed the largest byte count, 2147483646";
  };
  const struct {
    std::function<Ref<KV_POINTER_ANY>()> create;
    std::string message;
  } cases[] = {
      {[] { return owner_of<KV_NATURAL_64_ARRAY>(1 << 28); }, refusal("KV_NATURAL_64_ARRAY.make", 1 << 28, 8)},
      {[] { return owner_of<KV_NATURAL_64_ARRAY>(1 << 29); }, refusal("KV_NATURAL_64_ARRAY.make", 1 << 29, 8)},
      {[] { return view_of<KV_NATURAL_64_ARRAY>(native, 1 << 29); },
       refusal("KV_NATURAL_64_ARRAY.make_from_pointer_and_dimensions", 1 << 29, 8)},
      {[] { return owner_of<KV_NATURAL_8_ARRAY>(EXTENT_MARKER); }, refusal("KV_NATURAL_8_ARRAY.make", EXTENT_MARKER, 1)},
      {[] { return owner_of<RECORDS>(1 << 27); }, refusal("KV_CLASS_ARRAY [TEST_RECORD].make", 1 << 27, 16)},
      {[] { return owner_of<POINTERS>(1 << 28); }, refusal("KV_POINTER_ARRAY [NATURAL_8].make", 1 << 28, 8)},
      {[] { return create<MATRIX>(&MATRIX::make, std::array{1 << 15, 1 << 14}); },
       refusal("KV_ARRAY_ARRAY [INTEGER_32].make", int64_t{1} << 29, 4)},
  };
  for (const auto& c : cases) EXPECT_EQ(raised(c.create).message(), c.message);

  // At the edge the bytes fit.
  EXPECT_EQ(view_of<KV_NATURAL_8_ARRAY>(native, EXTENT_MARKER - 1)->byte_count(), 2147483646);
  EXPECT_EQ(view_of<KV_NATURAL_64_ARRAY>(native, 268435455)->byte_count(), 2147483640);
}

// Two arrays whose extent was not given have no bytes to compare: equal at one address, refused
// at two, as their copy is.
TEST(Array, EqualityOfArraysWithoutExtent) {
  alignas(8) std::array<uint8_t, 8> first{}, second{};
  const auto at = [](void* p) { return create<KV_NATURAL_8_ARRAY>(&KV_NATURAL_8_ARRAY::make_from_pointer, p); };
  EXPECT_TRUE(at(first.data())->is_equal(*at(first.data())));
  EXPECT_EQ(raised([&] { (void)at(first.data())->is_equal(*at(second.data())); }).message(),
            "KV_NATURAL_8_ARRAY.is_equal: the array has no extent");
  // One extent given: the counts differ, nothing is read.
  EXPECT_FALSE(at(first.data())->is_equal(*view_of<KV_NATURAL_8_ARRAY>(second.data(), 8)));
  EXPECT_FALSE(view_of<KV_NATURAL_8_ARRAY>(second.data(), 8)->is_equal(*at(first.data())));
}

TEST(Array, EqualityComparesBytesNotValues) {
  Ref<KV_BOOLEAN_ARRAY> one = owner_of<KV_BOOLEAN_ARRAY>(1);
  Ref<KV_BOOLEAN_ARRAY> two = owner_of<KV_BOOLEAN_ARRAY>(1);
  *static_cast<uint8_t*>(one->c_pointer()) = 1;
  *static_cast<uint8_t*>(two->c_pointer()) = 2;
  // The bytes 1 and 2 both read as true, yet the arrays differ because their blocks do.
  EXPECT_EQ(one->item(), two->item());
  EXPECT_FALSE(one->is_equal(*two));

  Ref<KV_REAL_64_ARRAY> zero = owner_of<KV_REAL_64_ARRAY>(1);
  Ref<KV_REAL_64_ARRAY> minus_zero = owner_of<KV_REAL_64_ARRAY>(1);
  // Negative zero differs from zero in its sign bit, so the values compare equal while the bytes
  // do not.
  minus_zero->set_item(-0.0);
  EXPECT_EQ(zero->item(), minus_zero->item());
  EXPECT_FALSE(zero->is_equal(*minus_zero));
  Ref<KV_REAL_32_ARRAY> nan = owner_of<KV_REAL_32_ARRAY>(1);
  Ref<KV_REAL_32_ARRAY> same_nan = owner_of<KV_REAL_32_ARRAY>(1);
  nan->set_item(std::numeric_limits<float>::quiet_NaN());
  // Copies the bits instead of assigning the value, so both arrays hold the same NaN pattern. By
  // value a NaN equals nothing, itself included; by bytes these two match.
  std::memcpy(same_nan->c_pointer(), nan->c_pointer(), 4);
  EXPECT_TRUE(std::isnan(nan->item()));
  EXPECT_TRUE(nan->is_equal(*same_nan));
}

TEST(Array, DuplicateOwnsANewBlockWithTheSameElements) {
  Ref<KV_NATURAL_64_ARRAY> source = owner_of<KV_NATURAL_64_ARRAY>(5);
  // Each value has bits in its upper and its lower half, so a copy that lost either half would be
  // noticed.
  for (int32_t i = 0; i < 5; ++i) source->set_i_th(0x1000000000000000u + i, i);
  Ref<ANY> twin_object = runtime::duplicate(*source);
  auto& twin = dynamic_cast<KV_NATURAL_64_ARRAY&>(*twin_object);
  EXPECT_TRUE(twin.is_allocated_memory());
  EXPECT_NE(twin.c_pointer(), source->c_pointer());
  EXPECT_EQ(twin.total_count(), 5);
  EXPECT_EQ(twin.byte_count(), 40);
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(twin.i_th(i), 0x1000000000000000u + i) << i;
  EXPECT_TRUE(twin.is_equal(*source));
  // Writing to the duplicate must leave the source alone, which shows that the two blocks are
  // separate.
  twin.set_i_th(1, 4);
  EXPECT_EQ(source->i_th(4), 0x1000000000000004u);
  EXPECT_FALSE(twin.is_equal(*source));
}

TEST(Array, DuplicateOfAViewIsAnOwner) {
  std::array<int32_t, 3> values{-1, -2, -3};
  Ref<KV_INTEGER_32_ARRAY> view = view_of<KV_INTEGER_32_ARRAY>(values.data(), 3);
  Ref<ANY> twin_object = runtime::duplicate(*view);
  auto& twin = dynamic_cast<KV_INTEGER_32_ARRAY&>(*twin_object);
  // Ownership is not copied from the source: the view owns nothing, its duplicate has a block of
  // its own.
  EXPECT_TRUE(twin.is_allocated_memory());
  EXPECT_EQ(twin.i_th(2), -3);
  twin.set_i_th(0, 2);
  EXPECT_EQ(values[2], -3);

  // An empty view on no memory duplicates into an empty owner.
  Ref<KV_INTEGER_32_ARRAY> nothing = view_of<KV_INTEGER_32_ARRAY>(nullptr, 0);
  Ref<ANY> empty_object = runtime::duplicate(*nothing);
  auto& empty = dynamic_cast<KV_INTEGER_32_ARRAY&>(*empty_object);
  EXPECT_TRUE(empty.is_allocated_memory());
  EXPECT_EQ(empty.total_count(), 0);
  // The addresses differ, but class and count agree and there are no bytes to compare, so the two
  // are equal.
  EXPECT_TRUE(empty.is_equal(*nothing));
}

TEST(Array, PlusGivesAPointerThatOwnsNothing) {
  Ref<KV_NATURAL_64_ARRAY> a = owner_of<KV_NATURAL_64_ARRAY>(5);
  a->set_i_th(77, 2);
  // The step counts elements, so the address moves by 2 * 8 = 16 bytes. The pointer does not keep
  // the array alive and may be used only while the owner exists.
  const KV_NATURAL_64_POINTER p = a->plus(2);
  EXPECT_EQ(p.type_name(), "KV_NATURAL_64_POINTER");
  EXPECT_EQ(static_cast<char*>(p.c_pointer()) - static_cast<char*>(a->c_pointer()), 16);
  // The extent shrinks by what was skipped: 40 - 16 = 24 bytes, or 3 elements.
  EXPECT_EQ(p.count(), 3);
  EXPECT_EQ(p.item(), 77u);
  // Without an extent the result has none either.
  Ref<KV_NATURAL_64_ARRAY> bare = create<KV_NATURAL_64_ARRAY>(&KV_NATURAL_64_ARRAY::make_from_pointer, a->c_pointer());
  // The marker is passed on as it is; taking 16 off it would turn "unknown" into a number that
  // looks like a real extent.
  EXPECT_EQ(bare->plus(2).byte_count(), EXTENT_MARKER);
  // A cast from the array takes its address and whole extent.
  const auto bytes = created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_other, *a);
  // The extent is carried over in bytes, so 5 elements of 8 bytes become 40 of one byte.
  EXPECT_EQ(bytes.count(), 40);
}

TEST(Array, RefusesTheCreationsOfThePointerClasses) {
  std::array<uint32_t, 2> words{};
  Ref<KV_NATURAL_32_ARRAY> a = owner_of<KV_NATURAL_32_ARRAY>(3);
  void* const block = a->c_pointer();
  const auto other = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_pointer_and_count, words.data(), 2);
  KV_POINTER_ANY& general = *a;  // the creations dispatched on the dynamic type
  // All three calls run while the list is being built, before the first check, and the list holds
  // the exceptions they raised. The state checks after the loop therefore cover the three refusals
  // together.
  for (const EXCEPTION& e : {raised([&] { general.make_from_pointer_and_count(words.data(), 2); }),
                             raised([&] { general.make_from_other(other); }),
                             raised([&] { a->make_from_other(*owner_of<KV_NATURAL_32_ARRAY>(1)); })}) {
    EXPECT_EQ(e.message(), "Not possible for arrays.");
    EXPECT_EQ(e.code(), EXCEPTION_CODE::DEVELOPER);
  }
  EXPECT_EQ(a->c_pointer(), block);
  EXPECT_EQ(a->total_count(), 3);
  EXPECT_EQ(a->byte_count(), 12);
  EXPECT_TRUE(a->is_allocated_memory());
  // Every array class refuses, whatever its element type.
  Ref<KV_POINTER_ANY> raw = runtime::new_raw_object<KV_POINTER_ANY>(type_id_of<KV_BOOLEAN_ARRAY>());
  EXPECT_EQ(raised([&] { raw->make_from_pointer_and_count(words.data(), 1); }).message(), "Not possible for arrays.");
  // The refusal leaves even a raw array untouched: its extent and address are still zero.
  EXPECT_EQ(raw->byte_count(), 0);
  EXPECT_TRUE(raw->is_null());
}

TEST(Array, TypeNamesAndConformance) {
  auto& registry = runtime::TYPE_REGISTRY::instance();
  const TYPE_ID array = type_id_of<KV_NATURAL_64_ARRAY>();
  EXPECT_EQ(registry.name(array), "KV_NATURAL_64_ARRAY");
  EXPECT_EQ(runtime::type_name_of<KV_ARRAY<uint64_t>>(), "KV_ARRAY [NATURAL_64]");
  EXPECT_EQ(registry.id_of_name("KV_ARRAY [NATURAL_64]"), type_id_of<KV_ARRAY<uint64_t>>());
  EXPECT_TRUE(registry.conforms(array, type_id_of<KV_ARRAY<uint64_t>>()));
  EXPECT_TRUE(registry.conforms(array, type_id_of<KV_NATURAL_64_POINTER>()));
  EXPECT_TRUE(registry.conforms(array, type_id_of<KV_POINTER<uint64_t>>()));
  EXPECT_TRUE(registry.conforms(array, type_id_of<ANY>()));
  // The element type must match exactly: an array of 64-bit naturals is no array of 32-bit ones.
  EXPECT_FALSE(registry.conforms(array, type_id_of<KV_ARRAY<uint32_t>>()));
  EXPECT_FALSE(registry.conforms(array, type_id_of<KV_NATURAL_32_POINTER>()));
  // Conformance runs one way, from the array to its pointer class, so a pointer cannot stand in
  // for an array.
  EXPECT_FALSE(registry.conforms(type_id_of<KV_NATURAL_64_POINTER>(), array));
  // This query takes a bare class name without an element type, so it matches through the generic
  // ancestors.
  EXPECT_TRUE(registry.conforms_to_class(array, "KV_ARRAY"));
  EXPECT_TRUE(registry.conforms_to_class(array, "KV_POINTER"));
  EXPECT_TRUE(registry.conforms_to_class(array, "KV_NATURAL_64_POINTER"));
  EXPECT_FALSE(registry.conforms_to_class(type_id_of<KV_NATURAL_64_POINTER>(), "KV_ARRAY"));
  // A tuple holding an array conforms to one whose item is the array's pointer type.
  const TYPE_ID with_array = registry.tuple_type({array, type_id_of<bool>()});
  // The first tuple has an extra Boolean item, so a longer tuple conforms to a shorter one as long
  // as the leading items do.
  EXPECT_TRUE(registry.conforms(with_array, registry.tuple_type({type_id_of<KV_POINTER<uint64_t>>()})));
  const Ref<KV_NATURAL_64_ARRAY> object = owner_of<KV_NATURAL_64_ARRAY>(1);
  // The same question asked of an object, answered by its dynamic type.
  EXPECT_TRUE(object->conforms_to(type_id_of<KV_ARRAY<uint64_t>>()));
}

}  // namespace
