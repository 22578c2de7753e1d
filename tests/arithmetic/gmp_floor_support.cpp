/*
 * Puts malloc-backed functions that log each call into GMP, and gives tests a way to GMP's own
 * limb routines, comparison and record layouts through plain types. The log and the reallocation
 * limit are file-wide state, because GMP's callbacks take no user pointer. An object of the
 * counting class saves the functions in force, resets that state and installs its own; its
 * destructor undoes this. One such object should live at a time, since a second one clears the
 * first one's log.
 */
#include "gmp_floor_support.h"

#include <gmp.h>

#include <cstddef>
#include <cstdlib>

namespace floor_test {

namespace {

std::vector<MEMORY_CALL>& recorded() {
  static std::vector<MEMORY_CALL> calls;
  return calls;
}

// The largest size_t, which no request can exceed, so by default nothing is refused.
size_t reallocate_limit = static_cast<size_t>(-1);

void* counting_allocate(size_t n) {
  void* block = std::malloc(n);
  recorded().push_back({MEMORY_CALL::KIND::ALLOCATE, nullptr, 0, n, block});
  return block;
}

void* counting_reallocate(void* old_block, size_t old_n, size_t new_n) {
  // Above the limit the block keeps its old size although the caller sees success. With a limit of
  // 64, growing 24 bytes to 4096 logs 4096 but leaves 24 usable, so the caller must not write past
  // those.
  void* block = new_n > reallocate_limit ? old_block : std::realloc(old_block, new_n);
  recorded().push_back({MEMORY_CALL::KIND::REALLOCATE, old_block, old_n, new_n, block});
  return block;
}

void counting_free(void* block, size_t n) {
  // Logged before the release, while the pointer value is still valid to copy.
  recorded().push_back({MEMORY_CALL::KIND::FREE, block, 0, n, nullptr});
  std::free(block);
}

struct FUNCTIONS {
  void* (*allocate)(size_t);
  void* (*reallocate)(void*, size_t, size_t);
  void (*free)(void*, size_t);
};

FUNCTIONS functions_in_force() {
  FUNCTIONS f{};
  mp_get_memory_functions(&f.allocate, &f.reallocate, &f.free);
  return f;
}

// An integer that reads the limbs of `limbs` in place.
mpz_srcptr read_only(mpz_ptr z, const std::vector<uint64_t>& limbs, bool negative) {
  // GMP keeps the sign in the size: three limbs of a negative number give -3, and an empty vector
  // gives 0, which is zero whatever the flag.
  const auto n = static_cast<mp_size_t>(limbs.size());
  return mpz_roinit_n(z, reinterpret_cast<const mp_limb_t*>(limbs.data()), negative ? -n : n);
}

// The pointer casts between uint64_t and mp_limb_t rely on this.
static_assert(sizeof(mp_limb_t) == sizeof(uint64_t));

}  // namespace

COUNTING_MEMORY_FUNCTIONS::COUNTING_MEMORY_FUNCTIONS() {
  // Must come before the installation below, or the destructor would put the counting functions
  // back.
  mp_get_memory_functions(&saved_allocate_, &saved_reallocate_, &saved_free_);
  recorded().clear();
  reallocate_limit = static_cast<size_t>(-1);
  mp_set_memory_functions(counting_allocate, counting_reallocate, counting_free);
}

COUNTING_MEMORY_FUNCTIONS::~COUNTING_MEMORY_FUNCTIONS() {
  mp_set_memory_functions(saved_allocate_, saved_reallocate_, saved_free_);
  recorded().clear();
  recorded().shrink_to_fit();
  reallocate_limit = static_cast<size_t>(-1);
}

// A live view: later GMP calls append to it, which can invalidate references to its elements.
const std::vector<MEMORY_CALL>& COUNTING_MEMORY_FUNCTIONS::calls() const { return recorded(); }
void COUNTING_MEMORY_FUNCTIONS::forget_calls() { recorded().clear(); }
void COUNTING_MEMORY_FUNCTIONS::set_reallocate_limit(size_t bytes) { reallocate_limit = bytes; }

void* COUNTING_MEMORY_FUNCTIONS::allocate_address() { return reinterpret_cast<void*>(counting_allocate); }
void* COUNTING_MEMORY_FUNCTIONS::reallocate_address() { return reinterpret_cast<void*>(counting_reallocate); }
void* COUNTING_MEMORY_FUNCTIONS::free_address() { return reinterpret_cast<void*>(counting_free); }

void* gmp_allocate_function() { return reinterpret_cast<void*>(functions_in_force().allocate); }
void* gmp_reallocate_function() { return reinterpret_cast<void*>(functions_in_force().reallocate); }
void* gmp_free_function() { return reinterpret_cast<void*>(functions_in_force().free); }

int gmp_error_word() { return gmp_errno; }
void clear_gmp_error_word() { gmp_errno = 0; }

GMP_LAYOUTS gmp_layouts() {
  using ALGDATA = decltype(__gmp_randstate_struct::_mp_algdata);
  // The values are matched to the members by position, and all are size_t, so a swapped pair would
  // still compile.
  return {sizeof(__mpz_struct),
          alignof(__mpz_struct),
          sizeof(__mpq_struct),
          alignof(__mpq_struct),
          offsetof(__mpq_struct, _mp_den),
          sizeof(__gmp_randstate_struct),
          alignof(__gmp_randstate_struct),
          offsetof(__gmp_randstate_struct, _mp_alg),
          offsetof(__gmp_randstate_struct, _mp_algdata),
          sizeof(ALGDATA),
          alignof(ALGDATA)};
}

// Returns the carry out of the top limb: adding 1 to the single limb 2^64 - 1 stores 0 and returns
// 1.
uint64_t gmp_mpn_add_1(uint64_t* rp, const uint64_t* up, long n, uint64_t v) {
  return mpn_add_1(reinterpret_cast<mp_ptr>(rp), reinterpret_cast<mp_srcptr>(up), n, v);
}
uint64_t gmp_mpn_sub_1(uint64_t* rp, const uint64_t* up, long n, uint64_t v) {
  return mpn_sub_1(reinterpret_cast<mp_ptr>(rp), reinterpret_cast<mp_srcptr>(up), n, v);
}
// GMP requires xn >= yn >= 1.
uint64_t gmp_mpn_add(uint64_t* wp, const uint64_t* xp, long xn, const uint64_t* yp, long yn) {
  return mpn_add(reinterpret_cast<mp_ptr>(wp), reinterpret_cast<mp_srcptr>(xp), xn, reinterpret_cast<mp_srcptr>(yp), yn);
}
uint64_t gmp_mpn_sub(uint64_t* wp, const uint64_t* xp, long xn, const uint64_t* yp, long yn) {
  return mpn_sub(reinterpret_cast<mp_ptr>(wp), reinterpret_cast<mp_srcptr>(xp), xn, reinterpret_cast<mp_srcptr>(yp), yn);
}
int gmp_mpn_cmp(const uint64_t* xp, const uint64_t* yp, long n) {
  return mpn_cmp(reinterpret_cast<mp_srcptr>(xp), reinterpret_cast<mp_srcptr>(yp), n);
}

int gmp_mpz_cmp(const std::vector<uint64_t>& u, bool u_negative, const std::vector<uint64_t>& v, bool v_negative) {
  // Neither is initialised or cleared, as they only borrow the vectors' limbs.
  __mpz_struct a, b;
  return mpz_cmp(read_only(&a, u, u_negative), read_only(&b, v, v_negative));
}

}  // namespace floor_test
