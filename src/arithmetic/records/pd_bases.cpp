#include "arithmetic/records/pd_bases.h"

#include <cmath>
#include <limits>

namespace arithmetic {

double PD_BASES::chars_per_bit_exactly() const {
  // The table holds the fraction rounded down to LIMB_BITS bits: step past it.
  const auto logb2 = member<mp_limb_t>(logb2_offset);
  const double fraction = std::ldexp(static_cast<double>(logb2) + 1.0, -LIMB_BITS);
  return std::nextafter(fraction, std::numeric_limits<double>::infinity());
}

}  // namespace arithmetic
