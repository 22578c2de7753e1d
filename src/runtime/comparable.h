// COMPARABLE: derives the order operators of a value type from its `is_less` and `is_equal`.
#pragma once

namespace runtime {

template <class T>
class COMPARABLE {
 public:
  friend bool operator<(const T& a, const T& b) { return a.is_less(b); }
  friend bool operator>(const T& a, const T& b) { return b.is_less(a); }
  friend bool operator<=(const T& a, const T& b) { return !b.is_less(a); }
  friend bool operator>=(const T& a, const T& b) { return !a.is_less(b); }
  friend bool operator==(const T& a, const T& b) { return a.is_equal(b); }
};

}  // namespace runtime
