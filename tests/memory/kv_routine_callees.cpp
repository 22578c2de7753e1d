#include "kv_routine_callees.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies the record as raw bytes, padding included. The size must not exceed the 40 bytes of
// by_value, which the largest record fills exactly. Bytes beyond a smaller record keep their old
// contents, so readers must go by by_value_size.
void keep_by_value(const void* record, size_t size, int32_t after, double real) {
  KV_TEST_RECEIVED& r = kv_test_received;
  ++r.calls;
  std::memcpy(r.by_value, record, size);
  r.by_value_size = size;
  r.by_value_after = after;
  r.by_value_real = real;
}

void keep_leading(const int64_t (&integers)[7], size_t count, double real) {
  std::copy(integers, integers + count, kv_test_received.leading_integers);
  kv_test_received.leading_real = real;
}

}  // namespace

extern "C" {

KV_TEST_RECEIVED kv_test_received;

double kv_test_scalars(uint8_t n8, uint16_t n16, uint32_t n32, uint64_t n64, int8_t i8, int16_t i16,
                       int32_t i32, int64_t i64, uint8_t byte, float r32, double r64) {
  KV_TEST_RECEIVED& r = kv_test_received;
  ++r.calls;
  r.n8 = n8;
  r.n16 = n16;
  r.n32 = n32;
  r.n64 = n64;
  r.i8 = i8;
  r.i16 = i16;
  r.i32 = i32;
  r.i64 = i64;
  r.byte = byte;
  r.r32 = r32;
  r.r64 = r64;
  // The float is widened to double before the addition: -2.25 + 1.5 gives exactly -0.75.
  return r64 + r32;
}

uint8_t kv_test_byte(uint8_t byte) {
  ++kv_test_received.calls;
  kv_test_received.byte = byte;
  return byte;
}

int64_t kv_test_signed_sum(int8_t i8, int16_t i16, int32_t i32, int64_t i64) {
  ++kv_test_received.calls;
  // Widening the first term makes the whole sum 64 bits wide. Added as int, -128 + -32768 +
  // -2147483648 would overflow.
  return int64_t{i8} + i16 + i32 + i64;
}

long double kv_test_long_double(int32_t before, long double x, double after) {
  KV_TEST_RECEIVED& r = kv_test_received;
  ++r.calls;
  r.before = before;
  r.r80 = x;
  r.r64 = after;
  // Multiplying by a power of two only changes the exponent, so the caller can compare the result
  // exactly.
  return 4 * x;
}

void* kv_test_addresses(const void* a, const void* b, const void* c, const void* d) {
  ++kv_test_received.calls;
  kv_test_received.addresses[0] = a;
  kv_test_received.addresses[1] = b;
  kv_test_received.addresses[2] = c;
  kv_test_received.addresses[3] = d;
  return const_cast<void*>(a);
}

void* kv_test_record_16(int32_t before, KV_TEST_RECORD_16 record, int32_t after) {
  KV_TEST_RECEIVED& r = kv_test_received;
  ++r.calls;
  r.before = before;
  r.after = after;
  r.record_16 = record;
  // The address is that of the global copy; the parameter itself is gone once the function
  // returns.
  return &r.record_16;
}

void* kv_test_record_40(int32_t before, KV_TEST_RECORD_40 record, int32_t after) {
  KV_TEST_RECEIVED& r = kv_test_received;
  ++r.calls;
  r.before = before;
  r.after = after;
  r.record_40 = record;
  return &r.record_40;
}

#define KEEP_BY_VALUE(NAME, RECORD) \
  void NAME(RECORD record, int32_t after, double real) { keep_by_value(&record, sizeof record, after, real); }
KEEP_BY_VALUE(kv_test_doubles, KV_TEST_DOUBLES)
KEEP_BY_VALUE(kv_test_float_int, KV_TEST_FLOAT_INT)
KEEP_BY_VALUE(kv_test_int_float_double, KV_TEST_INT_FLOAT_DOUBLE)
KEEP_BY_VALUE(kv_test_float_double, KV_TEST_FLOAT_DOUBLE)
KEEP_BY_VALUE(kv_test_tagged_point, KV_TEST_TAGGED_POINT)
KEEP_BY_VALUE(kv_test_floats_double, KV_TEST_FLOATS_DOUBLE)
KEEP_BY_VALUE(kv_test_wide, KV_TEST_WIDE)
KEEP_BY_VALUE(kv_test_bits_float_double, KV_TEST_BITS_FLOAT_DOUBLE)
KEEP_BY_VALUE(kv_test_three_bytes, KV_TEST_THREE_BYTES)
KEEP_BY_VALUE(kv_test_partly_described, KV_TEST_PARTLY_DESCRIBED)
KEEP_BY_VALUE(kv_test_double_or_float, KV_TEST_DOUBLE_OR_FLOAT)
KEEP_BY_VALUE(kv_test_two_doubles, KV_TEST_TWO_DOUBLES)
KEEP_BY_VALUE(kv_test_float_and_union, KV_TEST_FLOAT_AND_UNION)
KEEP_BY_VALUE(kv_test_float_and_mixed_union, KV_TEST_FLOAT_AND_MIXED_UNION)
KEEP_BY_VALUE(kv_test_doubles_or_double_int64, KV_TEST_DOUBLES_OR_DOUBLE_INT64)
KEEP_BY_VALUE(kv_test_tag_and_union, KV_TEST_TAG_AND_UNION)
KEEP_BY_VALUE(kv_test_long_double_record, KV_TEST_LONG_DOUBLE)
KEEP_BY_VALUE(kv_test_tag_and_long_double, KV_TEST_TAG_AND_LONG_DOUBLE)
KEEP_BY_VALUE(kv_test_packed_int_int64, KV_TEST_PACKED_INT_INT64)
KEEP_BY_VALUE(kv_test_packed_byte_int16, KV_TEST_PACKED_BYTE_INT16)
KEEP_BY_VALUE(kv_test_packed_byte_double, KV_TEST_PACKED_BYTE_DOUBLE)
KEEP_BY_VALUE(kv_test_packed_int64_int, KV_TEST_PACKED_INT64_INT)
KEEP_BY_VALUE(kv_test_packed_double_float, KV_TEST_PACKED_DOUBLE_FLOAT)
KEEP_BY_VALUE(kv_test_byte_and_packed, KV_TEST_BYTE_AND_PACKED)
KEEP_BY_VALUE(kv_test_packed_int_long_double, KV_TEST_PACKED_INT_LONG_DOUBLE)
KEEP_BY_VALUE(kv_test_nested_doubles, KV_TEST_NESTED_DOUBLES)
KEEP_BY_VALUE(kv_test_nested_floats, KV_TEST_NESTED_FLOATS)
KEEP_BY_VALUE(kv_test_nested_float_pairs, KV_TEST_NESTED_FLOAT_PAIRS)
KEEP_BY_VALUE(kv_test_packed_pairs_and_float, KV_TEST_PACKED_PAIRS_AND_FLOAT)
KEEP_BY_VALUE(kv_test_nested_long_doubles, KV_TEST_NESTED_LONG_DOUBLES)
KEEP_BY_VALUE(kv_test_long_double_or_int64s, KV_TEST_LONG_DOUBLE_OR_INT64S)
KEEP_BY_VALUE(kv_test_long_double_or_record, KV_TEST_LONG_DOUBLE_OR_RECORD)
KEEP_BY_VALUE(kv_test_long_double_or_doubles, KV_TEST_LONG_DOUBLE_OR_DOUBLES)
KEEP_BY_VALUE(kv_test_long_double_or_int64, KV_TEST_LONG_DOUBLE_OR_INT64)
KEEP_BY_VALUE(kv_test_int_double, KV_TEST_INT_DOUBLE)
#undef KEEP_BY_VALUE

#define KEEP_AFTER_SEVEN(NAME, RECORD)                                                                     \
  void NAME(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, int64_t a6, int64_t a7, RECORD record, \
            int32_t after, double real) {                                                                   \
    keep_leading({a1, a2, a3, a4, a5, a6, a7}, 7, 0);                                                        \
    keep_by_value(&record, sizeof record, after, real);                                                     \
  }
KEEP_AFTER_SEVEN(kv_test_long_double_or_int64s_after_seven, KV_TEST_LONG_DOUBLE_OR_INT64S)
KEEP_AFTER_SEVEN(kv_test_packed_long_double_ints_after_seven, KV_TEST_PACKED_LONG_DOUBLE_INTS)
#undef KEEP_AFTER_SEVEN

#define KEEP_AFTER_FIVE(NAME, RECORD)                                                                           \
  void NAME(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, double leading, RECORD record, int32_t after, \
            double real) {                                                                                       \
    keep_leading({a1, a2, a3, a4, a5}, 5, leading);                                                             \
    keep_by_value(&record, sizeof record, after, real);                                                         \
  }
KEEP_AFTER_FIVE(kv_test_int_double_after_five, KV_TEST_INT_DOUBLE)
KEEP_AFTER_FIVE(kv_test_ints_float_after_five, KV_TEST_INTS_FLOAT)
KEEP_AFTER_FIVE(kv_test_nested_doubles_after_five, KV_TEST_NESTED_DOUBLES)
#undef KEEP_AFTER_FIVE

void kv_test_wide_then_long_double(KV_TEST_WIDE first, KV_TEST_LONG_DOUBLE second, int32_t after, double real) {
  keep_by_value(&first, sizeof first, after, real);
  kv_test_received.r80 = second.x;
}

void kv_test_wide_then_packed_long_double(KV_TEST_WIDE first, KV_TEST_PACKED_LONG_DOUBLE_32 second, int32_t after,
                                          double real) {
  keep_by_value(&first, sizeof first, after, real);
  kv_test_received.r80 = second.x;
}

void* kv_test_marker(void) {
  ++kv_test_received.calls;
  return &kv_test_received;
}

void* kv_test_allocate(size_t n) {
  ++kv_test_received.calls;
  kv_test_received.n64 = n;
  return &kv_test_received;
}

void kv_test_count(void) { ++kv_test_received.calls; }
}
