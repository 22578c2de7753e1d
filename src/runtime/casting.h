// Fast type tests for the families of objects that mark themselves with a kind bit (allotted in
// kind_bits.h): a family's base class T declares itself with RUNTIME_KIND, which gives it
// `static bool classof(const ANY*)`, and sets its bit in its constructors. The tests below take
// only family bases: the classes under a base inherit its `classof`, which tells the family and
// not the class. As in LLVM: `isa` tests, `cast` asserts the kind, `dyn_cast` gives null for
// another kind, and `cast_or_raise_void_target` raises the void-target exception for a void object
// or another kind. A class without a kind (and a mixin that is no ANY) is reached by
// `dynamic_cast`; `kind_cast` picks one of the two for generic code.
#pragma once

#include <cassert>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "runtime/exceptions.h"
#include "runtime/kind_bits.h"

namespace runtime {

class ANY;

// Whether T is the base of a family with a kind bit.
template <class T>
concept HAS_KIND = std::is_same_v<typename T::KIND_FAMILY, T> && requires(const ANY* object) {
  { T::classof(object) } -> std::convertible_to<bool>;
};

template <class T>
  requires HAS_KIND<T>
[[nodiscard]] bool isa(const ANY* object) {
  return object && T::classof(object);
}

// The object, which must be a T.
template <class T>
[[nodiscard]] T& cast(ANY& object) {
  assert(isa<T>(&object));
  return static_cast<T&>(object);
}
template <class T>
[[nodiscard]] const T& cast(const ANY& object) {
  assert(isa<T>(&object));
  return static_cast<const T&>(object);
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

// The object as a T; the void-target exception when it is void or not a T.
template <class T>
[[nodiscard]] T& cast_or_raise_void_target(ANY* object) {
  if (!isa<T>(object)) raise_void_target();
  return static_cast<T&>(*object);
}
template <class T>
[[nodiscard]] const T& cast_or_raise_void_target(const ANY* object) {
  if (!isa<T>(object)) raise_void_target();
  return static_cast<const T&>(*object);
}

// The object as a T, or null: by the kind bit when T has one, else by `dynamic_cast`.
template <class T>
[[nodiscard]] T* kind_cast(ANY* object) {
  if constexpr (HAS_KIND<T>) {
    return dyn_cast<T>(object);
  } else {
    return dynamic_cast<T*>(object);
  }
}
template <class T>
[[nodiscard]] const T* kind_cast(const ANY* object) {
  if constexpr (HAS_KIND<T>) {
    return dyn_cast<T>(object);
  } else {
    return dynamic_cast<const T*>(object);
  }
}

}  // namespace runtime

// Declares SELF the base of a family of objects marked with kind bit BIT.
#define RUNTIME_KIND(SELF, BIT)              \
  static constexpr uint32_t kind_bit = (BIT); \
  using KIND_FAMILY = SELF;                   \
  static bool classof(const runtime::ANY* object) { return (object->kind_bits() & kind_bit) != 0; }
