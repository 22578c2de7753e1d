// Element access of the plain pointer classes, and the untyped pointer.
#include "memory/kv_typed_pointer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "memory/kv_void_pointer.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::created;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;

namespace {

// Fill value for bytes that must stay untouched. None of the stored patterns below contains it, so
// a stray write of such a pattern shows up as a changed byte.
constexpr uint8_t GUARD = 0xA5;

// Element 1 holding `stored` (native byte order) reads as `value`, and storing `value` as element 1
// writes exactly `stored` there and nothing around it. The block starts at an odd address: no
// alignment is asked for.
template <class T>
void expect_element(const std::vector<uint8_t>& stored, T value) {
  // The memcpy below reads sizeof(T) bytes from the list, so a shorter list would be read past its
  // end. A failed ASSERT leaves this helper, while the calling test goes on.
  ASSERT_EQ(stored.size(), sizeof(T));
  // One leading byte plus three elements. For int32_t that is 13 bytes: byte 0 is guard, 1 to 4
  // element 0, 5 to 8 element 1, 9 to 12 element 2. The alignas makes the block's address even,
  // which is what guarantees that start is odd.
  alignas(8) std::array<uint8_t, 1 + 3 * sizeof(T)> block;
  uint8_t* start = block.data() + 1;
  auto p = created<KV_TYPED_POINTER<T>>(&KV_TYPED_POINTER<T>::make_from_pointer, start);
  EXPECT_EQ(p.element_size(), static_cast<int32_t>(sizeof(T)));

  block.fill(GUARD);
  // Copied bytewise because start is misaligned for wider types; a direct store through a T
  // pointer would be undefined there.
  std::memcpy(start + sizeof(T), stored.data(), sizeof(T));
  EXPECT_EQ(p.i_th(1), value);
  const KV_POINTER<T>& general = p;  // the element access chosen by the dynamic type
  EXPECT_EQ(general.i_th(1), value);
  EXPECT_EQ(p.plus(1).item(), value);

  // Refilling wipes the bytes placed by memcpy, so a match afterwards can come only from set_i_th.
  // The value is its first argument and the index its second.
  block.fill(GUARD);
  p.set_i_th(value, 1);
  EXPECT_EQ(std::vector<uint8_t>(start + sizeof(T), start + 2 * sizeof(T)), stored);
  EXPECT_EQ(block[0], GUARD);
  for (size_t k = 0; k < sizeof(T); ++k) {
    EXPECT_EQ(start[k], GUARD) << "byte " << k << " before element 1";
    EXPECT_EQ(start[2 * sizeof(T) + k], GUARD) << "byte " << k << " after element 1";
  }

  // The same wipe again, now to show that set_item on a pointer moved by one element writes where
  // set_i_th(value, 1) did.
  block.fill(GUARD);
  auto q = p.plus(1);
  q.set_item(value);
  EXPECT_EQ(std::vector<uint8_t>(start + sizeof(T), start + 2 * sizeof(T)), stored);
}

// The byte lists put the least significant byte first, so these expectations hold on a
// little-endian machine. Each trace has its own braces because it lasts until its scope ends; it
// names the type in failures reported from inside the shared helper.
TEST(TypedPointer, ElementsReadAndWriteInNativeByteOrder) {
  {
    SCOPED_TRACE("BOOLEAN");
    expect_element<bool>({0x00}, false);
    expect_element<bool>({0x01}, true);
  }
  {
    SCOPED_TRACE("INTEGER_8 / NATURAL_8");
    expect_element<int8_t>({0xFF}, -1);
    expect_element<int8_t>({0x80}, -128);
    expect_element<int8_t>({0x7F}, 127);
    expect_element<uint8_t>({0xFF}, 255);
  }
  {
    SCOPED_TRACE("INTEGER_16 / NATURAL_16");
    // The bytes FE FF form 0xFFFE, which is -2 when signed and 65534 when unsigned; the pair
    // catches a wrong sign extension.
    expect_element<int16_t>({0xFE, 0xFF}, -2);
    expect_element<uint16_t>({0xFE, 0xFF}, 65534);
    expect_element<uint16_t>({0x34, 0x12}, 0x1234);
  }
  {
    SCOPED_TRACE("INTEGER_32 / NATURAL_32");
    expect_element<int32_t>({0xFE, 0xFF, 0xFF, 0xFF}, -2);
    expect_element<int32_t>({0x00, 0x00, 0x00, 0x80}, std::numeric_limits<int32_t>::min());
    expect_element<uint32_t>({0x78, 0x56, 0x34, 0x12}, 0x12345678u);
    expect_element<uint32_t>({0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu);
  }
  {
    SCOPED_TRACE("INTEGER_64 / NATURAL_64");
    expect_element<int64_t>({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}, 0x0102030405060708);
    expect_element<int64_t>({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1);
    expect_element<uint64_t>({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, std::numeric_limits<uint64_t>::max());
  }
  {
    SCOPED_TRACE("REAL_32 / REAL_64");
    expect_element<float>({0x00, 0x00, 0x80, 0x3F}, 1.0f);
    // Read from the high end this is 0xBFC00000: sign bit set, exponent 127 for a factor of 1,
    // fraction one half, hence -1.5. The chosen reals are exact in binary, so plain equality is
    // enough.
    expect_element<float>({0x00, 0x00, 0xC0, 0xBF}, -1.5f);
    expect_element<double>({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F}, 1.0);
    expect_element<double>({0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0}, -2.5);
  }
}

TEST(TypedPointer, BooleanReadsAnyNonZeroByteAsTrueAndStoresOneOrZero) {
  std::array<uint8_t, 4> bytes{0, 2, 0xFF, 0x80};
  auto p = created<KV_BOOLEAN_POINTER>(&KV_BOOLEAN_POINTER::make_from_pointer_and_count, bytes.data(), 4);
  EXPECT_FALSE(p.i_th(0));
  EXPECT_TRUE(p.i_th(1));
  EXPECT_TRUE(p.i_th(2));
  EXPECT_TRUE(p.i_th(3));
  // Byte 1 held 2, which already read as true; storing true still rewrites it as 1.
  p.set_i_th(true, 1);
  EXPECT_EQ(bytes[1], 1);
  p.set_i_th(false, 2);
  EXPECT_EQ(bytes[2], 0);
  p.set_i_th(p.i_th(3), 0);  // a true read from 0x80 is stored as 1
  EXPECT_EQ(bytes[0], 1);
}

TEST(TypedPointer, NegativeIndicesReachElementsBeforeTheAddress) {
  std::array<uint32_t, 3> limbs{11, 22, 33};
  const auto p = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_pointer_and_count, limbs.data(), 3);
  auto q = p.plus(1);
  EXPECT_EQ(q.i_th(-1), 11u);
  // Offsets add up from the start of limbs: 1 + 1 - 2 = 0, so this reads 11.
  EXPECT_EQ(q.plus(1).i_th(-2), 11u);
  q.set_i_th(99, -1);
  EXPECT_EQ(limbs[0], 99u);
  // plus returned a separate pointer and left p at element 0, so p sees the 99 that q wrote into
  // the shared memory.
  EXPECT_EQ(p.item(), 99u);
  // A pointer whose extent was not given reaches the same elements.
  const auto bare = created<KV_NATURAL_32_POINTER>(&KV_NATURAL_32_POINTER::make_from_pointer, limbs.data() + 2);
  EXPECT_EQ(bare.i_th(-1), 22u);
}

// The pointer and array classes of element type T and their element size.
struct CLASSES {
  std::string pointer, array;
  int32_t element_size;
  bool operator==(const CLASSES&) const = default;
  // GoogleTest uses this operator to print both sides of a failed comparison as readable text.
  friend std::ostream& operator<<(std::ostream& out, const CLASSES& c) {
    return out << c.pointer << " / " << c.array << " / " << c.element_size;
  }
};

// The element size is asked of a default-constructed pointer, so no memory block has to be
// supplied.
template <class T>
CLASSES classes_of() {
  return {runtime::type_name_of<KV_TYPED_POINTER<T>>(), runtime::type_name_of<KV_TYPED_ARRAY<T>>(),
          KV_TYPED_POINTER<T>().element_size()};
}

TEST(TypedPointer, ClassNamesAndElementSizes) {
  // The parentheses around CLASSES{...} are required: the preprocessor does not treat braces as
  // grouping, and the commas inside would split the macro's arguments.
  EXPECT_EQ(classes_of<bool>(), (CLASSES{"KV_BOOLEAN_POINTER", "KV_BOOLEAN_ARRAY", 1}));
  EXPECT_EQ(classes_of<int8_t>(), (CLASSES{"KV_INTEGER_8_POINTER", "KV_INTEGER_8_ARRAY", 1}));
  EXPECT_EQ(classes_of<int16_t>(), (CLASSES{"KV_INTEGER_16_POINTER", "KV_INTEGER_16_ARRAY", 2}));
  EXPECT_EQ(classes_of<int32_t>(), (CLASSES{"KV_INTEGER_32_POINTER", "KV_INTEGER_32_ARRAY", 4}));
  EXPECT_EQ(classes_of<int64_t>(), (CLASSES{"KV_INTEGER_64_POINTER", "KV_INTEGER_64_ARRAY", 8}));
  EXPECT_EQ(classes_of<uint8_t>(), (CLASSES{"KV_NATURAL_8_POINTER", "KV_NATURAL_8_ARRAY", 1}));
  EXPECT_EQ(classes_of<uint16_t>(), (CLASSES{"KV_NATURAL_16_POINTER", "KV_NATURAL_16_ARRAY", 2}));
  EXPECT_EQ(classes_of<uint32_t>(), (CLASSES{"KV_NATURAL_32_POINTER", "KV_NATURAL_32_ARRAY", 4}));
  EXPECT_EQ(classes_of<uint64_t>(), (CLASSES{"KV_NATURAL_64_POINTER", "KV_NATURAL_64_ARRAY", 8}));
  EXPECT_EQ(classes_of<float>(), (CLASSES{"KV_REAL_32_POINTER", "KV_REAL_32_ARRAY", 4}));
  EXPECT_EQ(classes_of<double>(), (CLASSES{"KV_REAL_64_POINTER", "KV_REAL_64_ARRAY", 8}));
}

TEST(VoidPointer, CountsAndMovesByBytes) {
  std::array<char, 16> block{};
  // The stated extent of 10 is smaller than the 16-byte block, so the counts below come from the
  // argument and not from the array.
  const auto p = created<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer_and_count, block.data(), 10);
  EXPECT_EQ(p.element_size(), 1);
  EXPECT_EQ(p.byte_count(), 10);
  EXPECT_EQ(p.count(), 10);
  const KV_VOID_POINTER q = p.plus(3);
  EXPECT_EQ(q.c_pointer(), block.data() + 3);
  // Moving forward uses up the extent: 10 - 3 = 7 bytes remain.
  EXPECT_EQ(q.count(), 7);
  EXPECT_EQ(q.type_name(), "KV_VOID_POINTER");
  // The distance is the receiver's address minus the argument's, so swapping the two flips the
  // sign.
  EXPECT_EQ(q.minus_pointer(p), 3);
  EXPECT_EQ(p.minus_pointer(q), -3);
  EXPECT_EQ(q.plus(-3).c_pointer(), block.data());
  const auto bare = created<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, block.data());
  // With no extent given, count reports the largest int32_t value. Moving by 5 keeps EXTENT_MARKER
  // as the byte count instead of subtracting 5 from it.
  EXPECT_EQ(bare.count(), 2147483647);
  EXPECT_EQ(bare.plus(5).byte_count(), EXTENT_MARKER);
  EXPECT_EQ(runtime::type_name_of<KV_POINTER<ANY>>(), "KV_POINTER [ANY]");
}

TEST(VoidPointer, RefusesElementAccessWithoutTouchingMemory) {
  // A null void pointer: any access to memory would crash, the refusal does not.
  auto p = created<KV_VOID_POINTER>(&KV_VOID_POINTER::make_null);
  // Calls through the base reference show that the refusal also holds when the element access is
  // picked by dynamic type.
  KV_POINTER<ANY>& general = p;
  const std::string message = "Void pointers can't be dereferenced.";
  EXPECT_EQ(raised([&] { (void)p.item(); }).message(), message);
  EXPECT_EQ(raised([&] { p.set_item(nullptr); }).message(), message);
  EXPECT_EQ(raised([&] { (void)general.i_th(4); }).message(), message);
  // Indices 4 and -1 raise the same message as item does, so the refusal does not depend on the
  // index.
  EXPECT_EQ(raised([&] { general.set_i_th(nullptr, -1); }).message(), message);
  EXPECT_EQ(raised([&] { (void)p.item(); }).code(), EXCEPTION_CODE::DEVELOPER);
}

}  // namespace
