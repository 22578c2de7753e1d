// KV_POINTER_POINTER [G]: a pointer to native addresses, each of which points to elements of type G
// (a C pointer to pointers). Element i is a new pointer object, of the class that the element-type
// lookup gives for a pointer to G, on the address stored in element i. KV_POINTER_POINTER [G] is a
// KV_POINTER [KV_POINTER [G]]; it owns nothing and must not outlive the memory it points into.
#pragma once

#include <type_traits>

#include "memory/element_class.h"
#include "memory/kv_array.h"
#include "memory/kv_class_pointer.h"
#include "memory/kv_settled_creations.h"
#include "memory/kv_typed_pointer.h"
#include "memory/kv_void_pointer.h"

namespace memory {

// Pointer and array elements are handed out as new objects.
template <class X>
struct ELEMENT_VALUE<KV_POINTER<X>> {
  using type = Ref<KV_POINTER<X>>;
};
template <class X>
struct ELEMENT_VALUE<KV_ARRAY<X>> {
  using type = Ref<KV_ARRAY<X>>;
};

namespace detail {
// The class of the elements of a pointer to pointers to `pointee_type`: the shared element-type
// table's entry, filled on a miss by the element-type lookup. Raises the lookup's exception when
// the lookup has no class for the type.
TYPE_ID pointer_element_type_id(TYPE_ID pointee_type);
}  // namespace detail

// Element size, element access and `plus` of native addresses of elements of G, given to BASE
// (KV_POINTER [KV_POINTER [G]] or KV_ARRAY [KV_POINTER [G]]). `plus` gives a pointer, also on an
// array.
template <class BASE, class G>
class KV_POINTER_POINTER_ACCESS : public BASE {
 public:
  using ELEMENT = Ref<KV_POINTER<G>>;

  // Every creation settles the element class first.
  void make_from_pointer(void* p) override {
    init_element_type();
    BASE::make_from_pointer(p);
  }

  [[nodiscard]] int32_t element_size() const final { return sizeof(void*); }
  [[nodiscard]] TYPE_ID element_type_id() const { return element_type_id_; }

  // A new pointer object of class `element_type_id` on the address stored in element i; a stored
  // null address gives a null pointer object.
  [[nodiscard]] ELEMENT i_th(int32_t i) const final {
    ELEMENT element = runtime::new_raw_object<KV_POINTER<G>>(element_type_id_);
    element->make_from_pointer(PLAIN_ELEMENT_BITS<void*>::load(address_of(i)));
    return element;
  }
  // Stores v's address as element i.
  void set_i_th(const ELEMENT& v, int32_t i) final { PLAIN_ELEMENT_BITS<void*>::store(address_of(i), v->c_pointer()); }
  [[nodiscard]] ELEMENT item() const { return i_th(0); }
  void set_item(const ELEMENT& v) { set_i_th(v, 0); }
  [[nodiscard]] int32_t count() const { return this->byte_count_ / static_cast<int32_t>(sizeof(void*)); }

  // A new pointer `n` addresses further on; an extent that was not given stays so.
  [[nodiscard]] KV_POINTER_POINTER<G> plus(int32_t n) const {
    return pointer_further<KV_POINTER_POINTER<G>>(*this, n, this->element_size());
  }

  // Registers the class that the lookup names for a pointer to G, so that the lookup by name
  // finds it.
  static void register_element_class() {
    using CLASS = typename POINTER_CLASS_OF<G>::type;
    if constexpr (!std::is_void_v<CLASS>) runtime::type_id_of<CLASS>();
  }

 protected:
  void init_element_type() {
    register_element_class();
    element_type_id_ = detail::pointer_element_type_id(runtime::type_id_of<G>());
  }

  TYPE_ID element_type_id_ = 0;

 private:
  [[nodiscard]] void* address_of(int32_t i) const {
    return static_cast<char*>(this->c_pointer_) + static_cast<ptrdiff_t>(i) * static_cast<ptrdiff_t>(sizeof(void*));
  }
};

template <class G>
class KV_POINTER_POINTER final : public KV_SETTLED_CREATIONS<KV_POINTER_POINTER_ACCESS<KV_POINTER<KV_POINTER<G>>, G>> {
 public:
  static TYPE_DESCRIPTION describe_type() {
    KV_POINTER_POINTER::register_element_class();
    return runtime::describe_class<KV_POINTER_POINTER>(
        "KV_POINTER_POINTER", {runtime::type_id_of<KV_POINTER<KV_POINTER<G>>>()}, {runtime::type_id_of<G>()});
  }
  RUNTIME_TYPE(KV_POINTER_POINTER)
};

}  // namespace memory
