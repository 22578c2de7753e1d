// ROUTINE: a callable object. Its target and bound operands are fixed when it is made; it is
// called with a tuple of its open operands.
#pragma once

#include <functional>
#include <utility>

#include "runtime/tuple.h"

namespace runtime {

class ROUTINE : public ANY {
 public:
  static TYPE_DESCRIPTION describe_type() { return {"ROUTINE", {}, {type_id_of<ANY>()}, nullptr, ITEM_CODE::REFERENCE}; }
  // PROCEDURE [ANY, TUPLE [...]] or FUNCTION [ANY, TUPLE [...], RESULT].
  [[nodiscard]] TYPE_ID dynamic_type_id() const override { return type_; }

  // The tuple type of the open operands.
  [[nodiscard]] TYPE_ID open_operands_type() const { return TYPE_REGISTRY::instance().actual_parameters(type_)[1]; }
  [[nodiscard]] bool is_function() const { return TYPE_REGISTRY::instance().actual_parameters(type_).size() == 3; }
  // The declared result type of a function; NO_TYPE for a procedure.
  [[nodiscard]] TYPE_ID result_type() const {
    return is_function() ? TYPE_REGISTRY::instance().actual_parameters(type_)[2] : NO_TYPE;
  }

  // Calls the routine; a function gives its result, a procedure a void reference.
  virtual RefPtr<ANY> call(const TUPLE& operands) = 0;

 protected:
  explicit ROUTINE(TYPE_ID type) : type_(type) {}

 private:
  TYPE_ID type_;
};

namespace detail {

template <class T>
T operand(const TUPLE& operands, int32_t i) {
  if constexpr (IS_REF<T>::value) {
    using TARGET = typename IS_REF<T>::TARGET;
    // The operand tuple holds the object: the operand is one more counted reference to it.
    auto* target = kind_cast<TARGET>(operands.reference_item(i).ptr());
    if constexpr (std::is_same_v<T, Ref<TARGET>>) {
      if (!target) raise_void_target();
      return counted_ref(*target);
    } else {
      return counted_ptr(target);
    }
  } else {
    return operands.value<T>(i);
  }
}

template <class RESULT, class... OPEN>
class AGENT final : public ROUTINE {
 public:
  using BODY = std::function<RESULT(OPEN...)>;
  explicit AGENT(BODY body) : ROUTINE(agent_type()), body_(std::move(body)) {}

  RefPtr<ANY> call(const TUPLE& operands) override {
    return invoke(operands, std::index_sequence_for<OPEN...>{});
  }

 private:
  static TYPE_ID agent_type() {
    auto& registry = TYPE_REGISTRY::instance();
    TYPE_ID open = registry.tuple_type({declared_type<OPEN>()...});
    if constexpr (std::is_void_v<RESULT>) {
      return registry.add({"PROCEDURE", {type_id_of<ANY>(), open}, {type_id_of<ROUTINE>()}, nullptr, ITEM_CODE::REFERENCE});
    } else {
      return registry.add({"FUNCTION", {type_id_of<ANY>(), open, declared_type<RESULT>()}, {type_id_of<ROUTINE>()},
                           nullptr, ITEM_CODE::REFERENCE});
    }
  }
  template <size_t... I>
  RefPtr<ANY> invoke(const TUPLE& operands, std::index_sequence<I...>) {
    if constexpr (std::is_void_v<RESULT>) {
      body_(operand<OPEN>(operands, static_cast<int32_t>(I) + 1)...);
      return nullptr;
    } else {
      return RefPtr<ANY>(body_(operand<OPEN>(operands, static_cast<int32_t>(I) + 1)...));
    }
  }
  BODY body_;
};

}  // namespace detail

// A procedure whose open operands are OPEN...; target and bound operands live in `body`.
template <class... OPEN, class F>
Ref<ROUTINE> procedure(F body) {
  return adopt_ref<ROUTINE>(new detail::AGENT<void, OPEN...>(std::move(body)));
}

// A function with result RESULT (a reference type) and open operands OPEN....
template <class RESULT, class... OPEN, class F>
Ref<ROUTINE> function(F body) {
  return adopt_ref<ROUTINE>(new detail::AGENT<RESULT, OPEN...>(std::move(body)));
}

}  // namespace runtime
