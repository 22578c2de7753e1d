// The C++ class of a pointer to, and of an array of, an element type G: the classes that the
// element-type lookup (KV_UTILITIES::effective_type_id) names for G, when the lookup finds one.
// The containers use these traits to register the classes that their lookup asks for by name;
// `void` means that the lookup has no class for G.
#pragma once

#include <concepts>
#include <cstdint>

#include "memory/kv_class.h"

namespace memory {

template <class T>
class KV_TYPED_POINTER;
template <class T>
class KV_TYPED_ARRAY;
class KV_VOID_POINTER;
template <class G>
class KV_ARRAY;
template <class G>
class KV_POINTER_POINTER;
template <class G>
class KV_POINTER_ARRAY;
template <class G>
class KV_CLASS_POINTER;
template <class G>
class KV_CLASS_ARRAY;
class REAL_96;
class KV_ROUTINE;
class KV_VA_LIST;
class KV_REAL_96_POINTER;
class KV_REAL_96_ARRAY;
class KV_ROUTINE_POINTER;
class KV_ROUTINE_ARRAY;
class KV_VA_LIST_POINTER;
class KV_VA_LIST_ARRAY;
template <class X>
class KV_ARRAY_POINTER;
template <class X>
class KV_ARRAY_ARRAY;

// The plain element types that have a row in the lookup (BOOLEAN has none).
template <class T>
concept LOOKUP_PLAIN_ELEMENT =
    std::same_as<T, int8_t> || std::same_as<T, int16_t> || std::same_as<T, int32_t> ||
    std::same_as<T, int64_t> || std::same_as<T, uint8_t> || std::same_as<T, uint16_t> ||
    std::same_as<T, uint32_t> || std::same_as<T, uint64_t> || std::same_as<T, float> ||
    std::same_as<T, double>;

template <class T>
concept RECORD_ELEMENT = std::derived_from<T, KV_CLASS>;

template <class G>
struct POINTER_CLASS_OF {
  using type = void;
};
template <LOOKUP_PLAIN_ELEMENT T>
struct POINTER_CLASS_OF<T> {
  using type = KV_TYPED_POINTER<T>;
};
template <>
struct POINTER_CLASS_OF<ANY> {
  using type = KV_VOID_POINTER;
};
template <RECORD_ELEMENT G>
struct POINTER_CLASS_OF<G> {
  using type = KV_CLASS_POINTER<G>;
};
template <class X>
struct POINTER_CLASS_OF<KV_POINTER<X>> {
  using type = KV_POINTER_POINTER<X>;
};
template <class X>
struct POINTER_CLASS_OF<KV_ARRAY<X>> {
  using type = KV_ARRAY_POINTER<X>;
};
template <>
struct POINTER_CLASS_OF<REAL_96> {
  using type = KV_REAL_96_POINTER;
};
template <>
struct POINTER_CLASS_OF<KV_ROUTINE> {
  using type = KV_ROUTINE_POINTER;
};
template <>
struct POINTER_CLASS_OF<KV_VA_LIST> {
  using type = KV_VA_LIST_POINTER;
};

template <class G>
struct ARRAY_CLASS_OF {
  using type = void;
};
template <LOOKUP_PLAIN_ELEMENT T>
struct ARRAY_CLASS_OF<T> {
  using type = KV_TYPED_ARRAY<T>;
};
template <RECORD_ELEMENT G>
struct ARRAY_CLASS_OF<G> {
  using type = KV_CLASS_ARRAY<G>;
};
template <class X>
struct ARRAY_CLASS_OF<KV_POINTER<X>> {
  using type = KV_POINTER_ARRAY<X>;
};
// An array of arrays of X is the multi-dimensional array whose rows are arrays of X.
template <class X>
struct ARRAY_CLASS_OF<KV_ARRAY<X>> {
  using type = KV_ARRAY_ARRAY<X>;
};
template <>
struct ARRAY_CLASS_OF<REAL_96> {
  using type = KV_REAL_96_ARRAY;
};
template <>
struct ARRAY_CLASS_OF<KV_ROUTINE> {
  using type = KV_ROUTINE_ARRAY;
};
template <>
struct ARRAY_CLASS_OF<KV_VA_LIST> {
  using type = KV_VA_LIST_ARRAY;
};

}  // namespace memory
