// Plain helpers over GMP's public interface for the tests of the integer layer's floor: counting
// memory functions, GMP's error word, GMP's own record layouts and GMP's own limb and integer
// routines as a reference. GMP's header turns the names of the layer's own routines into macros,
// so of the integer layer's tests only the two files that name none of them include it:
// gmp_floor_support.cpp and oracle.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace floor_test {

// One call of a memory function: the block handed in (reallocate, free), the sizes in bytes and
// the block handed out (allocate, reallocate).
struct MEMORY_CALL {
  enum class KIND { ALLOCATE, REALLOCATE, FREE };
  KIND kind;
  void* block;
  size_t old_size;
  size_t size;
  void* result;
};

// Installs counting memory functions in GMP for the life of the object (they serve the requests
// with the C library's functions and record every call) and puts the functions found back after.
// A reallocation above `reallocate_limit` bytes is recorded and answered with the old block, so
// that a test can follow a request for a block that it does not want to allocate.
class COUNTING_MEMORY_FUNCTIONS {
 public:
  COUNTING_MEMORY_FUNCTIONS();
  COUNTING_MEMORY_FUNCTIONS(const COUNTING_MEMORY_FUNCTIONS&) = delete;
  COUNTING_MEMORY_FUNCTIONS& operator=(const COUNTING_MEMORY_FUNCTIONS&) = delete;
  ~COUNTING_MEMORY_FUNCTIONS();

  [[nodiscard]] const std::vector<MEMORY_CALL>& calls() const;
  void forget_calls();
  void set_reallocate_limit(size_t bytes);

  // The addresses of the counting functions.
  [[nodiscard]] static void* allocate_address();
  [[nodiscard]] static void* reallocate_address();
  [[nodiscard]] static void* free_address();

 private:
  void* (*saved_allocate_)(size_t);
  void* (*saved_reallocate_)(void*, size_t, size_t);
  void (*saved_free_)(void*, size_t);
};

// The three memory functions that GMP's public mp_get_memory_functions reports now.
[[nodiscard]] void* gmp_allocate_function();
[[nodiscard]] void* gmp_reallocate_function();
[[nodiscard]] void* gmp_free_function();

// GMP's error word, read and cleared through GMP's header.
[[nodiscard]] int gmp_error_word();
void clear_gmp_error_word();

// Sizes, alignments and member offsets of GMP's records as its header declares them.
struct GMP_LAYOUTS {
  size_t mpz_size, mpz_alignment;
  size_t mpq_size, mpq_alignment, mpq_den_offset;
  size_t randstate_size, randstate_alignment, randstate_alg_offset, randstate_algdata_offset;
  size_t algdata_size, algdata_alignment;
};
[[nodiscard]] GMP_LAYOUTS gmp_layouts();

// GMP's own routines on limb vectors, least significant limb first.
uint64_t gmp_mpn_add_1(uint64_t* rp, const uint64_t* up, long n, uint64_t v);
uint64_t gmp_mpn_sub_1(uint64_t* rp, const uint64_t* up, long n, uint64_t v);
uint64_t gmp_mpn_add(uint64_t* wp, const uint64_t* xp, long xn, const uint64_t* yp, long yn);
uint64_t gmp_mpn_sub(uint64_t* wp, const uint64_t* xp, long xn, const uint64_t* yp, long yn);
int gmp_mpn_cmp(const uint64_t* xp, const uint64_t* yp, long n);
// GMP's mpz_cmp of the integers with magnitudes `u` and `v` (normalised: no high zero limbs).
int gmp_mpz_cmp(const std::vector<uint64_t>& u, bool u_negative, const std::vector<uint64_t>& v, bool v_negative);

}  // namespace floor_test
