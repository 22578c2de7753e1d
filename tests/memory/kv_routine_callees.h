// Native functions with C linkage that the KV_ROUTINE tests call through libffi. Each one writes
// what it received into `kv_test_received`.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct KV_TEST_RECORD_16 {
  uint64_t first;
  uint64_t second;
};

struct KV_TEST_RECORD_40 {
  uint64_t words[5];
};

// Records that the C calling convention passes by the classes of their members.
struct KV_TEST_DOUBLES {  // two SSE eightbytes
  double a;
  double b;
};
struct KV_TEST_FLOAT_INT {  // one integer eightbyte
  float f;
  int32_t i;
};
struct KV_TEST_INT_FLOAT_DOUBLE {  // integer, then SSE
  int32_t i;
  float f;
  double d;
};
struct KV_TEST_FLOAT_DOUBLE {  // SSE with padding, then SSE
  float f;
  double d;
};
struct KV_TEST_POINT {
  float x;
  float y;
};
struct KV_TEST_TAGGED_POINT {  // integer (the tag and x), then SSE (y)
  int32_t tag;
  KV_TEST_POINT point;
};
struct KV_TEST_FLOATS_DOUBLE {  // an array member: SSE, SSE
  float v[2];
  double d;
};
struct KV_TEST_WIDE {  // 40 bytes, passed in memory
  double d;
  int32_t i;
  float f;
  int16_t s[4];
  void* p;
  double e;
};
struct KV_TEST_BITS_FLOAT_DOUBLE {  // integer (the bit fields and f), then SSE
  uint32_t flags : 5;
  uint32_t mode : 3;
  float f;
  double d;
};
struct KV_TEST_THREE_BYTES {
  uint8_t a;
  uint8_t b;
  uint8_t c;
};
struct KV_TEST_PARTLY_DESCRIBED {  // integer, integer; the layout leaves `i` and `j` out
  int32_t i;
  float f;
  float g;
  int32_t j;
};

// Unions: C classes each eightbyte by all the members in it, SSE when they are all floating-point.
union KV_TEST_DOUBLE_OR_FLOAT {  // SSE
  double d;
  float f;
};
union KV_TEST_TWO_DOUBLES {  // SSE, SSE
  double d[2];
};
union KV_TEST_FLOAT_UNION {
  float f;
};
struct KV_TEST_FLOAT_AND_UNION {  // SSE
  float a;
  KV_TEST_FLOAT_UNION b;
};
union KV_TEST_FLOAT_OR_INT {
  float f;
  int32_t i;
};
struct KV_TEST_FLOAT_AND_MIXED_UNION {  // integer
  float a;
  KV_TEST_FLOAT_OR_INT b;
};
struct KV_TEST_DOUBLE_INT64 {
  double a;
  int64_t b;
};
union KV_TEST_DOUBLES_OR_DOUBLE_INT64 {  // SSE, then integer
  double d[2];
  KV_TEST_DOUBLE_INT64 s;
};
struct KV_TEST_TAG_AND_UNION {  // integer, then SSE
  int64_t tag;
  KV_TEST_DOUBLE_OR_FLOAT u;
};
// Records with a long double go in memory, on a 16-byte boundary when they are aligned.
struct KV_TEST_LONG_DOUBLE {
  long double x;
};
struct KV_TEST_TAG_AND_LONG_DOUBLE {
  int32_t tag;
  long double x;
};
// Packed records: one with a member off its alignment goes in memory.
struct __attribute__((packed)) KV_TEST_PACKED_INT_INT64 {  // 12 bytes, in memory
  int32_t a;
  int64_t b;
};
struct __attribute__((packed)) KV_TEST_PACKED_BYTE_INT16 {  // in memory
  uint8_t c;
  int16_t s;
};
struct __attribute__((packed)) KV_TEST_PACKED_BYTE_DOUBLE {  // in memory
  uint8_t c;
  double d;
};
struct __attribute__((packed)) KV_TEST_PACKED_INT64_INT {  // members aligned: integer, integer
  int64_t b;
  int32_t a;
};
struct __attribute__((packed)) KV_TEST_PACKED_DOUBLE_FLOAT {  // members aligned: SSE, SSE
  double d;
  float f;
};
struct __attribute__((packed)) KV_TEST_BYTE_AND_PACKED {  // the nested b off its alignment: in memory
  uint8_t c;
  KV_TEST_PACKED_INT64_INT p;
};
struct __attribute__((packed)) KV_TEST_PACKED_INT_LONG_DOUBLE {  // in memory, on an 8-byte boundary
  int32_t a;
  long double x;
};
struct __attribute__((packed)) KV_TEST_PACKED_LONG_DOUBLE_32 {  // 32 bytes, on an 8-byte boundary
  int32_t a;
  long double x;
  int32_t b[3];
};

// Records nested three deep, arrays of records, unions with a long double and packed records: C
// classes an eightbyte by all that lies in it, at any depth.
struct KV_TEST_DOUBLE_IN {
  double d;
};
struct KV_TEST_DOUBLE_IN_IN {
  KV_TEST_DOUBLE_IN in;
};
struct KV_TEST_NESTED_DOUBLES {  // an array of records with a record member: SSE
  KV_TEST_DOUBLE_IN_IN e[1];
};
struct KV_TEST_FLOATS {
  float v[2];
};
struct KV_TEST_NESTED_FLOATS {  // an array of records with an array member: SSE
  KV_TEST_FLOATS e[1];
};
struct KV_TEST_FLOAT_IN {
  float b;
};
struct KV_TEST_FLOAT_AND_FLOAT_IN {
  float a;
  KV_TEST_FLOAT_IN in;
};
struct KV_TEST_NESTED_FLOAT_PAIRS {  // SSE, SSE
  KV_TEST_FLOAT_AND_FLOAT_IN e[2];
};
struct __attribute__((packed)) KV_TEST_PACKED_FLOAT_INT16 {
  float f;
  uint16_t s;
};
// The second element's float lies off its alignment, but C classes every element of an array as
// the first: integer, integer.
struct KV_TEST_PACKED_PAIRS_AND_FLOAT {
  KV_TEST_PACKED_FLOAT_INT16 e[2];
  float g;
};
struct KV_TEST_LONG_DOUBLE_IN {
  KV_TEST_LONG_DOUBLE in;
};
struct KV_TEST_NESTED_LONG_DOUBLES {  // a long double three deep: in memory
  KV_TEST_LONG_DOUBLE_IN e[1];
};
union KV_TEST_LONG_DOUBLE_OR_INT64S {  // integer wins over the long double's classes: integer, integer
  long double x;
  int64_t i[2];
};
struct KV_TEST_FLOAT_INT_INT64 {
  float a;
  int32_t b;
  int64_t c;
};
union KV_TEST_LONG_DOUBLE_OR_RECORD {  // the record's eightbytes are integer: integer, integer
  long double x;
  KV_TEST_FLOAT_INT_INT64 s;
};
union KV_TEST_LONG_DOUBLE_OR_DOUBLES {  // a long double merged with SSE: in memory
  long double x;
  double d[2];
};
union KV_TEST_LONG_DOUBLE_OR_INT64 {  // the long double's upper half alone: in memory
  long double x;
  int64_t i;
};
struct __attribute__((packed)) KV_TEST_PACKED_LONG_DOUBLE_INTS {  // 32 bytes, in memory, aligned to 1
  long double x;
  int32_t a[4];
};
struct KV_TEST_INT_DOUBLE {  // integer, SSE
  int32_t i;
  double d;
};
struct KV_TEST_INTS_FLOAT {  // integer, SSE of 4 bytes
  int32_t i;
  int32_t j;
  float f;
};

struct KV_TEST_RECEIVED {
  int32_t calls;
  uint8_t n8;
  uint16_t n16;
  uint32_t n32;
  uint64_t n64;
  int8_t i8;
  int16_t i16;
  int32_t i32;
  int64_t i64;
  uint8_t byte;
  float r32;
  double r64;
  long double r80;
  const void* addresses[4];
  int32_t before;
  int32_t after;
  KV_TEST_RECORD_16 record_16;
  KV_TEST_RECORD_40 record_40;
  // What a callee of a record by value got: the record's bytes and the two arguments after it.
  unsigned char by_value[40];
  size_t by_value_size;
  int32_t by_value_after;
  double by_value_real;
  // The arguments before the record, for the callees that take some.
  int64_t leading_integers[7];
  double leading_real;
};

extern KV_TEST_RECEIVED kv_test_received;

// Every kind of basic argument; gives r64 + r32. Six integer arguments go in registers, the other
// three on the stack.
double kv_test_scalars(uint8_t n8, uint16_t n16, uint32_t n32, uint64_t n64, int8_t i8, int16_t i16,
                       int32_t i32, int64_t i64, uint8_t byte, float r32, double r64);
// Gives its byte back.
uint8_t kv_test_byte(uint8_t byte);
// Gives the sum of its signed arguments.
int64_t kv_test_signed_sum(int8_t i8, int16_t i16, int32_t i32, int64_t i64);
// Gives 4 × x.
long double kv_test_long_double(int32_t before, long double x, double after);
// Gives its first argument back.
void* kv_test_addresses(const void* a, const void* b, const void* c, const void* d);
// Copy the record they received; give the copy's address.
void* kv_test_record_16(int32_t before, KV_TEST_RECORD_16 record, int32_t after);
void* kv_test_record_40(int32_t before, KV_TEST_RECORD_40 record, int32_t after);
// Keep the record they received and the arguments after it in `by_value...`.
void kv_test_doubles(KV_TEST_DOUBLES record, int32_t after, double real);
void kv_test_float_int(KV_TEST_FLOAT_INT record, int32_t after, double real);
void kv_test_int_float_double(KV_TEST_INT_FLOAT_DOUBLE record, int32_t after, double real);
void kv_test_float_double(KV_TEST_FLOAT_DOUBLE record, int32_t after, double real);
void kv_test_tagged_point(KV_TEST_TAGGED_POINT record, int32_t after, double real);
void kv_test_floats_double(KV_TEST_FLOATS_DOUBLE record, int32_t after, double real);
void kv_test_wide(KV_TEST_WIDE record, int32_t after, double real);
void kv_test_bits_float_double(KV_TEST_BITS_FLOAT_DOUBLE record, int32_t after, double real);
void kv_test_three_bytes(KV_TEST_THREE_BYTES record, int32_t after, double real);
void kv_test_partly_described(KV_TEST_PARTLY_DESCRIBED record, int32_t after, double real);
void kv_test_double_or_float(KV_TEST_DOUBLE_OR_FLOAT record, int32_t after, double real);
void kv_test_two_doubles(KV_TEST_TWO_DOUBLES record, int32_t after, double real);
void kv_test_float_and_union(KV_TEST_FLOAT_AND_UNION record, int32_t after, double real);
void kv_test_float_and_mixed_union(KV_TEST_FLOAT_AND_MIXED_UNION record, int32_t after, double real);
void kv_test_doubles_or_double_int64(KV_TEST_DOUBLES_OR_DOUBLE_INT64 record, int32_t after, double real);
void kv_test_tag_and_union(KV_TEST_TAG_AND_UNION record, int32_t after, double real);
void kv_test_long_double_record(KV_TEST_LONG_DOUBLE record, int32_t after, double real);
void kv_test_tag_and_long_double(KV_TEST_TAG_AND_LONG_DOUBLE record, int32_t after, double real);
void kv_test_packed_int_int64(KV_TEST_PACKED_INT_INT64 record, int32_t after, double real);
void kv_test_packed_byte_int16(KV_TEST_PACKED_BYTE_INT16 record, int32_t after, double real);
void kv_test_packed_byte_double(KV_TEST_PACKED_BYTE_DOUBLE record, int32_t after, double real);
void kv_test_packed_int64_int(KV_TEST_PACKED_INT64_INT record, int32_t after, double real);
void kv_test_packed_double_float(KV_TEST_PACKED_DOUBLE_FLOAT record, int32_t after, double real);
void kv_test_byte_and_packed(KV_TEST_BYTE_AND_PACKED record, int32_t after, double real);
void kv_test_packed_int_long_double(KV_TEST_PACKED_INT_LONG_DOUBLE record, int32_t after, double real);
void kv_test_nested_doubles(KV_TEST_NESTED_DOUBLES record, int32_t after, double real);
void kv_test_nested_floats(KV_TEST_NESTED_FLOATS record, int32_t after, double real);
void kv_test_nested_float_pairs(KV_TEST_NESTED_FLOAT_PAIRS record, int32_t after, double real);
void kv_test_packed_pairs_and_float(KV_TEST_PACKED_PAIRS_AND_FLOAT record, int32_t after, double real);
void kv_test_nested_long_doubles(KV_TEST_NESTED_LONG_DOUBLES record, int32_t after, double real);
void kv_test_long_double_or_int64s(KV_TEST_LONG_DOUBLE_OR_INT64S record, int32_t after, double real);
void kv_test_long_double_or_record(KV_TEST_LONG_DOUBLE_OR_RECORD record, int32_t after, double real);
void kv_test_long_double_or_doubles(KV_TEST_LONG_DOUBLE_OR_DOUBLES record, int32_t after, double real);
void kv_test_long_double_or_int64(KV_TEST_LONG_DOUBLE_OR_INT64 record, int32_t after, double real);
void kv_test_int_double(KV_TEST_INT_DOUBLE record, int32_t after, double real);
// The same after seven 64-bit integers, which leave no integer register free: they keep the
// integers in `leading_integers` too.
void kv_test_long_double_or_int64s_after_seven(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, int64_t a6,
                                               int64_t a7, KV_TEST_LONG_DOUBLE_OR_INT64S record, int32_t after,
                                               double real);
void kv_test_packed_long_double_ints_after_seven(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5,
                                                 int64_t a6, int64_t a7, KV_TEST_PACKED_LONG_DOUBLE_INTS record,
                                                 int32_t after, double real);
// The same after five 64-bit integers and a double, which leave the last integer register for the
// record's first eightbyte: they keep the integers and the double too.
void kv_test_int_double_after_five(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, double leading,
                                   KV_TEST_INT_DOUBLE record, int32_t after, double real);
void kv_test_ints_float_after_five(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, double leading,
                                   KV_TEST_INTS_FLOAT record, int32_t after, double real);
void kv_test_nested_doubles_after_five(int64_t a1, int64_t a2, int64_t a3, int64_t a4, int64_t a5, double leading,
                                       KV_TEST_NESTED_DOUBLES record, int32_t after, double real);
// A record of 40 bytes in memory, then one with a long double, which C puts at the next 16-byte
// boundary: keeps `first` in `by_value...` and the long double in `r80`.
void kv_test_wide_then_long_double(KV_TEST_WIDE first, KV_TEST_LONG_DOUBLE second, int32_t after, double real);
// The same with a packed record, which C puts at the next 8-byte boundary.
void kv_test_wide_then_packed_long_double(KV_TEST_WIDE first, KV_TEST_PACKED_LONG_DOUBLE_32 second, int32_t after,
                                          double real);
// Gives the address of `kv_test_received`.
void* kv_test_marker(void);
// Records a byte count and gives the address of `kv_test_received`, allocating nothing.
void* kv_test_allocate(size_t n);
// Counts the call.
void kv_test_count(void);
}
