// Measures MPZ's operators, each making a fresh result as the calculator uses them, against GMP's
// own integer routines on the same operands. Each repetition times a batch of ours and a batch of
// GMP's back to back, the side that goes first alternating, so that a slow spell of the machine
// falls on both sides of a ratio. For each case the table gives the median time per operation of
// each side and the median of the per-repetition ratios ours / GMP.
// Usage: mpz_bench [TEXT]: only the cases whose name contains TEXT.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "arithmetic/limb.h"
#include "arithmetic/mpz.h"
#include "gmp_reference.h"

namespace {

using arithmetic::MPZ;

// Repetitions per case: even, so that each side goes first equally often.
constexpr int REPETITIONS = 20;
// A batch runs the operation often enough that the slower side takes at least this long.
constexpr double BATCH_NANOSECONDS = 5e6;

// Runs the operation n times and returns the nanoseconds taken.
using BATCH = std::function<double(int64_t n)>;

template <class OPERATION>
BATCH batch_of(OPERATION operation) {
  return [operation](int64_t n) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < n; ++i) operation();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  };
}

struct SIDES {
  BATCH ours;
  BATCH gmp;
};

// A case makes its operands only when it runs, so that the large ones do not all live at once.
struct CASE {
  std::string name;
  std::function<SIDES()> make;
};

// One value on both sides: base^e.
struct OPERAND {
  MPZ ours;
  std::shared_ptr<const bench::GMP_VALUE> gmp;
};

OPERAND power_of(uint32_t base, uint32_t e) {
  return {MPZ().plus_natural(base).power(e), std::make_shared<const bench::GMP_VALUE>(base, e)};
}

// Exponents for operands of about `digits` decimal digits: 7^exponent_a and 3^exponent_b.
uint32_t exponent_a(int64_t digits) { return static_cast<uint32_t>(static_cast<double>(digits) / 0.84509804); }
uint32_t exponent_b(int64_t digits) { return static_cast<uint32_t>(static_cast<double>(digits) / 0.47712125); }

// A power of `base` of exactly `limbs` limbs, its top limb nearly full.
OPERAND of_limbs(uint32_t base, int limbs) {
  const double bits = static_cast<double>(arithmetic::LIMB_BITS) * limbs - 1;
  OPERAND operand = power_of(base, static_cast<uint32_t>(bits / std::log2(base)));
  if (operand.gmp->limbs() != static_cast<size_t>(limbs)) {
    std::fprintf(stderr, "%u^k has %zu limbs, not %d\n", base, operand.gmp->limbs(), limbs);
    std::exit(1);
  }
  return operand;
}

SIDES add(const OPERAND& a, const OPERAND& b) {
  return {batch_of([x = a.ours, y = b.ours] { benchmark::DoNotOptimize(x.plus(y)); }),
          batch_of([x = a.gmp, y = b.gmp] { x->add(*y); })};
}
SIDES multiply(const OPERAND& a, const OPERAND& b) {
  return {batch_of([x = a.ours, y = b.ours] { benchmark::DoNotOptimize(x.product(y)); }),
          batch_of([x = a.gmp, y = b.gmp] { x->multiply(*y); })};
}
SIDES quotient(const OPERAND& n, const OPERAND& d) {
  return {batch_of([x = n.ours, y = d.ours] { benchmark::DoNotOptimize(x.quotient(y)); }),
          batch_of([x = n.gmp, y = d.gmp] { x->quotient(*y); })};
}

std::vector<CASE> cases() {
  std::vector<CASE> all = {
      {"add small", [] { return add(power_of(123456789, 1), power_of(987654321, 1)); }},
      {"multiply small", [] { return multiply(power_of(123456789, 1), power_of(987654321, 1)); }},
  };
  for (const int limbs : {1, 10, 100, 1000}) {
    const std::string size = std::to_string(limbs) + (limbs == 1 ? " limb" : " limbs");
    all.push_back({"add " + size, [=] { return add(of_limbs(7, limbs), of_limbs(3, limbs)); }});
    all.push_back({"multiply " + size, [=] { return multiply(of_limbs(7, limbs), of_limbs(3, limbs)); }});
    all.push_back({"quotient " + std::to_string(2 * limbs) + " / " + size,
                   [=] { return quotient(of_limbs(7, 2 * limbs), of_limbs(3, limbs)); }});
    all.push_back({"quotient " + std::to_string(limbs) + " / 1 limb",
                   [=] { return quotient(of_limbs(7, limbs), of_limbs(3, 1)); }});
  }
  for (const int64_t digits : {100000, 1000000}) {
    all.push_back({"multiply " + std::to_string(digits) + " digits", [=] {
                     return multiply(power_of(7, exponent_a(digits)), power_of(3, exponent_b(digits)));
                   }});
  }
  for (const int64_t digits : {100000, 1000000}) {
    all.push_back({"quotient " + std::to_string(digits) + " digits", [=] {
                     const OPERAND a = power_of(7, exponent_a(digits)), b = power_of(3, exponent_b(digits));
                     const OPERAND dividend = {a.ours.product(b.ours).plus_natural(12345),
                                               std::make_shared<const bench::GMP_VALUE>(*a.gmp, *b.gmp, 12345)};
                     return quotient(dividend, a);
                   }});
  }
  all.push_back({"power 3^2000000", [] {
                   const OPERAND three = power_of(3, 1);
                   return SIDES{batch_of([x = three.ours] { benchmark::DoNotOptimize(x.power(2000000)); }),
                                batch_of([x = three.gmp] { x->power(2000000); })};
                 }});
  all.push_back({"out 1000000 digits", [] {
                   const OPERAND a = power_of(7, exponent_a(1000000));
                   return SIDES{batch_of([x = a.ours] { benchmark::DoNotOptimize(x.out()); }),
                                batch_of([x = a.gmp] { benchmark::DoNotOptimize(x->decimal()); })};
                 }});
  return all;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct RESULT {
  double ours_ns;
  double gmp_ns;
  double ratio;
};

// The batch size at which the slower side takes BATCH_NANOSECONDS; finding it warms both sides up.
int64_t batch_size(const SIDES& sides) {
  int64_t n = 1;
  while (std::max(sides.ours(n), sides.gmp(n)) < BATCH_NANOSECONDS) n *= 2;
  return n;
}

RESULT measure(const SIDES& sides) {
  const int64_t n = batch_size(sides);
  std::vector<double> ours, gmp, ratios;
  for (int repetition = 0; repetition < REPETITIONS; ++repetition) {
    double ours_time = 0, gmp_time = 0;
    if (repetition % 2 == 0) {
      ours_time = sides.ours(n);
      gmp_time = sides.gmp(n);
    } else {
      gmp_time = sides.gmp(n);
      ours_time = sides.ours(n);
    }
    ours.push_back(ours_time / static_cast<double>(n));
    gmp.push_back(gmp_time / static_cast<double>(n));
    ratios.push_back(ours_time / gmp_time);
  }
  return {median(ours), median(gmp), median(ratios)};
}

}  // namespace

int main(int argc, char** argv) {
  const std::string filter = argc > 1 ? argv[1] : "";
  std::printf("%d repetitions per case; each times a batch of ours and one of GMP's, in turn first\n\n",
              REPETITIONS);
  std::printf("%-26s %16s %16s %14s\n", "case", "ours ns/op", "GMP ns/op", "median ratio");
  for (const CASE& c : cases()) {
    if (c.name.find(filter) == std::string::npos) continue;
    const RESULT result = measure(c.make());
    std::printf("%-26s %16.1f %16.1f %14.2f\n", c.name.c_str(), result.ours_ns, result.gmp_ns, result.ratio);
    std::fflush(stdout);
  }
  return 0;
}
