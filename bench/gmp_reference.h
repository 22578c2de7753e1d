// GMP's own integer routines on the benchmark's operands, kept apart from the integer layer
// because GMP's header renames names that the integer layer uses.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace bench {

class GMP_VALUE {
 public:
  // base^e.
  GMP_VALUE(unsigned long base, unsigned long e);
  // a × b + k.
  GMP_VALUE(const GMP_VALUE& a, const GMP_VALUE& b, unsigned long k);
  ~GMP_VALUE();
  GMP_VALUE(const GMP_VALUE&) = delete;
  GMP_VALUE& operator=(const GMP_VALUE&) = delete;

  // A fresh result each time, as the calculator makes them: init, the operation, clear.
  void add(const GMP_VALUE& other) const;
  void multiply(const GMP_VALUE& other) const;
  void quotient(const GMP_VALUE& other) const;
  void power(unsigned long e) const;
  [[nodiscard]] std::string decimal() const;
  [[nodiscard]] size_t limbs() const;

 private:
  struct STATE;
  std::unique_ptr<STATE> state_;
};

}  // namespace bench
