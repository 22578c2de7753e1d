#include "arithmetic/mpz.h"

#include <cstdlib>

namespace arithmetic {

void MPZ::copy(const MPZ& other) {
  const Ref<MPZ_REF> source = other.mpz_;  // `other` may be this value
  default_create();
  mpz_set(*mpz_, *source);
}

MPZ MPZ::plus(const MPZ& other) const {
  MPZ result;
  mpz_add(*result.mpz_, *mpz_, *other.mpz_);
  return result;
}

MPZ MPZ::minus(const MPZ& other) const {
  MPZ result;
  mpz_sub(*result.mpz_, *mpz_, *other.mpz_);
  return result;
}

MPZ MPZ::product(const MPZ& other) const {
  MPZ result;
  mpz_mul(*result.mpz_, *mpz_, *other.mpz_);
  return result;
}

MPZ MPZ::quotient(const MPZ& other) const {
  MPZ result;
  mpz_tdiv_q(*result.mpz_, *mpz_, *other.mpz_);
  return result;
}

MPZ MPZ::opposite() const {
  MPZ result;
  mpz_neg(*result.mpz_, *mpz_);
  return result;
}

MPZ MPZ::power(uint32_t e) const {
  MPZ result;
  mpz_pow_ui(*result.mpz_, *mpz_, e);
  return result;
}

MPZ MPZ::plus_natural(uint32_t n) const {
  MPZ result;
  mpz_add_ui(*result.mpz_, *mpz_, n);
  return result;
}

MPZ MPZ::minus_natural(uint32_t n) const {
  MPZ result;
  mpz_sub_ui(*result.mpz_, *mpz_, n);
  return result;
}

MPZ MPZ::product_natural(uint32_t n) const {
  MPZ result;
  mpz_mul_ui(*result.mpz_, *mpz_, n);
  return result;
}

MPZ MPZ::quotient_natural(uint32_t n) const {
  MPZ result;
  mpz_tdiv_q_ui(*result.mpz_, *mpz_, n);
  return result;
}

std::string MPZ::out() const {
  const auto text = mpz_get_str(
      memory::created<memory::KV_INTEGER_8_POINTER>(&memory::KV_INTEGER_8_POINTER::make_null), 10, *mpz_);
  std::string result = string_from_c(text);
  std::free(text.c_pointer());
  return result;
}

}  // namespace arithmetic
