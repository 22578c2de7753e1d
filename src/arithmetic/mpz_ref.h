// MPZ_REF: the integer variable: one GMP integer record in a block it owns, initialised to 0 when
// it is made and cleared (limbs, then record) when it is released.
#pragma once

#include "arithmetic/mpz/p_clear_static.h"
#include "arithmetic/mpz/p_init_static.h"
#include "arithmetic/records/pd_mpz_struct.h"
#include "memory/kv_class_array.h"
#include "runtime/creation.h"

namespace arithmetic {

class MPZ_REF final : public memory::KV_CLASS_ARRAY<PD_MPZ_STRUCT>, public P_INIT_STATIC, public P_CLEAR_STATIC {
 public:
  MPZ_REF() = default;
  ~MPZ_REF() override { dispose(); }

  static memory::TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<MPZ_REF>("MPZ_REF", {runtime::type_id_of<memory::KV_CLASS_ARRAY<PD_MPZ_STRUCT>>()});
  }
  RUNTIME_TYPE(MPZ_REF)

  // One zero-filled record, then `mpz_init`: the variable holds 0.
  void make();
  // Refused: a variable is copied by value only, into a new variable (`mpz_set`); the array copy
  // would copy the record and so share, and later free twice, its limbs.
  void copy(const ANY& other) override;
  static Ref<MPZ_REF> new_zero() { return runtime::create<MPZ_REF>(static_cast<void (MPZ_REF::*)()>(&MPZ_REF::make)); }

 private:
  // The array's creation by dimensions is no creation of a variable, which is one initialised
  // record; declared here so that hiding it is on purpose.
  using KV_CLASS_ARRAY::make;

  // The release step: the limbs go through GMP's free function; the array then frees the record.
  void dispose();
};

}  // namespace arithmetic
