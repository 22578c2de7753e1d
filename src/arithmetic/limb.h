// The limb of this build and every width that follows from it.
#pragma once

#include <cstdint>

#include "memory/kv_typed_pointer.h"

namespace arithmetic {

using runtime::Ref;
using runtime::RefPtr;

// Bits of one limb: the one constant from which every limb width below follows.
inline constexpr int32_t LIMB_BITS = 64;

using mp_limb_t = uint64_t;
static_assert(sizeof(mp_limb_t) * 8 == LIMB_BITS);

inline constexpr int32_t LIMB_BYTES = LIMB_BITS / 8;
// log2 of LIMB_BYTES: a limb count shifted left by it is a byte count.
inline constexpr int32_t LIMB_BYTES_SHIFT = LIMB_BYTES == 8 ? 3 : 2;
static_assert(1 << LIMB_BYTES_SHIFT == LIMB_BYTES);
// The largest limb count whose bit count fits in 32 bits.
inline constexpr uint32_t LIMB_BOUND = 0xFFFFFFFFu / LIMB_BITS;
// The bytes of n limbs, formed in 64 bits so that no count near the limb bound wraps.
inline constexpr uint64_t limb_bytes(uint64_t n) { return n << LIMB_BYTES_SHIFT; }
// A one-limb value at most this big has a square that fits in a limb.
inline constexpr mp_limb_t HALF_LIMB_MAX = (mp_limb_t{1} << (LIMB_BITS / 2)) - 1;

using LIMB_POINTER = memory::KV_TYPED_POINTER<mp_limb_t>;
using LIMB_ARRAY = memory::KV_TYPED_ARRAY<mp_limb_t>;

// The integer layer's size and count, 32 bits as the records' _mp_alloc and _mp_size are. GMP's
// own mp_size_t of this build is 64 bits: native::gmp_size_t, which only the bindings use.
using mp_size_t = int32_t;

}  // namespace arithmetic
