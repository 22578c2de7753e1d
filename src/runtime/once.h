// Values made once, per class (a static ONCE) or per object (a ONCE member).
#pragma once

#include <exception>
#include <optional>
#include <utility>

namespace runtime {

// The first `get` makes the value; every later one returns it. A first making that raised
// raises the same exception again at every later use.
template <class T>
class ONCE {
 public:
  template <class MAKE>
  const T& get(MAKE&& make) {
    if (failure_) std::rethrow_exception(failure_);
    if (!value_) {
      try {
        value_.emplace(std::forward<MAKE>(make)());
      } catch (...) {
        failure_ = std::current_exception();
        throw;
      }
    }
    return *value_;
  }
  [[nodiscard]] bool is_made() const { return value_.has_value() || failure_ != nullptr; }

 private:
  std::optional<T> value_;
  std::exception_ptr failure_;
};

}  // namespace runtime
