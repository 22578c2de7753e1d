// KV_CLASS_POINTER [G]: a pointer to native records laid out as the record class G (a C pointer to
// a struct or union). Element i is a new G object that views record i in place; the pointer and
// the element objects own nothing and must not outlive the memory they view.
#pragma once

#include <cstring>

#include "memory/element_class.h"
#include "memory/kv_array.h"
#include "memory/kv_class.h"
#include "memory/kv_settled_creations.h"

namespace memory {

namespace detail {
// The structure size of the record class `record_type`: the shared size table's entry, filled on a
// miss from a raw object of that class. Raises void target when the class is not a record.
int32_t record_element_size(TYPE_ID record_type);
}  // namespace detail

// Element size, element access and `plus` of the records of G, given to BASE (KV_POINTER [G] or
// KV_ARRAY [G]). `plus` gives a pointer, also on an array. Element access is final, so calls through
// a container's own type are direct calls.
template <class BASE, class G>
class KV_CLASS_POINTER_ACCESS : public BASE {
  static_assert(RECORD_ELEMENT<G>, "the elements of a record container are records");
  // Records are handed out by value: a G object that views the record.
  static_assert(std::same_as<typename ELEMENT_VALUE<G>::type, G>);

 public:
  // Every creation settles the element class and size first.
  void make_from_pointer(void* p) override {
    init_element_type();
    BASE::make_from_pointer(p);
  }

  [[nodiscard]] int32_t element_size() const final { return element_size_; }
  [[nodiscard]] TYPE_ID element_type_id() const { return element_type_id_; }

  // A new G viewing record i in place.
  [[nodiscard]] G i_th(int32_t i) const final {
    G record;
    record.make_from_pointer(address_of(i));
    return record;
  }
  // Copies `element_size` bytes of v's record into record i; v keeps its own record.
  void set_i_th(const G& v, int32_t i) final {
    std::memcpy(address_of(i), v.c_pointer(), static_cast<size_t>(element_size_));
  }
  [[nodiscard]] G item() const { return i_th(0); }
  void set_item(const G& v) { set_i_th(v, 0); }
  [[nodiscard]] int32_t count() const { return this->byte_count_ / this->element_size_for("count", element_size_); }

  // A new pointer `n` records further on; an extent that was not given stays so.
  [[nodiscard]] KV_CLASS_POINTER<G> plus(int32_t n) const {
    return pointer_further<KV_CLASS_POINTER<G>>(*this, n, element_size_);
  }

 protected:
  void init_element_type() {
    element_type_id_ = runtime::type_id_of<G>();
    element_size_ = detail::record_element_size(element_type_id_);
  }

  TYPE_ID element_type_id_ = 0;
  int32_t element_size_ = 0;

 private:
  [[nodiscard]] void* address_of(int32_t i) const {
    return static_cast<char*>(this->c_pointer_) + static_cast<ptrdiff_t>(i) * element_size_;
  }
};

template <class G>
class KV_CLASS_POINTER final : public KV_SETTLED_CREATIONS<KV_CLASS_POINTER_ACCESS<KV_POINTER<G>, G>> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_CLASS_POINTER>("KV_CLASS_POINTER", {runtime::type_id_of<KV_POINTER<G>>()},
                                                     {runtime::type_id_of<G>()});
  }
  RUNTIME_TYPE(KV_CLASS_POINTER)
};

}  // namespace memory
