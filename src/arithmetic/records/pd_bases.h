// PD_BASES: one entry of GMP's digit-base table: digits per limb, log (2) / log (base) as a binary
// fraction, its inverse, the largest power of the base in a limb (bits per digit for a power of 2)
// and that power's inverse.
#pragma once

#include "arithmetic/limb.h"
#include "arithmetic/records/mirrored_record.h"

namespace arithmetic {

class PD_BASES final : public MIRRORED_RECORD<PD_BASES> {
 public:
  static constexpr int32_t size = 40;
  static constexpr int32_t alignment = 8;
  static constexpr int32_t chars_per_limb_offset = 0;
  static constexpr int32_t logb2_offset = 8;
  static constexpr int32_t log2b_offset = 16;
  static constexpr int32_t big_base_offset = 24;
  static constexpr int32_t big_base_inverted_offset = 32;

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PD_BASES>("PD_BASES", {runtime::type_id_of<memory::KV_CLASS>()});
  }
  RUNTIME_TYPE(PD_BASES)

  // log (2) / log (base), never below the true value, so that a digit estimate is never short.
  [[nodiscard]] double chars_per_bit_exactly() const;
  [[nodiscard]] mp_limb_t big_base() const { return member<mp_limb_t>(big_base_offset); }
};

}  // namespace arithmetic
