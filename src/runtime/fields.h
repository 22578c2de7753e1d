// Field access by index for classes that list their attributes. A class names its reflected
// attributes once, in order, with RUNTIME_FIELDS (SELF, &SELF::a_, &SELF::b_, ...): field i (from 1)
// is the i-th attribute of that list, and `field_count`, `field` and `set_field` of ANY follow it.
//
// How an attribute is seen as a FIELD_VALUE:
// - a basic attribute (bool, the integers of 8 to 64 bits, float, double) as its value;
// - a reference attribute (RefPtr<T>, T an object class) as a RefPtr<ANY> to the same object;
// - an attribute of any other value type V (REAL_96, std::string) as a RefPtr<ANY> to a new
//   BOX<V> holding a copy. A REAL_96 copy shares its 12-byte buffer with the attribute, so writing
//   into the boxed value's bytes changes the attribute in place.
// Writing takes the same forms back: a basic value of the attribute's own type, a reference to an
// object that conforms to T (or void), or a BOX<V> whose value is assigned to the attribute.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>

#include "runtime/any.h"
#include "runtime/box.h"

namespace runtime {

// Raises the exception for field i of `object` whose value is not of the type `expected`.
[[noreturn]] inline void raise_field_mismatch(const ANY& object, int32_t i, const std::string& expected) {
  raise(object.type_name() + ": field " + std::to_string(i) + " is not " + expected);
}

namespace detail {

template <class T, class VARIANT>
struct IS_ALTERNATIVE;
template <class T, class... A>
struct IS_ALTERNATIVE<T, std::variant<A...>> : std::bool_constant<(std::is_same_v<T, A> || ...)> {};

// An attribute held in a FIELD_VALUE as it is.
template <class T>
concept BASIC_FIELD = IS_ALTERNATIVE<T, FIELD_VALUE>::value && !std::is_same_v<T, RefPtr<ANY>>;

template <class T>
FIELD_VALUE read_field(const T& attribute) {
  if constexpr (BASIC_FIELD<T>) {
    return attribute;
  } else if constexpr (IS_REF<T>::value) {
    return RefPtr<ANY>(attribute);
  } else {
    static_assert(std::is_class_v<T>, "a reflected attribute is a basic value, a RefPtr or a value type");
    return RefPtr<ANY>(box(T(attribute)));
  }
}

template <class T>
void write_field(const ANY& object, int32_t i, T& attribute, const FIELD_VALUE& value) {
  if constexpr (BASIC_FIELD<T>) {
    const T* v = std::get_if<T>(&value);
    if (!v) raise_field_mismatch(object, i, type_name_of<T>());
    attribute = *v;
  } else if constexpr (IS_REF<T>::value) {
    using TARGET = typename IS_REF<T>::TARGET;
    static_assert(std::is_same_v<T, RefPtr<TARGET>>, "a reference attribute may be void: a RefPtr");
    static_assert(std::is_base_of_v<ANY, TARGET>, "a reference attribute refers to objects");
    const RefPtr<ANY>* v = std::get_if<RefPtr<ANY>>(&value);
    if (!v) raise_field_mismatch(object, i, type_name_of<TARGET>());
    if (!*v) {
      attribute = nullptr;
      return;
    }
    auto* target = kind_cast<TARGET>(v->ptr());
    if (!target) raise_field_mismatch(object, i, type_name_of<TARGET>());
    attribute = counted_ptr(target);
  } else {
    const RefPtr<ANY>* v = std::get_if<RefPtr<ANY>>(&value);
    const auto* boxed = v ? kind_cast<BOX<T>>(v->ptr()) : nullptr;
    if (!boxed) raise_field_mismatch(object, i, type_name_of<T>());
    attribute = boxed->item();
  }
}

}  // namespace detail

// The reflected attributes of SELF: member pointers, in field order.
template <class SELF, class... MEMBERS>
class FIELD_LIST {
 public:
  constexpr explicit FIELD_LIST(MEMBERS... members) : members_(members...) {}

  [[nodiscard]] static constexpr int32_t count() { return static_cast<int32_t>(sizeof...(MEMBERS)); }

  // Field i of `object`; the unmatched-value exception when there is no field i.
  [[nodiscard]] FIELD_VALUE get(const SELF& object, int32_t i) const {
    if (i < 1 || i > count()) raise_unmatched_value();
    FIELD_VALUE result;
    std::apply(
        [&](auto... m) {
          int32_t k = 0;
          ((++k == i ? void(result = detail::read_field(object.*m)) : void()), ...);
        },
        members_);
    return result;
  }

  // Field i of `object` := `value`. Raises when there is no field i (unmatched value) or when
  // `value` does not fit the attribute (an exception naming the field and its type).
  void set(SELF& object, int32_t i, const FIELD_VALUE& value) const {
    if (i < 1 || i > count()) raise_unmatched_value();
    std::apply(
        [&](auto... m) {
          int32_t k = 0;
          ((++k == i ? detail::write_field(object, i, object.*m, value) : void()), ...);
        },
        members_);
  }

 private:
  std::tuple<MEMBERS...> members_;
};

template <class SELF, class... MEMBERS>
constexpr FIELD_LIST<SELF, MEMBERS...> field_list(MEMBERS... members) {
  static_assert((std::is_member_object_pointer_v<MEMBERS> && ...), "fields are attributes");
  return FIELD_LIST<SELF, MEMBERS...>(members...);
}

}  // namespace runtime

// Defines field access by index of SELF from its reflected attributes, in order. Place it in the
// public part of the class body.
#define RUNTIME_FIELDS(SELF, ...)                                                                          \
  static constexpr auto reflected_fields() { return runtime::field_list<SELF>(__VA_ARGS__); }             \
  [[nodiscard]] int32_t field_count() const override { return reflected_fields().count(); }               \
  [[nodiscard]] runtime::FIELD_VALUE field(int32_t i) const override { return reflected_fields().get(*this, i); } \
  void set_field(int32_t i, const runtime::FIELD_VALUE& value) override { reflected_fields().set(*this, i, value); }
