// GMP's own integer routines behind the oracle's plain values. The one test file that includes
// GMP's header; it never names the integer layer.
#include "oracle.h"

#include <gmp.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

namespace oracle {

namespace {

// An mpz_t that clears itself.
class Z {
 public:
  Z() { mpz_init(z_); }
  // Delegating to Z() first makes z_ a valid zero before it is written, and lets the destructor
  // run if the body throws. The magnitude of v.size must match the number of limbs.
  explicit Z(const VALUE& v) : Z() {
    const auto n = static_cast<mp_size_t>(v.limbs.size());
    // GMP wants a positive limb count for a write, so an empty value skips the copy.
    if (n != 0) {
      mp_limb_t* d = mpz_limbs_write(z_, n);
      std::memcpy(d, v.limbs.data(), static_cast<size_t>(n) * sizeof(mp_limb_t));
    }
    // Sets size and sign together and strips zero limbs from the top, so the mpz_t is normal even
    // if v is not.
    mpz_limbs_finish(z_, v.size);
  }
  ~Z() { mpz_clear(z_); }
  // A copy would share the limb block, and both destructors would clear it.
  Z(const Z&) = delete;
  Z& operator=(const Z&) = delete;

  mpz_ptr get() { return z_; }
  [[nodiscard]] VALUE value() const {
    VALUE v;
    // The raw field carries the sign, while mpz_size below gives the magnitude: -2^64 has size -2
    // and two limbs.
    v.size = z_->_mp_size;
    const size_t n = mpz_size(z_);
    const mp_limb_t* d = mpz_limbs_read(z_);
    v.limbs.assign(d, d + n);
    return v;
  }

 private:
  mpz_t z_;
};

// Z copies limbs with memcpy, which needs both limb types to be equally wide.
static_assert(sizeof(mp_limb_t) == sizeof(uint64_t));

// Empty when GMP rejects the base. The text is allocated by GMP's current allocation function, so
// it must go back through the matching free function and not through std::free directly.
std::optional<std::string> text_or_null(int32_t base, mpz_srcptr x) {
  char* text = mpz_get_str(nullptr, base, x);
  if (text == nullptr) return std::nullopt;
  std::string result(text);
  void (*free_function)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &free_function);
  // GMP sizes the block to the text plus its terminator, and a custom free function is told that
  // exact size.
  free_function(text, result.size() + 1);
  return result;
}

// Runs a GMP routine on private copies of u and v with a separate result, so the caller's values
// cannot change and no operand overlaps the output.
template <class OPERATION>
VALUE binary(const VALUE& u, const VALUE& v, OPERATION operation) {
  Z zu(u), zv(v), w;
  operation(w.get(), zu.get(), zv.get());
  return w.value();
}

template <class OPERATION>
VALUE with_natural(const VALUE& u, uint32_t v, OPERATION operation) {
  Z zu(u), w;
  // GMP's _ui routines take an unsigned long, so the 32-bit operand is widened first.
  operation(w.get(), zu.get(), static_cast<unsigned long>(v));
  return w.value();
}

}  // namespace

VALUE from_text(std::string_view text) {
  Z z;
  // Base 0 reads the base from the prefix: "0x10" is 16, "10" is ten and "010" is 8. The copy into
  // a string supplies the terminator that a string_view may lack.
  if (mpz_set_str(z.get(), std::string(text).c_str(), 0) != 0)
    throw std::invalid_argument("not an integer: " + std::string(text));
  return z.value();
}

VALUE two_to(uint32_t k) {
  Z z;
  // Setting one bit of a fresh zero gives 2^k; k = 64 yields the limbs 0 and 1.
  mpz_setbit(z.get(), k);
  return z.value();
}

// For failure messages. The sign shows in both parts: -255 reads "0x-ff (-1 limbs)".
std::string describe(const VALUE& x) {
  Z z(x);
  std::string hex = text_or_null(16, z.get()).value();
  constexpr size_t keep = 40;
  // Shortens text of more than 85 characters to its first and last 40, so 86 characters become 83.
  if (hex.size() > 2 * keep + 5)
    hex = hex.substr(0, keep) + "..." + hex.substr(hex.size() - keep);
  return "0x" + hex + " (" + std::to_string(x.size) + " limbs)";
}

uint64_t bit_length(const VALUE& x) {
  // mpz_sizeinbase reports 1 for zero, so zero is answered here. In base 2 its result is otherwise
  // exact and ignores the sign.
  if (x.size == 0) return 0;
  Z z(x);
  return mpz_sizeinbase(z.get(), 2);
}

VALUE add(const VALUE& u, const VALUE& v) { return binary(u, v, mpz_add); }
VALUE sub(const VALUE& u, const VALUE& v) { return binary(u, v, mpz_sub); }
VALUE mul(const VALUE& u, const VALUE& v) { return binary(u, v, mpz_mul); }
// Truncates toward zero, so -7 by 2 is -3. The divisor must not be 0, which GMP answers with a
// deliberate arithmetic trap and not an error value.
VALUE tdiv_q(const VALUE& n, const VALUE& d) { return binary(n, d, mpz_tdiv_q); }
VALUE add_ui(const VALUE& u, uint32_t v) { return with_natural(u, v, mpz_add_ui); }
VALUE sub_ui(const VALUE& u, uint32_t v) { return with_natural(u, v, mpz_sub_ui); }
VALUE mul_ui(const VALUE& u, uint32_t v) { return with_natural(u, v, mpz_mul_ui); }
VALUE pow_ui(const VALUE& b, uint32_t e) { return with_natural(b, e, mpz_pow_ui); }

VALUE tdiv_q_ui(const VALUE& n, uint32_t d, uint32_t& remainder) {
  Z zn(n), q;
  // GMP returns the magnitude of the remainder: -7 by 2 gives quotient -3 and remainder 1. It is
  // below d, so the narrowing loses nothing.
  remainder = static_cast<uint32_t>(mpz_tdiv_q_ui(q.get(), zn.get(), d));
  return q.value();
}

// Throws std::bad_optional_access for a base that GMP rejects.
std::string get_str(int32_t base, const VALUE& x) { return get_str_or_null(base, x).value(); }

std::optional<std::string> get_str_or_null(int32_t base, const VALUE& x) {
  Z z(x);
  return text_or_null(base, z.get());
}

// Counts digits without the sign. For a base that is not a power of two the result may be one too
// large.
size_t sizeinbase(const VALUE& x, int32_t base) {
  Z z(x);
  return mpz_sizeinbase(z.get(), base);
}

// ---------------------------------------------------------------------------------------------

namespace {
gmp_randstate_t& state_of(void* p) { return *static_cast<gmp_randstate_t*>(p); }
}  // namespace

// A given seed replays the same sequence, provided the draws are made in the same order; adding a
// draw anywhere shifts all later ones.
RANDOM::RANDOM(uint64_t seed) : state_(new gmp_randstate_t) {
  gmp_randinit_mt(state_of(state_));
  gmp_randseed_ui(state_of(state_), seed);
}

RANDOM::~RANDOM() {
  gmp_randclear(state_of(state_));
  delete static_cast<gmp_randstate_t*>(state_);
}

// Uniform from 0 to n - 1, so n must not be 0.
uint32_t RANDOM::below(uint32_t n) { return static_cast<uint32_t>(gmp_urandomm_ui(state_of(state_), n)); }

// Favours small sizes: 85 in 100 draws stay within 20 limbs, 12 within 300, and 3 range up to
// max_limbs. Both ends are included, so 0 can come up, and max_limbs caps each range.
int32_t RANDOM::limb_count(int32_t max_limbs) {
  const uint32_t r = below(100);
  const auto upto = [&](int32_t n) { return static_cast<int32_t>(below(static_cast<uint32_t>(std::min(n, max_limbs)) + 1)); };
  if (r < 85) return upto(20);
  if (r < 97) return upto(300);
  return upto(max_limbs);
}

VALUE RANDOM::shaped(int32_t limbs, bool signed_value) {
  Z z;
  if (limbs > 0) {
    const auto full = static_cast<mp_bitcnt_t>(limbs) * 64;
    // Exactly `limbs` limbs; a whole number of limbs for a third of the values.
    const mp_bitcnt_t bits = one_in(3) ? full : full - below(64);
    gmp_randstate_t& state = state_of(state_);
    switch (below(8)) {
      case 0:
      case 1:
        mpz_urandomb(z.get(), state, bits);
        // The random bits may start with zeros; setting the top one fixes the length.
        mpz_setbit(z.get(), bits - 1);
        break;
      case 2:
      case 3: mpz_rrandomb(z.get(), state, bits); break;
      case 4: mpz_setbit(z.get(), bits - 1); break;
      case 5:
        // 2^bits - 1, all ones, which drives carries through the whole length.
        mpz_setbit(z.get(), bits);
        mpz_sub_ui(z.get(), z.get(), 1);
        break;
      case 6: {
        // Low zero limbs and bits below a run pattern.
        const mp_bitcnt_t shift = below(static_cast<uint32_t>(bits));
        // The shift is below bits, so at least one pattern bit remains and the shifted value is
        // again `bits` long.
        mpz_rrandomb(z.get(), state, bits - shift);
        mpz_mul_2exp(z.get(), z.get(), shift);
        break;
      }
      default: {
        Z little;
        mpz_urandomb(little.get(), state, below(130));
        mpz_setbit(z.get(), bits - 1);
        // A power of two less a small value makes the borrow run through its zeros; the comparison
        // keeps the difference positive.
        if (one_in(2) && mpz_cmp(z.get(), little.get()) > 0) {
          mpz_sub(z.get(), z.get(), little.get());
        } else {
          mpz_add(z.get(), z.get(), little.get());
        }
        break;
      }
    }
    // When signed_value is false the coin is not tossed, so the flag also changes the later
    // sequence.
    if (signed_value && one_in(2)) mpz_neg(z.get(), z.get());
  }
  return z.value();
}

// Seven of ten draws go to edge cases and patterns, three to uniform 32-bit values.
uint32_t RANDOM::natural_32() {
  switch (below(10)) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 0xFFFFFFFFu;
    case 3: return uint32_t{1} << below(32);
    // A power of two and its neighbours: an exponent of 4 gives 15, 16 or 17. The exponent stops
    // at 31, so the sum stays within 32 bits.
    case 4: return (uint32_t{1} << below(32)) - 1 + below(3);
    case 5: return below(256);
    case 6: {
      Z z;
      mpz_rrandomb(z.get(), state_of(state_), 1 + below(32));
      return static_cast<uint32_t>(mpz_get_ui(z.get()));
    }
    default: return static_cast<uint32_t>(gmp_urandomb_ui(state_of(state_), 32));
  }
}

// ---------------------------------------------------------------------------------------------

namespace {
// GMP's memory hooks receive no user argument, so they find the active log through this pointer.
MEMORY_LOG* current_log = nullptr;
}  // namespace

struct LOG_FUNCTIONS {
  static void* allocate(size_t n) {
    // A refused request is logged with a null result before the exception leaves.
    if (current_log->refusing_) refuse({MEMORY_LOG::KIND::ALLOCATE, nullptr, 0, n, nullptr});
    void* p = std::malloc(n);
    current_log->events_.push_back({MEMORY_LOG::KIND::ALLOCATE, nullptr, 0, n, p});
    current_log->sizes_[p] = n;
    return p;
  }
  static void* reallocate(void* block, size_t old_size, size_t new_size) {
    MEMORY_LOG::EVENT event{MEMORY_LOG::KIND::REALLOCATE, block, old_size, new_size, nullptr};
    if (current_log->refusing_) refuse(event);
    // The old address is dropped before realloc may release it; the new one is entered afterwards,
    // even if the block did not move.
    current_log->sizes_.erase(block);
    event.result = std::realloc(block, new_size);
    current_log->events_.push_back(event);
    current_log->sizes_[event.result] = new_size;
    return event.result;
  }
  static void free(void* block, size_t n) {
    if (current_log->refusing_) refuse({MEMORY_LOG::KIND::FREE, block, n, 0, nullptr});
    current_log->events_.push_back({MEMORY_LOG::KIND::FREE, block, n, 0, nullptr});
    current_log->sizes_.erase(block);
    std::free(block);
  }
  [[noreturn]] static void refuse(const MEMORY_LOG::EVENT& event) {
    current_log->events_.push_back(event);
    throw std::bad_alloc();
  }
};

MEMORY_LOG::MEMORY_LOG() {
  // Checked before anything is changed: a constructor that throws gets no destructor call, so the
  // log already in place keeps working.
  if (current_log != nullptr) throw std::logic_error("one memory log at a time");
  mp_get_memory_functions(&previous_allocate_, &previous_reallocate_, &previous_free_);
  // Set before the hooks are installed, because they dereference it without a check.
  current_log = this;
  mp_set_memory_functions(&LOG_FUNCTIONS::allocate, &LOG_FUNCTIONS::reallocate, &LOG_FUNCTIONS::free);
}

MEMORY_LOG::~MEMORY_LOG() {
  // The hooks are removed first, so none can run once current_log is null.
  mp_set_memory_functions(previous_allocate_, previous_reallocate_, previous_free_);
  current_log = nullptr;
}

size_t MEMORY_LOG::count(KIND kind) const {
  size_t n = 0;
  for (const EVENT& event : events_) n += event.kind == kind ? 1 : 0;
  return n;
}

// Gives 0 for a block this log did not see allocated or has seen freed.
size_t MEMORY_LOG::block_size(const void* p) const {
  const auto found = sizes_.find(p);
  return found == sizes_.end() ? 0 : found->second;
}

// Goes through the functions installed at the time of the call, so an active MEMORY_LOG records
// it; n must be the block's allocated size.
void gmp_free(void* p, size_t n) {
  void (*free_function)(void*, size_t);
  mp_get_memory_functions(nullptr, nullptr, &free_function);
  free_function(p, n);
}

}  // namespace oracle
