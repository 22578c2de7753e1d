/*
 * Runs GMP's integer routines on operands computed once, when a value is constructed, so that
 * timed calls cover only the operation and the life of its result. The four arithmetic methods
 * pass their GMP call to one helper, which makes the result variable and discards it.
 */
#include "gmp_reference.h"

#include <gmp.h>

#include <benchmark/benchmark.h>

namespace bench {

struct GMP_VALUE::STATE {
  mpz_t value;
};

GMP_VALUE::GMP_VALUE(unsigned long base, unsigned long e) : state_(new STATE) {
  mpz_init(state_->value);
  mpz_ui_pow_ui(state_->value, base, e);
}

GMP_VALUE::GMP_VALUE(const GMP_VALUE& a, const GMP_VALUE& b, unsigned long k) : state_(new STATE) {
  mpz_init(state_->value);
  mpz_mul(state_->value, a.state_->value, b.state_->value);
  mpz_add_ui(state_->value, state_->value, k);
}

// Releases the limbs only; the STATE that holds them goes afterwards, with `state_`.
GMP_VALUE::~GMP_VALUE() { mpz_clear(state_->value); }

namespace {
template <class OPERATION>
void with_fresh_result(OPERATION operation) {
  mpz_t result;
  mpz_init(result);
  operation(result);
  // Marks the limb pointer as used before the variable is cleared.
  benchmark::DoNotOptimize(result->_mp_d);
  mpz_clear(result);
}
}  // namespace

void GMP_VALUE::add(const GMP_VALUE& other) const {
  with_fresh_result([&](mpz_ptr r) { mpz_add(r, state_->value, other.state_->value); });
}

void GMP_VALUE::multiply(const GMP_VALUE& other) const {
  with_fresh_result([&](mpz_ptr r) { mpz_mul(r, state_->value, other.state_->value); });
}

void GMP_VALUE::quotient(const GMP_VALUE& other) const {
  with_fresh_result([&](mpz_ptr r) { mpz_tdiv_q(r, state_->value, other.state_->value); });
}

void GMP_VALUE::power(unsigned long e) const {
  with_fresh_result([&](mpz_ptr r) { mpz_pow_ui(r, state_->value, e); });
}

std::string GMP_VALUE::decimal() const {
  char* text = mpz_get_str(nullptr, 10, state_->value);
  std::string result(text);
  void (*free_function)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &free_function);
  // GMP's free function wants the block's size: the text and its final zero, so "-12" is freed as
  // 4 bytes.
  free_function(text, result.size() + 1);
  return result;
}

size_t GMP_VALUE::limbs() const { return mpz_size(state_->value); }

}  // namespace bench
