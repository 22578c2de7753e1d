// Type ids and names of the system's types, their parents and actual parameters, conformance,
// and raw objects made from a type id without running a creation procedure.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/item_code.h"

namespace runtime {

class ANY;

using TYPE_ID = int32_t;
inline constexpr TYPE_ID NO_TYPE = -1;

struct TYPE_DESCRIPTION {
  std::string class_name;                  // "KV_CLASS_POINTER"
  std::vector<TYPE_ID> actual_parameters;  // for a parameterised type
  std::vector<TYPE_ID> parents;
  ANY* (*make_raw)() = nullptr;            // null for abstract and basic types
  ITEM_CODE item_code = ITEM_CODE::REFERENCE;
};

class TYPE_REGISTRY {
 public:
  static TYPE_REGISTRY& instance();

  // Registers a type; its name is the class name, then for a parameterised type a blank and the
  // actual parameters in brackets: "KV_CLASS_POINTER [PD_TMP_REENTRANT_T]".
  TYPE_ID add(TYPE_DESCRIPTION description);

  // The type of that name, or NO_TYPE. Tuple types ("TUPLE [A, B]") are made on demand.
  TYPE_ID id_of_name(std::string_view name);
  // How often `id_of_name` has been asked (tests observe caching through it).
  [[nodiscard]] uint64_t name_lookups() const { return name_lookups_; }

  // Whether `id` is the id of a registered type.
  [[nodiscard]] bool knows(TYPE_ID id) const { return id >= 0 && static_cast<size_t>(id) < entries_.size(); }
  [[nodiscard]] const std::string& name(TYPE_ID id) const;
  [[nodiscard]] const TYPE_DESCRIPTION& description(TYPE_ID id) const;
  [[nodiscard]] const std::vector<TYPE_ID>& actual_parameters(TYPE_ID id) const;

  // `type` conforms to `target`: it is `target`, a descendant of it, a tuple type with at least
  // its items each conforming, or a parameterised type of the same class whose parameters conform.
  [[nodiscard]] bool conforms(TYPE_ID type, TYPE_ID target) const;
  // `type` conforms to the class `class_name` with any actual parameters (as to KV_ARRAY [ANY]).
  [[nodiscard]] bool conforms_to_class(TYPE_ID type, std::string_view class_name) const;
  // The actual parameter of `type` as a descendant of the one-parameter class `class_name`
  // (INTEGER_32 for KV_INTEGER_32_ARRAY and "KV_ARRAY"); NO_TYPE when it is none.
  [[nodiscard]] TYPE_ID parameter_as(TYPE_ID type, std::string_view class_name) const;

  // A new object of that type whose fields are zero and whose creation procedure has not run;
  // null when the type has no objects of its own (abstract or basic types, NO_TYPE).
  [[nodiscard]] ANY* new_raw(TYPE_ID id) const;

  // The tuple type with these item types.
  TYPE_ID tuple_type(const std::vector<TYPE_ID>& item_types);

 private:
  struct ENTRY {
    std::string name;
    TYPE_DESCRIPTION description;
  };
  TYPE_REGISTRY() = default;
  TYPE_ID tuple_type_of_name(std::string_view name);
  // Registers ANY and the basic types, so that their names are known before their first use.
  void register_basic_types();

  std::deque<ENTRY> entries_;  // names and descriptions stay put as types are added
  std::unordered_map<std::string, TYPE_ID> by_name_;
  uint64_t name_lookups_ = 0;
  bool basic_types_registered_ = false;
};

// The description of T: basic types are specialised below, classes describe themselves.
template <class T>
struct TYPE_OF {
  static TYPE_DESCRIPTION describe() { return T::describe_type(); }
};

template <class T>
TYPE_ID type_id_of();

namespace detail {
// T, registered while the program starts: every type that the program names is known by its name
// before any code runs, so that a lookup by name does not depend on what ran before it.
template <class T>
inline const TYPE_ID registered_at_start = type_id_of<T>();

// Registers T; naming `registered_at_start` here makes the program register T at its start too.
template <class T>
TYPE_ID register_type() {
  (void)&registered_at_start<T>;
  return TYPE_REGISTRY::instance().add(TYPE_OF<T>::describe());
}
}  // namespace detail

// The type id of T, registered on first use or at the start, whichever comes first.
template <class T>
TYPE_ID type_id_of() {
  static const TYPE_ID id = detail::register_type<T>();
  return id;
}

template <class T>
const std::string& type_name_of() {
  return TYPE_REGISTRY::instance().name(type_id_of<T>());
}


}  // namespace runtime
