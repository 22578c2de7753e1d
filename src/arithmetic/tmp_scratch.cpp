#include "arithmetic/tmp_scratch.h"

#include <array>
#include <string>

#include "memory/kv_class_pointer.h"
#include "runtime/creation.h"

namespace arithmetic {

namespace {

LIMB_POINTER as_limbs(const memory::KV_POINTER_ANY& p) {
  return runtime::created<LIMB_POINTER>(&LIMB_POINTER::make_from_other, p);
}

// The chain head's element while the chain is empty.
Ref<memory::KV_CLASS_POINTER<PD_TMP_REENTRANT_T>> null_header() {
  return runtime::create<memory::KV_CLASS_POINTER<PD_TMP_REENTRANT_T>>(
      &memory::KV_CLASS_POINTER<PD_TMP_REENTRANT_T>::make_from_pointer, nullptr);
}

}  // namespace

TMP_SCRATCH::~TMP_SCRATCH() {
  if (is_open_) release();
}

void TMP_SCRATCH::open() { is_open_ = true; }

const memory::KV_ALLOCA_FACTORY& TMP_SCRATCH::factory() const { return factory_ ? *factory_ : factory_.emplace(); }

const TMP_CHAIN_HEAD& TMP_SCRATCH::chain_head() const {
  if (!chain_head_) {
    chain_head_.emplace().make(std::array{1});
    chain_head_->set_item(null_header());
  }
  return *chain_head_;
}

LIMB_POINTER TMP_SCRATCH::TMP_ALLOC(uint64_t n) {
  if (n < factory_limit) {
    if (!factory_) factory_.emplace();
    return as_limbs(factory_->alloca(static_cast<int32_t>(n)));
  }
  if (!is_open_)
    runtime::raise("TMP_SCRATCH.TMP_ALLOC: a block of " + std::to_string(n) + " bytes before the opening step");
  return as_limbs(P_GMP_IMPL_STATIC::__gmp_tmp_reentrant_alloc(chain_head(), n));
}

void TMP_SCRATCH::release() {
  if (!is_open_) return;
  is_open_ = false;
  // Without a chain head no large block was taken: there is nothing to free.
  if (!chain_head_) return;
  const Ref<memory::KV_POINTER<PD_TMP_REENTRANT_T>> first = chain_head_->item();
  if (first->is_null()) return;
  P_GMP_IMPL_STATIC::__gmp_tmp_reentrant_free(*first);
  chain_head_->set_item(null_header());
}

}  // namespace arithmetic
