// TUPLE: a tuple of typed values. Items are numbered from 1; a basic item lives in storage of its
// own whose address stays put for the life of the tuple, so native calls can read it in place.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "runtime/any.h"
#include "runtime/box.h"

namespace runtime {

// The declared type of an item or operand of C++ type V: a reference's target type, ANY for a
// void reference, POINTER for an address, else V's own type.
template <class V>
TYPE_ID declared_type() {
  if constexpr (IS_REF<V>::value) {
    return type_id_of<typename IS_REF<V>::TARGET>();
  } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
    return type_id_of<ANY>();
  } else if constexpr (std::is_pointer_v<V>) {
    return type_id_of<void*>();
  } else {
    return type_id_of<V>();
  }
}

class TUPLE final : public ANY {
 public:
  // A tuple of the tuple type `type` with default items: zero values and void references.
  static Ref<TUPLE> make(TYPE_ID type);

  // A tuple whose item types are those of the arguments: basic values as they are, references
  // with their target's type, values of other types boxed.
  template <class... ITEMS>
  static Ref<TUPLE> of(ITEMS&&... items) {
    return adopt_ref(new TUPLE(WITH_ITEMS{}, std::forward<ITEMS>(items)...));
  }
  // The same tuple as a value, for a call that only borrows it.
  template <class... ITEMS>
  static TUPLE local(ITEMS&&... items) {
    return TUPLE(WITH_ITEMS{}, std::forward<ITEMS>(items)...);
  }

  TUPLE(const TUPLE&) = delete;
  TUPLE& operator=(const TUPLE&) = delete;

  static TYPE_DESCRIPTION describe_type() { return {"TUPLE", {}, {type_id_of<ANY>()}, nullptr, ITEM_CODE::REFERENCE}; }
  [[nodiscard]] TYPE_ID dynamic_type_id() const override { return type_; }

  [[nodiscard]] int32_t count() const { return count_; }
  [[nodiscard]] ITEM_CODE item_code(int32_t i) const { return item_at(i).code; }
  [[nodiscard]] TYPE_ID item_type(int32_t i) const { return item_at(i).type; }
  [[nodiscard]] bool is_reference_item(int32_t i) const { return item_code(i) == ITEM_CODE::REFERENCE; }
  // The storage of a basic item.
  [[nodiscard]] void* item_address(int32_t i) { return item_at(i).bytes; }
  [[nodiscard]] const void* item_address(int32_t i) const { return item_at(i).bytes; }
  [[nodiscard]] const RefPtr<ANY>& reference_item(int32_t i) const { return item_at(i).reference; }

  template <class T>
    requires std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_same_v<T, char32_t>
  [[nodiscard]] T value(int32_t i) const {
    T v;
    std::memcpy(&v, item_address(i), sizeof(T));
    return v;
  }

  template <class T>
  void put(T&& value, int32_t i) {
    using V = std::decay_t<T>;
    if constexpr (std::is_arithmetic_v<V> || std::is_pointer_v<V> || std::is_same_v<V, char32_t>) {
      std::memcpy(item_address(i), &value, sizeof(V));
    } else if constexpr (IS_REF<V>::value) {
      put_reference(RefPtr<ANY>(value), i);
    } else if constexpr (std::is_same_v<V, std::nullptr_t>) {
      put_reference(nullptr, i);
    } else {
      put_reference(box(V(std::forward<T>(value))), i);
    }
  }
  void put_reference(RefPtr<ANY> reference, int32_t i) { item_at(i).reference = std::move(reference); }
  // Item i of this tuple := item j of `other`, of the same kind.
  void put_item_of(const TUPLE& other, int32_t j, int32_t i);

  [[nodiscard]] bool is_equal(const ANY& other) const override;

 private:
  struct ITEM {
    ITEM_CODE code = ITEM_CODE::REFERENCE;
    TYPE_ID type = NO_TYPE;
    alignas(8) unsigned char bytes[8] = {};
    RefPtr<ANY> reference;
  };
  struct WITH_ITEMS {};
  // A tuple type with the type and the kind of each item.
  struct LAYOUT {
    explicit LAYOUT(std::vector<TYPE_ID> item_types);
    TYPE_ID type;
    std::vector<TYPE_ID> item_types;
    std::vector<ITEM_CODE> item_codes;
  };
  explicit TUPLE(const LAYOUT& layout);
  template <class... ITEMS>
  explicit TUPLE(WITH_ITEMS, ITEMS&&... items) : TUPLE(layout_of<std::decay_t<ITEMS>...>()) {
    int32_t i = 0;
    (put(std::forward<ITEMS>(items), ++i), ...);
  }

  // The layout of a tuple of items of these C++ types, made once.
  template <class... V>
  static const LAYOUT& layout_of() {
    static const LAYOUT layout({declared_type<V>()...});
    return layout;
  }

  ITEM& item_at(int32_t i) { return const_cast<ITEM&>(static_cast<const TUPLE&>(*this).item_at(i)); }
  [[nodiscard]] const ITEM& item_at(int32_t i) const {
    if (i < 1 || i > count_) raise_unmatched_value();
    return items_[i - 1];
  }


  TYPE_ID type_;
  // Item storage never moves: small tuples keep their items inline, larger ones in one block.
  static constexpr int32_t inline_capacity = 4;
  ITEM inline_items_[inline_capacity];
  std::unique_ptr<ITEM[]> heap_items_;
  ITEM* items_ = inline_items_;
  int32_t count_ = 0;
};

}  // namespace runtime
