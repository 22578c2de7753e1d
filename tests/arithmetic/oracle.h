// The reference for the integer layer's tests: GMP's own integer routines on plain values, random
// operands of mixed shapes, and a log of what passes through GMP's memory functions.
// Nothing here names the integer layer, so oracle.cpp can include GMP's header (whose macros
// rename mpz_add and its kin) without touching the layer's routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace oracle {

// An integer as GMP keeps it: the signed limb count and the |size| limbs of the magnitude, least
// significant first. Values made here are normalised (top limb nonzero, zero is size 0).
struct VALUE {
  int32_t size = 0;
  std::vector<uint64_t> limbs;

  friend bool operator==(const VALUE&, const VALUE&) = default;
};

// GMP's reading of `text` with base 0 ("-0x1f", "0b101", "123").
[[nodiscard]] VALUE from_text(std::string_view text);
// 2^k.
[[nodiscard]] VALUE two_to(uint32_t k);
// A short description for failure messages: the hexadecimal text, elided in the middle when long,
// and the limb count.
[[nodiscard]] std::string describe(const VALUE& x);
[[nodiscard]] uint64_t bit_length(const VALUE& x);

// GMP's own results.
[[nodiscard]] VALUE add(const VALUE& u, const VALUE& v);
[[nodiscard]] VALUE sub(const VALUE& u, const VALUE& v);
[[nodiscard]] VALUE add_ui(const VALUE& u, uint32_t v);
[[nodiscard]] VALUE sub_ui(const VALUE& u, uint32_t v);
[[nodiscard]] VALUE mul(const VALUE& u, const VALUE& v);
[[nodiscard]] VALUE mul_ui(const VALUE& u, uint32_t v);
// d is not zero.
[[nodiscard]] VALUE tdiv_q(const VALUE& n, const VALUE& d);
// d is not zero; `remainder` receives GMP's returned remainder of |n| / d.
[[nodiscard]] VALUE tdiv_q_ui(const VALUE& n, uint32_t d, uint32_t& remainder);
[[nodiscard]] VALUE pow_ui(const VALUE& b, uint32_t e);
// mpz_get_str (NULL, base, x) as a string.
[[nodiscard]] std::string get_str(int32_t base, const VALUE& x);
// The same, empty when GMP gives the null pointer.
[[nodiscard]] std::optional<std::string> get_str_or_null(int32_t base, const VALUE& x);

[[nodiscard]] size_t sizeinbase(const VALUE& x, int32_t base);

// Operands from GMP's random generators, reproducible from the seed.
class RANDOM {
 public:
  explicit RANDOM(uint64_t seed);
  ~RANDOM();
  RANDOM(const RANDOM&) = delete;
  RANDOM& operator=(const RANDOM&) = delete;

  // 0 to n - 1; n >= 1.
  [[nodiscard]] uint32_t below(uint32_t n);
  // True once in `n` draws on average.
  [[nodiscard]] bool one_in(uint32_t n) { return below(n) == 0; }
  // A limb count from 0 to max_limbs: mostly up to 20, some up to 300, a few up to max_limbs.
  [[nodiscard]] int32_t limb_count(int32_t max_limbs);
  // A value of at most `limbs` limbs (exactly that many for most shapes), of a random shape:
  // uniform bits, long runs of ones and zeros (mpz_rrandomb), a power of two, all ones, runs with
  // low zero limbs and bits, a power of two plus or minus a little. Either sign when `signed_value`.
  [[nodiscard]] VALUE shaped(int32_t limbs, bool signed_value = true);
  // shaped (limb_count (max_limbs)).
  [[nodiscard]] VALUE value(int32_t max_limbs) { return shaped(limb_count(max_limbs)); }
  // A 32-bit operand: 0, 1, the largest, powers of two and their neighbours, runs, uniform.
  [[nodiscard]] uint32_t natural_32();

 private:
  void* state_;  // GMP's gmp_randstate_t
};

// Counting memory functions installed in GMP for the life of the object; the previous ones are put
// back at its end. Only one log exists at a time. The functions are the C library's malloc,
// realloc and free, as GMP's defaults are, so blocks may cross the log's life either way.
class MEMORY_LOG {
 public:
  enum class KIND { ALLOCATE, REALLOCATE, FREE };
  struct EVENT {
    KIND kind;
    const void* block;  // the block passed in (null for ALLOCATE), as an address only
    size_t old_size; // the size passed in (0 for ALLOCATE)
    size_t new_size; // the size asked for (0 for FREE)
    void* result;    // the block handed out (null for FREE)
  };

  MEMORY_LOG();
  ~MEMORY_LOG();
  MEMORY_LOG(const MEMORY_LOG&) = delete;
  MEMORY_LOG& operator=(const MEMORY_LOG&) = delete;

  [[nodiscard]] const std::vector<EVENT>& events() const { return events_; }
  [[nodiscard]] size_t count(KIND kind) const;
  // Forgets the events (the sizes of live blocks are kept).
  void clear() { events_.clear(); }
  // From now on every call is logged and refused by raising std::bad_alloc: nothing is allocated,
  // grown or freed, so a test can see a request that it does not want served. The calls that reach
  // the functions directly from the integer layer pass the exception on to the test.
  void refuse_all() { refusing_ = true; }
  // The size of the live block at `p` as the functions last handed it out, 0 when unknown.
  [[nodiscard]] size_t block_size(const void* p) const;

 private:
  friend struct LOG_FUNCTIONS;
  std::vector<EVENT> events_;
  std::unordered_map<const void*, size_t> sizes_;
  bool refusing_ = false;
  void* (*previous_allocate_)(size_t) = nullptr;
  void* (*previous_reallocate_)(void*, size_t, size_t) = nullptr;
  void (*previous_free_)(void*, size_t) = nullptr;
};

// Frees `p` of `n` bytes through GMP's free function in force.
void gmp_free(void* p, size_t n);

}  // namespace oracle
