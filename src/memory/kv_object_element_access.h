// Element access shared by the pointer and array classes whose elements are read as objects of
// the memory model (REAL_96 values, KV_ROUTINE and KV_VA_LIST objects). Every element read makes a
// new object; element writes allocate nothing.
#pragma once

#include "memory/kv_array.h"

namespace memory {

// How an element of type G is laid out, read and written: specialised by the header of each
// pointer class. A specialisation gives `size` (bytes per element), `POINTER` (the pointer class
// that `plus` gives), `load (address)` (a new element object) and `store (address, v)`.
template <class G>
struct OBJECT_ELEMENT;

// Element size, element access and `plus` of the element type G, given to BASE (KV_POINTER [G] or
// KV_ARRAY [G]). `plus` gives a pointer, also on an array. Neither the index nor a null address
// is checked.
template <class BASE, class G>
class KV_OBJECT_ACCESS : public BASE {
 public:
  using ELEMENT = typename BASE::ELEMENT;
  using POINTER = typename OBJECT_ELEMENT<G>::POINTER;

  [[nodiscard]] int32_t element_size() const final { return OBJECT_ELEMENT<G>::size; }
  // A new object made from element i.
  [[nodiscard]] ELEMENT i_th(int32_t i) const final { return OBJECT_ELEMENT<G>::load(address_of(i)); }
  void set_i_th(const ELEMENT& v, int32_t i) final { OBJECT_ELEMENT<G>::store(address_of(i), v); }
  [[nodiscard]] ELEMENT item() const { return i_th(0); }
  void set_item(const ELEMENT& v) { set_i_th(v, 0); }
  [[nodiscard]] int32_t count() const { return this->byte_count_ / OBJECT_ELEMENT<G>::size; }

  // A new pointer `n` elements further on; an extent that was not given stays so.
  [[nodiscard]] POINTER plus(int32_t n) const {
    return pointer_further<POINTER>(*this, n, this->element_size());
  }

 private:
  [[nodiscard]] void* address_of(int32_t i) const {
    return static_cast<char*>(this->c_pointer_) +
           static_cast<ptrdiff_t>(i) * static_cast<ptrdiff_t>(OBJECT_ELEMENT<G>::size);
  }
};

}  // namespace memory
