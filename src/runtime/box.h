// BOX: a value of a value type held where a reference is expected (a tuple item, a field).
#pragma once

#include "runtime/any.h"

namespace runtime {

template <class T>
class BOX final : public ANY {
 public:
  BOX() = default;
  explicit BOX(T value) : value_(std::move(value)) {}

  static TYPE_DESCRIPTION describe_type() { return TYPE_OF<T>::describe(); }
  // A boxed value has the type of its value.
  [[nodiscard]] TYPE_ID dynamic_type_id() const override { return type_id_of<T>(); }

  [[nodiscard]] const T& item() const { return value_; }
  T& item() { return value_; }

 private:
  T value_{};
};

template <class T>
Ref<BOX<T>> box(T value) {
  return adopt_ref(new BOX<T>(std::move(value)));
}

}  // namespace runtime
