// The operations that every typed pointer shares: creation, extent and count, the cast, pointer
// arithmetic, the difference of two pointers and pointer equality.
#include "memory/kv_pointer.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <functional>

#include "memory/kv_typed_pointer.h"
#include "memory/kv_void_pointer.h"
#include "runtime/creation.h"
#include "runtime/tuple.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;

namespace {

// Gives a char* so that subtracting two results yields a distance in bytes. minus_pointer would
// divide by the element size and hide a wrong step.
char* bytes_at(const KV_POINTER_ANY& p) { return static_cast<char*>(p.c_pointer()); }

class Pointer : public testing::Test {
 protected:
  // Aligned to 8 bytes, the size of the widest elements viewed here. The tests mostly compute
  // addresses from the block; only the duplicate test reads and writes through it.
  alignas(8) std::array<char, 64> block_{};
  char* base_ = block_.data();
};

TEST_F(Pointer, MakeNullHasNoAddressAndNoExtent) {
  // count under the extent marker, by element size.
  EXPECT_EQ(created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_null).count(), 2147483647);
  // The marker 2147483647 is divided by the element size and truncated: by 2 it gives 1073741823,
  // by 4 it gives 536870911, by 8 it gives 268435455.
  EXPECT_EQ(created<KV_INTEGER_16_POINTER>(&KV_INTEGER_16_POINTER::make_null).count(), 1073741823);
  EXPECT_EQ(created<KV_REAL_32_POINTER>(&KV_REAL_32_POINTER::make_null).count(), 536870911);
  EXPECT_EQ(created<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_null).count(), 268435455);
  const auto p = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_null);
  EXPECT_TRUE(p.is_null());
  EXPECT_EQ(p.byte_count(), EXTENT_MARKER);
  EXPECT_EQ(p.c_pointer(), nullptr);
}

TEST_F(Pointer, MakeFromPointerGivesNoExtent) {
  // A bare address gets the same marker as a null pointer, so byte_count cannot tell the two apart
  // and is_null must look at the address. The number is written out here to pin the value of the
  // marker.
  const auto p = created<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_pointer, base_);
  EXPECT_FALSE(p.is_null());
  EXPECT_EQ(p.c_pointer(), base_);
  EXPECT_EQ(p.byte_count(), 2147483647);
  EXPECT_EQ(p.count(), 536870911);
}

TEST_F(Pointer, MakeFromPointerAndCountTakesTheElementSize) {
  struct CASE {
    int32_t n, byte_count, count;
  };
  // Zero and negative counts are stored as given, not clamped: -3 elements of 4 bytes become -12
  // bytes and divide back to -3.
  for (const CASE c : {CASE{3, 12, 3}, CASE{0, 0, 0}, CASE{-1, -4, -1}, CASE{-3, -12, -3}}) {
    SCOPED_TRACE(c.n);
    const auto p = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_pointer_and_count, base_, c.n);
    EXPECT_EQ(p.byte_count(), c.byte_count);
    EXPECT_EQ(p.count(), c.count);
    EXPECT_EQ(p.c_pointer(), base_);
  }
  // The same creation reached through the class's dynamic type.
  Ref<KV_POINTER_ANY> by_type = runtime::new_raw_object<KV_POINTER_ANY>(runtime::type_id_of<KV_INTEGER_64_POINTER>());
  // The static type here is the common base, so the element size has to come from the object
  // itself: 3 elements of 8 bytes are 24 bytes.
  by_type->make_from_pointer_and_count(base_, 3);
  EXPECT_EQ(by_type->byte_count(), 24);
  EXPECT_EQ(by_type->count(), 3);
}

TEST_F(Pointer, CountTruncatesTowardZero) {
  // A byte count of 10 seen through 4-byte and 1-byte elements, and -10 through 4-byte ones.
  const auto bytes = created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_pointer_and_count, base_, 10);
  EXPECT_EQ(bytes.count(), 10);
  const auto words = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_other, bytes);
  // The cast copies the byte count, not the number of elements: 10 stays 10, and 10 / 4 then
  // counts 2 whole elements.
  EXPECT_EQ(words.byte_count(), 10);
  EXPECT_EQ(words.count(), 2);
  const auto back = created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_pointer_and_count, base_, -10);
  // -10 / 4 truncates to -2; a division that rounded down would give -3.
  EXPECT_EQ(created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_other, back).count(), -2);
}

TEST_F(Pointer, CastCarriesTheExtentInBytes) {
  Ref<KV_NATURAL_8_ARRAY> ten = create<KV_NATURAL_8_ARRAY>(&KV_NATURAL_8_ARRAY::make, std::array{10});
  const auto from_array = created<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_other, *ten);
  // The array's ten elements of one byte make the extent, so a 4-byte view counts 2 elements and
  // the last 2 bytes belong to none.
  EXPECT_EQ(from_array.byte_count(), 10);
  EXPECT_EQ(from_array.count(), 2);
  // The cast views the array's own memory; no element is copied.
  EXPECT_EQ(from_array.c_pointer(), ten->c_pointer());

  // A wider array's whole extent: 3 limbs are 24 bytes.
  Ref<KV_NATURAL_64_ARRAY> limbs = create<KV_NATURAL_64_ARRAY>(&KV_NATURAL_64_ARRAY::make, std::array{3});
  EXPECT_EQ(created<KV_INTEGER_8_POINTER>(&KV_INTEGER_8_POINTER::make_from_other, *limbs).count(), 24);

  // No extent given, on a pointer or on an array made on a bare address: the marker carries over.
  const auto bare = created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_pointer, base_);
  // The marker is carried over unscaled. Converting it through element counts, 2147483647 / 8 * 8,
  // would give 2147483640 and lose its meaning.
  EXPECT_EQ(created<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_other, bare).byte_count(), EXTENT_MARKER);
  Ref<KV_NATURAL_8_ARRAY> bare_array = create<KV_NATURAL_8_ARRAY>(&KV_NATURAL_8_ARRAY::make_from_pointer, base_);
  const auto from_bare_array = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_other, *bare_array);
  EXPECT_EQ(from_bare_array.byte_count(), EXTENT_MARKER);
  EXPECT_EQ(from_bare_array.count(), 536870911);

  // Untyped memory made typed: 12 bytes are 3 elements of 4 bytes.
  const auto untyped = created<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer_and_count, base_, 12);
  EXPECT_EQ(created<KV_REAL_32_POINTER>(&KV_REAL_32_POINTER::make_from_other, untyped).count(), 3);
}

TEST_F(Pointer, PlusMovesByElementsAndKeepsTheRestOfTheExtent) {
  // Starting 16 bytes in keeps each case inside the block: -2 elements lands at offset 8, and 12
  // elements lands at offset 64, one past the end.
  const auto p = created<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_pointer_and_count, base_ + 16, 10);
  struct CASE {
    int32_t n;
    ptrdiff_t bytes_further;
    int32_t count;
  };
  // The new count is 10 minus the step. Moving back enlarges it to 12, moving by 10 leaves 0, and
  // moving past the extent gives a negative count instead of an error.
  for (const CASE c : {CASE{3, 12, 7}, CASE{-2, -8, 12}, CASE{12, 48, -2}, CASE{10, 40, 0}, CASE{0, 0, 10}}) {
    SCOPED_TRACE(c.n);
    const KV_INTEGER_32_POINTER q = p.plus(c.n);
    EXPECT_EQ(bytes_at(q) - bytes_at(p), c.bytes_further);
    EXPECT_EQ(q.count(), c.count);
    EXPECT_EQ(q.byte_count(), c.count * 4);
    // The result has the receiver's own class, not the common base.
    EXPECT_EQ(q.type_name(), "KV_INTEGER_32_POINTER");
  }
  // A remainder that is not a whole element is dropped: 10 bytes are 2 elements, 1 is left after one.
  const auto ragged = created<KV_INTEGER_32_POINTER>(
      &KV_INTEGER_32_POINTER::make_from_other,
      created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_pointer_and_count, base_, 10));
  // The rest is worked out in whole elements, (2 - 1) * 4 = 4 bytes, and not as 10 - 4 = 6.
  EXPECT_EQ(ragged.plus(1).byte_count(), 4);
}

TEST_F(Pointer, PlusWithoutExtentNeverGainsOne) {
  auto p = created<KV_INTEGER_16_POINTER>(&KV_INTEGER_16_POINTER::make_from_pointer, base_);
  // Each step starts from the previous result, so an extent made up by one step would show in the
  // next. Three steps of 5 elements of 2 bytes are 30 bytes.
  for (int step = 0; step < 3; ++step) p = p.plus(5);
  EXPECT_EQ(bytes_at(p) - base_, 30);
  // Ordinary arithmetic would leave (1073741823 - 15) * 2 bytes here, which looks like a real
  // extent. The marker has to be recognised before the subtraction.
  EXPECT_EQ(p.byte_count(), EXTENT_MARKER);
  EXPECT_EQ(p.plus(-15).c_pointer(), base_);
  EXPECT_EQ(p.plus(-15).byte_count(), EXTENT_MARKER);
  // The marker is not a multiple of 8 but is a multiple of 1, so these two element sizes check
  // both sides of the rounding.
  const auto wide = created<KV_REAL_64_POINTER>(&KV_REAL_64_POINTER::make_from_pointer, base_);
  EXPECT_EQ(wide.plus(3).byte_count(), EXTENT_MARKER);
  const auto narrow = created<KV_BOOLEAN_POINTER>(&KV_BOOLEAN_POINTER::make_from_pointer, base_);
  EXPECT_EQ(narrow.plus(3).byte_count(), EXTENT_MARKER);
}

TEST_F(Pointer, MinusPointerDividesByTheReceiversElementSize) {
  // Offsets are in bytes and may be unaligned for a 4-byte element, which is harmless because
  // nothing is read through these pointers.
  const auto at = [&](int offset) {
    return created<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_pointer, base_ + offset);
  };
  EXPECT_EQ(at(12).minus_pointer(at(0)), 3);
  EXPECT_EQ(at(0).minus_pointer(at(12)), -3);
  // 5 / 4 and -5 / 4 truncate toward zero, so swapping the operands only changes the sign.
  EXPECT_EQ(at(5).minus_pointer(at(0)), 1);
  EXPECT_EQ(at(0).minus_pointer(at(5)), -1);
  EXPECT_EQ(at(7).minus_pointer(at(7)), 0);
  // The other pointer's element size plays no part.
  const auto bytes = created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_pointer, base_ + 12);
  // The same 12 bytes are 12 elements for the one-byte receiver and -3 for the four-byte receiver
  // on the next line.
  EXPECT_EQ(bytes.minus_pointer(at(0)), 12);
  EXPECT_EQ(at(0).minus_pointer(bytes), -3);
}

// A count whose bytes do not fit the 32-bit byte count, or would read as the extent marker, is
// refused; every other count keeps its bytes, negative ones included.
TEST_F(Pointer, CountsWhoseBytesDoNotFitAreRefused) {
  const auto bytes_of = [&]<class P>(P*, int32_t n) {
    return created<P>(&P::make_from_pointer_and_count, base_, n).byte_count();
  };
  auto* limbs = static_cast<KV_NATURAL_64_POINTER*>(nullptr);
  auto* octets = static_cast<KV_NATURAL_8_POINTER*>(nullptr);
  auto* untyped = static_cast<KV_VOID_POINTER*>(nullptr);
  const struct {
    const char* label;
    std::function<int32_t()> byte_count;
    int32_t kept;
    const char* refusal;  // null: the byte count is kept
  } cases[] = {
      {"2^29 limbs", [&] { return bytes_of(limbs, 1 << 29); }, 0,
       "KV_NATURAL_64_POINTER.make_from_pointer_and_count: 536870912 elements of 8 bytes exceed the largest byte count, 2147483646"},
      {"-2^29 limbs", [&] { return bytes_of(limbs, -(1 << 29)); }, 0,
       "KV_NATURAL_64_POINTER.make_from_pointer_and_count: -536870912 elements of 8 bytes are below the smallest byte count, -2147483648"},
      {"the marker's bytes", [&] { return bytes_of(octets, EXTENT_MARKER); }, 0,
       "KV_NATURAL_8_POINTER.make_from_pointer_and_count: 2147483647 elements of 1 bytes exceed the largest byte count, 2147483646"},
      {"untyped", [&] { return bytes_of(untyped, EXTENT_MARKER); }, 0,
       "KV_VOID_POINTER.make_from_pointer_and_count: 2147483647 elements of 1 bytes exceed the largest byte count, 2147483646"},
      {"the largest count", [&] { return bytes_of(octets, EXTENT_MARKER - 1); }, 2147483646, nullptr},
      {"the most negative count", [&] { return bytes_of(octets, INT32_MIN); }, INT32_MIN, nullptr},
      {"the largest limb count", [&] { return bytes_of(limbs, 268435455); }, 2147483640, nullptr},
      {"-1 limb", [&] { return bytes_of(limbs, -1); }, -8, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.refusal) {
      EXPECT_EQ(raised(c.byte_count).message(), c.refusal);
    } else {
      EXPECT_EQ(c.byte_count(), c.kept);
    }
  }
}

// The difference of two pointers is refused when its bytes do not fit in 32 bits.
TEST_F(Pointer, DifferencesBeyondThirtyTwoBitsAreRefused) {
  const auto at = [&](int64_t offset) {
    return created<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer,
                                          reinterpret_cast<void*>(reinterpret_cast<intptr_t>(base_) + offset));
  };
  const int64_t two_gib = int64_t{1} << 31;
  const struct {
    int64_t apart;
    int32_t difference;
    const char* refusal;  // null: the difference is given
  } cases[] = {
      {2 * two_gib - 8, 0, "KV_NATURAL_64_POINTER.minus_pointer: 4294967288 bytes apart do not fit in 32 bits"},
      {two_gib, 0, "KV_NATURAL_64_POINTER.minus_pointer: 2147483648 bytes apart do not fit in 32 bits"},
      {-two_gib - 8, 0, "KV_NATURAL_64_POINTER.minus_pointer: -2147483656 bytes apart do not fit in 32 bits"},
      {two_gib - 8, 268435455, nullptr},
      {-two_gib, -268435456, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apart);
    if (c.refusal) {
      EXPECT_EQ(raised([&] { (void)at(c.apart).minus_pointer(at(0)); }).message(), c.refusal);
    } else {
      EXPECT_EQ(at(c.apart).minus_pointer(at(0)), c.difference);
    }
  }
}

// The count of `plus` is the 32-bit wrapped `count` - n, as the design's pointer arithmetic has it,
// taken without overflow.
TEST_F(Pointer, PlusWrapsTheCountInThirtyTwoBits) {
  const auto bytes = created<KV_NATURAL_8_POINTER>(&KV_NATURAL_8_POINTER::make_from_pointer_and_count, base_, 10);
  const auto words = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_pointer_and_count, base_, 10);
  const struct {
    const char* label;
    std::function<int32_t()> byte_count;
    int32_t expected;
  } cases[] = {
      // 10 + 2147483647 wraps to -2147483639.
      {"bytes, far back", [&] { return bytes.plus(-2147483647).byte_count(); }, -2147483639},
      // (10 + 2147483647) × 4 wraps to 36.
      {"words, far back", [&] { return words.plus(-2147483647).byte_count(); }, 36},
      {"bytes, the most negative offset", [&] { return bytes.plus(INT32_MIN).byte_count(); }, -2147483638},
      {"words, far on", [&] { return words.plus(2147483647).byte_count(); }, 44},
  };
  for (const auto& c : cases) EXPECT_EQ(c.byte_count(), c.expected) << c.label;
}

TEST_F(Pointer, EqualityIsTheSameAddressWhateverTheClassAndExtent) {
  const auto words = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_pointer_and_count, base_, 4);
  const auto bytes = created<KV_INTEGER_8_POINTER>(&KV_INTEGER_8_POINTER::make_from_pointer, base_);
  // An extent of 0 does not make the pointer null or different: only the address is compared.
  const auto untyped = created<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer_and_count, base_, 0);
  const auto elsewhere = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_pointer_and_count, base_ + 4, 4);
  EXPECT_TRUE(words.is_equal(bytes));
  EXPECT_TRUE(bytes.is_equal(words));
  EXPECT_TRUE(untyped.is_equal(words));
  EXPECT_FALSE(words.is_equal(elsewhere));
  // Object equality reaches the same test through ANY.
  const ANY& as_any = bytes;
  EXPECT_TRUE(runtime::equal(&words, &as_any));
  EXPECT_FALSE(runtime::equal(&elsewhere, &as_any));
  const auto null = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_null);
  // Two null pointers are equal although their element sizes differ, since both addresses are
  // null.
  EXPECT_TRUE(null.is_equal(created<KV_REAL_64_POINTER>(&KV_REAL_64_POINTER::make_null)));
  EXPECT_FALSE(null.is_equal(words));
  // Something that is not a pointer is never equal to one.
  const runtime::Ref<runtime::TUPLE> tuple = runtime::TUPLE::of(true);
  EXPECT_FALSE(words.is_equal(*tuple));
}

TEST_F(Pointer, DuplicateIsOneMoreViewOnTheSameMemory) {
  Ref<KV_NATURAL_16_POINTER> p = create<KV_NATURAL_16_POINTER>(&KV_NATURAL_16_POINTER::make_from_pointer_and_count, base_, 5);
  Ref<ANY> twin = runtime::duplicate(*p);
  // The cast to a reference throws if the duplicate has another class, so this line also checks
  // that the dynamic type is kept.
  auto& view = dynamic_cast<KV_NATURAL_16_POINTER&>(*twin);
  EXPECT_NE(&view, p.ptr());
  EXPECT_EQ(view.c_pointer(), base_);
  EXPECT_EQ(view.byte_count(), 10);
  // Writing through the duplicate and reading through the original shows that only the pointer
  // object was copied, not the memory under it.
  view.set_i_th(0xBEEF, 1);
  EXPECT_EQ(p->i_th(1), 0xBEEF);
}

TEST_F(Pointer, TypeNamesAndConformance) {
  auto& registry = runtime::TYPE_REGISTRY::instance();
  EXPECT_EQ(runtime::type_name_of<KV_POINTER<uint64_t>>(), "KV_POINTER [NATURAL_64]");
  EXPECT_EQ(runtime::type_name_of<KV_POINTER<bool>>(), "KV_POINTER [BOOLEAN]");
  EXPECT_EQ(runtime::type_name_of<KV_NATURAL_64_POINTER>(), "KV_NATURAL_64_POINTER");
  // Looking up the generated generic name gives back the same id, so a type name can be used as a
  // key.
  EXPECT_EQ(registry.id_of_name("KV_POINTER [NATURAL_64]"), runtime::type_id_of<KV_POINTER<uint64_t>>());
  const auto tid = runtime::type_id_of<KV_NATURAL_64_POINTER>();
  EXPECT_TRUE(registry.conforms(tid, runtime::type_id_of<KV_POINTER<uint64_t>>()));
  // The element type conforms to ANY, so the generic pointer does too. The next check shows that
  // two different element types do not conform to each other.
  EXPECT_TRUE(registry.conforms(tid, runtime::type_id_of<KV_POINTER<ANY>>()));
  EXPECT_FALSE(registry.conforms(tid, runtime::type_id_of<KV_POINTER<uint32_t>>()));
  EXPECT_FALSE(registry.conforms(tid, runtime::type_id_of<KV_ARRAY<uint64_t>>()));
  EXPECT_TRUE(registry.conforms_to_class(tid, "KV_POINTER"));
  EXPECT_TRUE(registry.conforms_to_class(runtime::type_id_of<KV_VOID_POINTER>(), "KV_POINTER"));
  // KV_POINTER itself is abstract: it has no raw objects.
  EXPECT_EQ(registry.new_raw(runtime::type_id_of<KV_POINTER<uint64_t>>()), nullptr);
  // new_raw answers null for an abstract class; new_raw_object turns that into an exception, so
  // its callers never receive a null object.
  EXPECT_EQ(raised([] { (void)runtime::new_raw_object<KV_POINTER_ANY>(runtime::type_id_of<KV_POINTER<int8_t>>()); }).code(),
            EXCEPTION_CODE::VOID_TARGET);
}

}  // namespace
