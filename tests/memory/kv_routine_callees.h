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
// Gives the address of `kv_test_received`.
void* kv_test_marker(void);
// Records a byte count and gives the address of `kv_test_received`, allocating nothing.
void* kv_test_allocate(size_t n);
// Counts the call.
void kv_test_count(void);
}
