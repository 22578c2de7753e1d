#include "arithmetic/mpz.h"

#include "runtime/creation.h"

#include <cstdlib>

namespace arithmetic {

namespace {
// A new value whose fresh variable `compute` fills: every operator's result.
template <class COMPUTE>
MPZ fresh(COMPUTE compute) {
  // The handle is const but the variable behind it is not, so `compute` can write through it.
  MPZ result;
  compute(*result.mpz());
  return result;
}
}  // namespace

const Ref<MPZ_REF>& MPZ::moved_from_zero() {
  static const Ref<MPZ_REF> zero = MPZ_REF::new_zero();
  return zero;
}

void MPZ::copy(const MPZ& other) {
  const Ref<MPZ_REF> source = other.mpz_;  // `other` may be this value
  // A new variable, not the old one overwritten: values made by `shared` may still hold the old
  // one.
  default_create();
  mpz_set(*mpz_, *source);
}

MPZ MPZ::plus(const MPZ& other) const {
  return fresh([&](MPZ_REF& r) { mpz_add(r, *mpz_, *other.mpz_); });
}

MPZ MPZ::minus(const MPZ& other) const {
  return fresh([&](MPZ_REF& r) { mpz_sub(r, *mpz_, *other.mpz_); });
}

MPZ MPZ::product(const MPZ& other) const {
  return fresh([&](MPZ_REF& r) { mpz_mul(r, *mpz_, *other.mpz_); });
}

MPZ MPZ::quotient(const MPZ& other) const {
  return fresh([&](MPZ_REF& r) { mpz_tdiv_q(r, *mpz_, *other.mpz_); });
}

MPZ MPZ::opposite() const {
  return fresh([&](MPZ_REF& r) { mpz_neg(r, *mpz_); });
}

MPZ MPZ::power(uint32_t e) const {
  return fresh([&](MPZ_REF& r) { mpz_pow_ui(r, *mpz_, e); });
}

MPZ MPZ::plus_natural(uint32_t n) const {
  return fresh([&](MPZ_REF& r) { mpz_add_ui(r, *mpz_, n); });
}

MPZ MPZ::minus_natural(uint32_t n) const {
  return fresh([&](MPZ_REF& r) { mpz_sub_ui(r, *mpz_, n); });
}

MPZ MPZ::product_natural(uint32_t n) const {
  return fresh([&](MPZ_REF& r) { mpz_mul_ui(r, *mpz_, n); });
}

MPZ MPZ::quotient_natural(uint32_t n) const {
  return fresh([&](MPZ_REF& r) { mpz_tdiv_q_ui(r, *mpz_, n); });
}

std::string MPZ::out() const {
  // The null destination asks the routine to allocate the text, which is freed below once `result`
  // holds its own copy.
  const auto text = mpz_get_str(
      runtime::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_null), 10, *mpz_);
  std::string result = string_from_c(text);
  std::free(text.c_pointer());
  return result;
}

}  // namespace arithmetic
