// Fast type tests for the families of objects that mark themselves with a kind bit: a family's
// base class T has `static bool classof(const ANY*)`.
#pragma once

#include "runtime/any.h"

namespace runtime {

template <class T>
[[nodiscard]] bool isa(const ANY* object) {
  return object && T::classof(object);
}

// The object as a T, or null when it is void or not a T.
template <class T>
[[nodiscard]] T* dyn_cast(ANY* object) {
  return isa<T>(object) ? static_cast<T*>(object) : nullptr;
}
template <class T>
[[nodiscard]] const T* dyn_cast(const ANY* object) {
  return isa<T>(object) ? static_cast<const T*>(object) : nullptr;
}

}  // namespace runtime
