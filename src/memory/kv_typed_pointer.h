// The typed pointers whose elements are plain values (KV_BOOLEAN_POINTER ... KV_REAL_64_POINTER)
// and the arrays of those element types (KV_BOOLEAN_ARRAY ... KV_REAL_64_ARRAY).
// Element access is one inline load or store at `c_pointer` + i × sizeof (T).
#pragma once

#include "memory/kv_array.h"
#include "memory/plain_element.h"

namespace memory {

template <class T>
class KV_TYPED_POINTER;

// Element size, element access and `plus` of the plain element type T, given to BASE
// (KV_POINTER [T] or KV_ARRAY [T]). `plus` gives a pointer, also on an array.
template <class BASE, class T>
class KV_PLAIN_ACCESS : public BASE {
 public:
  [[nodiscard]] int32_t element_size() const final { return sizeof(T); }
  [[nodiscard]] T i_th(int32_t i) const final { return PLAIN_ELEMENT<T>::load(address_of(i)); }
  void set_i_th(const T& v, int32_t i) final { PLAIN_ELEMENT<T>::store(address_of(i), v); }
  [[nodiscard]] T item() const final { return i_th(0); }
  void set_item(const T& v) final { set_i_th(v, 0); }
  [[nodiscard]] int32_t count() const { return this->byte_count_ / static_cast<int32_t>(sizeof(T)); }

  // A new pointer `n` elements further on; an extent that was not given stays so.
  [[nodiscard]] KV_TYPED_POINTER<T> plus(int32_t n) const {
    return pointer_further<KV_TYPED_POINTER<T>>(*this, n, static_cast<int32_t>(sizeof(T)));
  }

 private:
  [[nodiscard]] void* address_of(int32_t i) const {
    return static_cast<char*>(this->c_pointer_) + static_cast<ptrdiff_t>(i) * static_cast<ptrdiff_t>(sizeof(T));
  }
};

template <class T>
class KV_TYPED_POINTER final : public KV_PLAIN_ACCESS<KV_POINTER<T>, T> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_TYPED_POINTER>(PLAIN_ELEMENT<T>::pointer_class,
                                                     {runtime::type_id_of<KV_POINTER<T>>()});
  }
  RUNTIME_TYPE(KV_TYPED_POINTER)

  using KV_POINTER_ANY::is_equal;
  // Same address, without a dynamic type test.
  [[nodiscard]] bool is_equal(const KV_POINTER_ANY& other) const { return this->c_pointer_ == other.c_pointer(); }
  void make_from_pointer_and_count(void* p, int32_t n) override {
    this->byte_count_ = this->byte_count_of("make_from_pointer_and_count", n, sizeof(T));
    this->c_pointer_ = p;
  }
};

template <class T>
class KV_TYPED_ARRAY final : public KV_PLAIN_ACCESS<KV_ARRAY<T>, T> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_TYPED_ARRAY>(
        PLAIN_ELEMENT<T>::array_class, {runtime::type_id_of<KV_ARRAY<T>>(), runtime::type_id_of<KV_TYPED_POINTER<T>>()});
  }
  RUNTIME_TYPE(KV_TYPED_ARRAY)
};

using KV_BOOLEAN_POINTER = KV_TYPED_POINTER<bool>;
using KV_INTEGER_8_POINTER = KV_TYPED_POINTER<int8_t>;
using KV_INTEGER_16_POINTER = KV_TYPED_POINTER<int16_t>;
using KV_INTEGER_32_POINTER = KV_TYPED_POINTER<int32_t>;
using KV_INTEGER_64_POINTER = KV_TYPED_POINTER<int64_t>;
using KV_NATURAL_8_POINTER = KV_TYPED_POINTER<uint8_t>;
using KV_NATURAL_16_POINTER = KV_TYPED_POINTER<uint16_t>;
using KV_NATURAL_32_POINTER = KV_TYPED_POINTER<uint32_t>;
using KV_NATURAL_64_POINTER = KV_TYPED_POINTER<uint64_t>;
using KV_REAL_32_POINTER = KV_TYPED_POINTER<float>;
using KV_REAL_64_POINTER = KV_TYPED_POINTER<double>;

using KV_BOOLEAN_ARRAY = KV_TYPED_ARRAY<bool>;
using KV_INTEGER_8_ARRAY = KV_TYPED_ARRAY<int8_t>;
using KV_INTEGER_16_ARRAY = KV_TYPED_ARRAY<int16_t>;
using KV_INTEGER_32_ARRAY = KV_TYPED_ARRAY<int32_t>;
using KV_INTEGER_64_ARRAY = KV_TYPED_ARRAY<int64_t>;
using KV_NATURAL_8_ARRAY = KV_TYPED_ARRAY<uint8_t>;
using KV_NATURAL_16_ARRAY = KV_TYPED_ARRAY<uint16_t>;
using KV_NATURAL_32_ARRAY = KV_TYPED_ARRAY<uint32_t>;
using KV_NATURAL_64_ARRAY = KV_TYPED_ARRAY<uint64_t>;
using KV_REAL_32_ARRAY = KV_TYPED_ARRAY<float>;
using KV_REAL_64_ARRAY = KV_TYPED_ARRAY<double>;

}  // namespace memory
