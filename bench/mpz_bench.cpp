// Measures MPZ's operators, each making a fresh result as the calculator uses them, against GMP's
// own integer routines on the same operands, and prints ours / GMP for each case.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "arithmetic/mpz.h"
#include "gmp_reference.h"

namespace {

using arithmetic::MPZ;

// Operands of about `digits` decimal digits: 7^ea and 3^eb.
unsigned long exponent_a(int64_t digits) { return static_cast<unsigned long>(static_cast<double>(digits) / 0.84509804); }
unsigned long exponent_b(int64_t digits) { return static_cast<unsigned long>(static_cast<double>(digits) / 0.47712125); }

MPZ small(uint32_t n) { return MPZ().plus_natural(n); }

void ours_add_small(benchmark::State& state) {
  const MPZ a = small(123456789), b = small(987654321);
  for (auto _ : state) benchmark::DoNotOptimize(a.plus(b));
}
void gmp_add_small(benchmark::State& state) {
  const bench::GMP_VALUE a(123456789, 1), b(987654321, 1);
  for (auto _ : state) a.add(b);
}
void ours_multiply_small(benchmark::State& state) {
  const MPZ a = small(123456789), b = small(987654321);
  for (auto _ : state) benchmark::DoNotOptimize(a.product(b));
}
void gmp_multiply_small(benchmark::State& state) {
  const bench::GMP_VALUE a(123456789, 1), b(987654321, 1);
  for (auto _ : state) a.multiply(b);
}
void ours_multiply(benchmark::State& state) {
  const MPZ a = small(7).power(exponent_a(state.range(0))), b = small(3).power(exponent_b(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(a.product(b));
}
void gmp_multiply(benchmark::State& state) {
  const bench::GMP_VALUE a(7, exponent_a(state.range(0))), b(3, exponent_b(state.range(0)));
  for (auto _ : state) a.multiply(b);
}
void ours_quotient(benchmark::State& state) {
  const MPZ a = small(7).power(exponent_a(state.range(0))), b = small(3).power(exponent_b(state.range(0)));
  const MPZ dividend = a.product(b).plus_natural(12345);
  for (auto _ : state) benchmark::DoNotOptimize(dividend.quotient(a));
}
void gmp_quotient(benchmark::State& state) {
  const bench::GMP_VALUE a(7, exponent_a(state.range(0))), b(3, exponent_b(state.range(0)));
  const bench::GMP_VALUE dividend(a, b, 12345);
  for (auto _ : state) dividend.quotient(a);
}
void ours_power(benchmark::State& state) {
  const MPZ three = small(3);
  for (auto _ : state) benchmark::DoNotOptimize(three.power(2000000));
}
void gmp_power(benchmark::State& state) {
  const bench::GMP_VALUE three(3, 1);
  for (auto _ : state) three.power(2000000);
}
void ours_out(benchmark::State& state) {
  const MPZ a = small(7).power(exponent_a(1000000));
  for (auto _ : state) benchmark::DoNotOptimize(a.out());
}
void gmp_out(benchmark::State& state) {
  const bench::GMP_VALUE a(7, exponent_a(1000000));
  for (auto _ : state) benchmark::DoNotOptimize(a.decimal());
}

// Keeps each run's time by name so that the ratios can be printed after the runs.
class RATIO_REPORTER : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }
  void print_ratios() const {
    std::printf("\nours / GMP\n");
    for (const auto& [name, time] : times_) {
      if (name.rfind("ours_", 0) != 0) continue;
      const auto reference = times_.find("gmp_" + name.substr(5));
      if (reference != times_.end()) std::printf("  %-24s %6.2f\n", name.substr(5).c_str(), time / reference->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

BENCHMARK(ours_add_small);
BENCHMARK(gmp_add_small);
BENCHMARK(ours_multiply_small);
BENCHMARK(gmp_multiply_small);
BENCHMARK(ours_multiply)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(gmp_multiply)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_quotient)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(gmp_quotient)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_power)->Unit(benchmark::kMillisecond);
BENCHMARK(gmp_power)->Unit(benchmark::kMillisecond);
BENCHMARK(ours_out)->Unit(benchmark::kMillisecond);
BENCHMARK(gmp_out)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RATIO_REPORTER reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.print_ratios();
  benchmark::Shutdown();
  return 0;
}
