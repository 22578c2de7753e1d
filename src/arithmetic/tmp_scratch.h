// TMP_SCRATCH: the scratch state of one routine call, in the role of GMP's TMP_ macros: small
// blocks from the call's factory, blocks from 65,536 bytes on from GMP's temporary allocator.
#pragma once

#include <optional>

#include "arithmetic/limb.h"
#include "arithmetic/mpz/p_gmp_impl_static.h"
#include "memory/kv_alloca_factory.h"

namespace arithmetic {

// The chain of large blocks is freed by `release`, or when the state goes before its release (an
// operation that ends with an exception). Factory and chain head are the call's own, kept in the
// state; each comes into being when it is first needed after the opening step, so that a call that
// takes no scratch makes neither, and a call that takes only small blocks has no chain to free.
class TMP_SCRATCH {
 public:
  static constexpr uint32_t factory_limit = 65536;

  TMP_SCRATCH() = default;
  TMP_SCRATCH(const TMP_SCRATCH&) = delete;
  TMP_SCRATCH& operator=(const TMP_SCRATCH&) = delete;
  ~TMP_SCRATCH();

  // The opening step, before the first TMP_ALLOC.
  void open();
  // A limb pointer on a new block of n bytes. A block from GMP's chain needs the opening step
  // first: one asked for before it is refused, since no release would free it.
  LIMB_POINTER TMP_ALLOC(uint64_t n);
  // The release step, at the routine's normal end: frees the chain of large blocks and empties the
  // chain head. Without an open state it does nothing, so a second release frees nothing twice.
  void release();

  // After the opening: the call's factory, which holds the small blocks.
  [[nodiscard]] const memory::KV_ALLOCA_FACTORY& factory() const;
  // After the opening: the chain head, whose one element is the first header of the chain of
  // large blocks; null until a large block is taken.
  [[nodiscard]] const TMP_CHAIN_HEAD& chain_head() const;

 private:
  // Made when first needed, also by the const readers above (hence mutable): a new factory and a
  // new chain head are empty, so making one does not change what the state holds.
  mutable std::optional<memory::KV_ALLOCA_FACTORY> factory_;
  mutable std::optional<TMP_CHAIN_HEAD> chain_head_;
  bool is_open_ = false;
};

}  // namespace arithmetic
