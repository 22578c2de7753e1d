// BOX: a value of a value type held where a reference is expected (a tuple item, a field).
#pragma once

#include <concepts>

#include "runtime/any.h"
#include "runtime/casting.h"

namespace runtime {

// A value type whose boxes have a kind bit of their own (see casting.h) names it `box_kind_bit`.
template <class T>
concept BOXED_KIND = requires {
  { T::box_kind_bit } -> std::convertible_to<uint32_t>;
};

template <class T>
class BOX final : public ANY {
 public:
  BOX() { mark_kind(); }
  explicit BOX(T value) : value_(std::move(value)) { mark_kind(); }

  using KIND_FAMILY = BOX;
  static bool classof(const ANY* object)
    requires BOXED_KIND<T>
  {
    return (object->kind_bits() & T::box_kind_bit) != 0;
  }

  static TYPE_DESCRIPTION describe_type() { return TYPE_OF<T>::describe(); }
  // A boxed value has the type of its value.
  [[nodiscard]] TYPE_ID dynamic_type_id() const override { return type_id_of<T>(); }

  // Boxes of one value type are equal when their values are: by the type's `==`, which a
  // COMPARABLE type takes from its `is_equal`. A type without one compares by identity.
  [[nodiscard]] bool is_equal(const ANY& other) const override {
    if constexpr (std::equality_comparable<T>) {
      const auto* boxed = kind_cast<BOX>(&other);
      return boxed && value_ == boxed->value_;
    } else {
      return ANY::is_equal(other);
    }
  }

  [[nodiscard]] const T& item() const { return value_; }
  T& item() { return value_; }

 private:
  void mark_kind() {
    if constexpr (BOXED_KIND<T>) add_kind_bits(T::box_kind_bit);
  }

  T value_{};
};

template <class T>
Ref<BOX<T>> box(T value) {
  return adopt_ref(new BOX<T>(std::move(value)));
}

}  // namespace runtime
