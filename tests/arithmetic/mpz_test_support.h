// Moving values between the integer layer's variables and the oracle's plain values, the normal
// form check of a variable, and the case counts of the differential runs.
#pragma once

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "arithmetic/mpz/p_realloc_static.h"
#include "arithmetic/mpz.h"
#include "arithmetic/mpz_ref.h"
#include "oracle.h"
#include "runtime/creation.h"
#include "support/sanitizer.h"

namespace mpz_test {

using arithmetic::MPZ;
using arithmetic::MPZ_REF;
using oracle::VALUE;
using runtime::Ref;

// The size and limbs of x as they are (not normalised).
inline VALUE value_of(const MPZ_REF& x) {
  const arithmetic::PD_MPZ_STRUCT record = x.item();
  VALUE v;
  v.size = record.mp_size();
  const auto n = static_cast<size_t>(std::abs(v.size));
  v.limbs.resize(n);
  if (n != 0) std::memcpy(v.limbs.data(), record.mp_d().c_pointer(), n * sizeof(uint64_t));
  return v;
}

inline VALUE value_of(const MPZ& x) { return value_of(*x.mpz()); }

// x := v, with room for at least `extra_alloc` limbs more than v has.
inline void set_value(MPZ_REF& x, const VALUE& v, int32_t extra_alloc = 0) {
  const auto n = static_cast<int32_t>(v.limbs.size());
  arithmetic::P_REALLOC_STATIC::MPZ_REALLOC(x, n + extra_alloc);
  arithmetic::LIMB_POINTER d = x.item().mp_d();
  for (int32_t i = 0; i < n; ++i) d.set_i_th(v.limbs[static_cast<size_t>(i)], i);
  x.item().set_mp_size(v.size);
}

inline Ref<MPZ_REF> variable(const VALUE& v, int32_t extra_alloc = 0) {
  Ref<MPZ_REF> x = MPZ_REF::new_zero();
  set_value(*x, v, extra_alloc);
  return x;
}

inline Ref<MPZ_REF> variable(std::string_view text) { return variable(oracle::from_text(text)); }

// A new MPZ holding v (written into its fresh variable before anyone sees it).
inline MPZ mpz_of(const VALUE& v) {
  MPZ x;
  set_value(*x.mpz(), v);
  return x;
}

inline MPZ mpz_of(std::string_view text) { return mpz_of(oracle::from_text(text)); }

// What is wrong with x's form, or "" when it is normal: at least one limb allocated, no more limbs
// in use than allocated, zero as size 0 and a nonzero top limb otherwise.
inline std::string normal_form_fault(const MPZ_REF& x) {
  const arithmetic::PD_MPZ_STRUCT record = x.item();
  const int32_t alloc = record.mp_alloc();
  const int32_t size = record.mp_size();
  if (alloc < 1) return "alloc " + std::to_string(alloc);
  if (std::abs(size) > alloc) return "size " + std::to_string(size) + " beyond alloc " + std::to_string(alloc);
  if (size != 0 && record.mp_d().i_th(std::abs(size) - 1) == 0) return "top limb 0 at size " + std::to_string(size);
  return "";
}

// The record of x as it is: what a failed operation must leave unchanged.
struct SNAPSHOT {
  int32_t alloc;
  int32_t size;
  void* d;
  VALUE value;

  friend bool operator==(const SNAPSHOT&, const SNAPSHOT&) = default;
};

inline SNAPSHOT snapshot(const MPZ_REF& x) {
  const arithmetic::PD_MPZ_STRUCT record = x.item();
  return {record.mp_alloc(), record.mp_size(), record.mp_d().c_pointer(), value_of(x)};
}

inline int32_t alloc_of(const MPZ_REF& x) { return x.item().mp_alloc(); }
inline void* limbs_of(const MPZ_REF& x) { return x.item().mp_d().c_pointer(); }

// Address space for `count` limbs that is committed only where it is written, so that a value of
// tens of millions of limbs costs a few pages as long as nothing goes over all of it. Every limb
// reads 0 but limb 0, which is 1, and the top limb, 2^63.
class SPARSE_LIMBS {
 public:
  explicit SPARSE_LIMBS(int32_t count) : count_(count), bytes_(static_cast<size_t>(count) * sizeof(uint64_t)) {
    region_ = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region_ == MAP_FAILED) throw std::bad_alloc();
    auto* limbs = static_cast<uint64_t*>(region_);
    limbs[0] = 1;
    limbs[count - 1] = uint64_t{1} << 63;
  }
  ~SPARSE_LIMBS() { munmap(region_, bytes_); }
  SPARSE_LIMBS(const SPARSE_LIMBS&) = delete;
  SPARSE_LIMBS& operator=(const SPARSE_LIMBS&) = delete;

  [[nodiscard]] int32_t count() const { return count_; }
  [[nodiscard]] arithmetic::LIMB_POINTER pointer() const {
    return runtime::created<arithmetic::LIMB_POINTER>(&arithmetic::LIMB_POINTER::make_from_pointer, region_);
  }

 private:
  int32_t count_;
  size_t bytes_;
  void* region_;
};

// A variable whose record claims the limbs of a SPARSE_LIMBS of `count` limbs (negated when
// `negative`), in normal form, so that an operation on a value near or beyond the limb bound can be
// followed without its memory. Its own block is put back at the end.
class SPARSE_VARIABLE {
 public:
  SPARSE_VARIABLE(int32_t count, bool negative) : limbs_(count), x_(MPZ_REF::new_zero()), own_(x_->item().mp_d()) {
    x_->item().set_mp_d(limbs_.pointer());
    x_->item().set_mp_alloc(count);
    x_->item().set_mp_size(negative ? -count : count);
  }
  ~SPARSE_VARIABLE() {
    x_->item().set_mp_d(own_);
    x_->item().set_mp_alloc(1);
    x_->item().set_mp_size(0);
  }
  SPARSE_VARIABLE(const SPARSE_VARIABLE&) = delete;
  SPARSE_VARIABLE& operator=(const SPARSE_VARIABLE&) = delete;

  MPZ_REF& operator*() const { return *x_; }

 private:
  SPARSE_LIMBS limbs_;
  Ref<MPZ_REF> x_;
  arithmetic::LIMB_POINTER own_;
};

// Cases per routine: MPZ_DIFFERENTIAL_CASES when set, else 100,000 (a fifth under the sanitizer).
inline uint32_t differential_cases() {
  if (const char* text = std::getenv("MPZ_DIFFERENTIAL_CASES")) return static_cast<uint32_t>(std::strtoul(text, nullptr, 10));
  return test_support::under_sanitizer ? 20000 : 100000;
}

// The seed of the differential runs: MPZ_DIFFERENTIAL_SEED when set.
inline uint64_t differential_seed() {
  if (const char* text = std::getenv("MPZ_DIFFERENTIAL_SEED")) return std::strtoull(text, nullptr, 10);
  return 20240521;
}

}  // namespace mpz_test
