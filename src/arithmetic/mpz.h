// MPZ: the integer value the calculator computes with. Every operator returns a new value computed
// by one routine of the integer layer into a fresh variable; operands never change. Copies are
// deep (a new variable holding the same value), but for `shared`, the one plain copy.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "arithmetic/mpz/p_aors_static.h"
#include "arithmetic/mpz/p_aors_ui_static.h"
#include "arithmetic/mpz/p_cmp_static.h"
#include "arithmetic/mpz/p_get_str_static.h"
#include "arithmetic/mpz/p_gmp_static.h"
#include "arithmetic/mpz/p_mul_i_static.h"
#include "arithmetic/mpz/p_mul_static.h"
#include "arithmetic/mpz/p_neg_static.h"
#include "arithmetic/mpz/p_pow_ui_static.h"
#include "arithmetic/mpz/p_set_si_static.h"
#include "arithmetic/mpz/p_set_static.h"
#include "arithmetic/mpz/p_set_str_static.h"
#include "arithmetic/mpz/p_set_ui_static.h"
#include "arithmetic/mpz/p_tdiv_q_static.h"
#include "arithmetic/mpz/p_tdiv_q_ui_static.h"
#include "arithmetic/mpz_ref.h"
#include "runtime/comparable.h"

namespace arithmetic {

class MPZ : public P_AORS_STATIC,
            public P_AORS_UI_STATIC,
            public P_CMP_STATIC,
            public P_GET_STR_STATIC,
            public P_GMP_STATIC,
            public P_MUL_STATIC,
            public P_MUL_I_STATIC,
            public P_NEG_STATIC,
            public P_POW_UI_STATIC,
            public P_SET_SI_STATIC,
            public P_SET_STATIC,
            public P_SET_STR_STATIC,
            public P_SET_UI_STATIC,
            public P_TDIV_Q_STATIC,
            public P_TDIV_Q_UI_STATIC,
            public runtime::COMPARABLE<MPZ> {
 public:
  // `default_create`: the value 0. The first one also makes the zero of moved-from values, so that
  // a move never has to.
  MPZ() : MPZ(MPZ_REF::new_zero()) { (void)moved_from_zero(); }
  // A deep copy: the value of `other` in a new variable.
  MPZ(const MPZ& other) : MPZ() { mpz_set(*mpz_, *other.mpz_); }
  MPZ& operator=(const MPZ& other) {
    copy(other);
    return *this;
  }
  // A moved-from value holds 0: it shares one variable holding 0 with every other moved-from value.
  MPZ(MPZ&& other) noexcept : mpz_(std::exchange(other.mpz_, moved_from_zero())) {}
  MPZ& operator=(MPZ&& other) noexcept {
    mpz_ = std::exchange(other.mpz_, moved_from_zero());
    return *this;
  }

  static runtime::TYPE_DESCRIPTION describe_type() {
    return {"MPZ", {}, {runtime::type_id_of<runtime::ANY>()}, nullptr, runtime::ITEM_CODE::REFERENCE};
  }

  // A plain copy that shares `other`'s variable. Safe because no variable changes after it has
  // received its value.
  [[nodiscard]] static MPZ shared(const MPZ& other) { return MPZ(other.mpz_); }

  void default_create() { mpz_ = MPZ_REF::new_zero(); }
  // The value of `other` in a new variable of this value's own.
  void copy(const MPZ& other);

  [[nodiscard]] const Ref<MPZ_REF>& mpz() const { return mpz_; }

  [[nodiscard]] bool is_equal(const MPZ& other) const { return mpz_cmp(*mpz_, *other.mpz_) == 0; }
  [[nodiscard]] bool is_less(const MPZ& other) const { return mpz_cmp(*mpz_, *other.mpz_) < 0; }

  [[nodiscard]] MPZ plus(const MPZ& other) const;
  [[nodiscard]] MPZ minus(const MPZ& other) const;
  [[nodiscard]] MPZ product(const MPZ& other) const;
  // Truncated toward zero; a zero divisor raises "Integer division by Zero".
  [[nodiscard]] MPZ quotient(const MPZ& other) const;
  [[nodiscard]] MPZ opposite() const;
  [[nodiscard]] MPZ power(uint32_t e) const;
  [[nodiscard]] MPZ plus_natural(uint32_t n) const;
  [[nodiscard]] MPZ minus_natural(uint32_t n) const;
  [[nodiscard]] MPZ product_natural(uint32_t n) const;
  [[nodiscard]] MPZ quotient_natural(uint32_t n) const;

  // The low 32 bits of the magnitude.
  [[nodiscard]] uint32_t to_natural_32() const { return static_cast<uint32_t>(mpz_get_ui(*mpz_)); }
  // True exactly for 0 to 4,294,967,295.
  [[nodiscard]] bool fits_natural_32() const { return mpz_fits_ulong_p(*mpz_); }
  // The decimal text: a minus sign for a negative value, then the digits.
  [[nodiscard]] std::string out() const;

 private:
  explicit MPZ(Ref<MPZ_REF> variable) : mpz_(std::move(variable)) {}
  // The variable of moved-from values: made once, by the first value, and kept for the rest of
  // the run; it is released at normal exit, as every object still alive then is.
  static const Ref<MPZ_REF>& moved_from_zero();

  Ref<MPZ_REF> mpz_;
};

}  // namespace arithmetic
