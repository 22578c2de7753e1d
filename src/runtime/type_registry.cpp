/*
 * Gives each type an integer id under its full name and answers questions about types through
 * those ids. C++ types arrive through `type_id_of` and tuples through `tuple_type`, and both end
 * in `add`, which keeps one id per name. Lookups by name can build tuple types as they parse,
 * while the conformance queries only read, climbing from a type to its parents.
 */
#include "runtime/type_registry.h"

#include "runtime/any.h"

namespace runtime {

TYPE_REGISTRY& TYPE_REGISTRY::instance() {
  static TYPE_REGISTRY registry;
  return registry;
}

TYPE_ID TYPE_REGISTRY::add(TYPE_DESCRIPTION description) {
  std::string name = description.class_name;
  if (!description.actual_parameters.empty()) {
    name += " [";
    for (size_t i = 0; i < description.actual_parameters.size(); ++i) {
      if (i > 0) name += ", ";
      // Actual parameters must be registered before the type that uses them: `at` throws for an id
      // with no entry. Their full names are used, so nested parameters appear in brackets too, as
      // in "A [B [C]]".
      name += entries_.at(description.actual_parameters[i]).name;
    }
    name += "]";
  }
  // For a name already known the first description stays and the new one is dropped.
  if (auto found = by_name_.find(name); found != by_name_.end()) return found->second;
  // The id is the index of the entry about to be appended, so entries must never be removed or
  // reordered.
  const auto id = static_cast<TYPE_ID>(entries_.size());
  by_name_.emplace(name, id);
  entries_.push_back({std::move(name), std::move(description)});
  return id;
}

void TYPE_REGISTRY::register_basic_types() {
  if (basic_types_registered_) return;
  basic_types_registered_ = true;
  // Each call is made for its side effect of registering the type; the id is not needed here.
  type_id_of<ANY>();
  type_id_of<bool>();
  type_id_of<char>();
  type_id_of<char32_t>();
  type_id_of<double>();
  type_id_of<float>();
  type_id_of<void*>();
  type_id_of<int8_t>();
  type_id_of<int16_t>();
  type_id_of<int32_t>();
  type_id_of<int64_t>();
  type_id_of<uint8_t>();
  type_id_of<uint16_t>();
  type_id_of<uint32_t>();
  type_id_of<uint64_t>();
  type_id_of<std::string>();
}

TYPE_ID TYPE_REGISTRY::id_of_name(std::string_view name) {
  // Item names inside a tuple name come back through here and count as well: a first lookup of
  // "TUPLE [A, B]" with plain A and B adds 3.
  ++name_lookups_;
  register_basic_types();
  if (auto found = by_name_.find(std::string(name)); found != by_name_.end()) return found->second;
  if (name.starts_with("TUPLE [") || name == "TUPLE") return tuple_type_of_name(name);
  return NO_TYPE;
}

const std::string& TYPE_REGISTRY::name(TYPE_ID id) const { return entries_.at(id).name; }

const TYPE_DESCRIPTION& TYPE_REGISTRY::description(TYPE_ID id) const { return entries_.at(id).description; }

const std::vector<TYPE_ID>& TYPE_REGISTRY::actual_parameters(TYPE_ID id) const {
  return entries_.at(id).description.actual_parameters;
}

bool TYPE_REGISTRY::conforms(TYPE_ID type, TYPE_ID target) const {
  if (type == NO_TYPE || target == NO_TYPE) return false;
  if (type == target) return true;
  const TYPE_DESCRIPTION& t = description(type);
  const TYPE_DESCRIPTION& u = description(target);
  if (u.class_name == "ANY" && u.actual_parameters.empty()) return true;
  if (t.class_name == u.class_name) {
    const bool tuple = t.class_name == "TUPLE";
    // A longer tuple conforms to a shorter one, so "TUPLE [A, B, C]" is accepted where "TUPLE [A,
    // B]" is wanted; other classes need equally many parameters.
    if (tuple ? t.actual_parameters.size() >= u.actual_parameters.size()
              : t.actual_parameters.size() == u.actual_parameters.size()) {
      bool all = true;
      for (size_t i = 0; i < u.actual_parameters.size() && all; ++i)
        all = conforms(t.actual_parameters[i], u.actual_parameters[i]);
      if (all) return true;
    }
  }
  // Reached also when the class matched but its parameters did not, as a parent may still conform.
  for (TYPE_ID parent : t.parents)
    if (conforms(parent, target)) return true;
  return false;
}

bool TYPE_REGISTRY::conforms_to_class(TYPE_ID type, std::string_view class_name) const {
  if (type == NO_TYPE) return false;
  const TYPE_DESCRIPTION& t = description(type);
  if (t.class_name == class_name) return true;
  for (TYPE_ID parent : t.parents)
    if (conforms_to_class(parent, class_name)) return true;
  return false;
}

TYPE_ID TYPE_REGISTRY::parameter_as(TYPE_ID type, std::string_view class_name) const {
  if (type == NO_TYPE) return NO_TYPE;
  const TYPE_DESCRIPTION& t = description(type);
  if (t.class_name == class_name && t.actual_parameters.size() == 1) return t.actual_parameters[0];
  // Parents are searched depth first in their declared order, and the first match wins.
  for (TYPE_ID parent : t.parents) {
    const TYPE_ID x = parameter_as(parent, class_name);
    if (x != NO_TYPE) return x;
  }
  return NO_TYPE;
}

ANY* TYPE_REGISTRY::new_raw(TYPE_ID id) const {
  // Checked by hand because `entries_[id]` does not check; NO_TYPE is negative and ends here as
  // null.
  if (id < 0 || static_cast<size_t>(id) >= entries_.size()) return nullptr;
  auto make = entries_[id].description.make_raw;
  return make ? make() : nullptr;
}

TYPE_ID TYPE_REGISTRY::tuple_type(const std::vector<TYPE_ID>& item_types) {
  return add({"TUPLE", item_types, {type_id_of<ANY>()}, nullptr, ITEM_CODE::REFERENCE});
}

// Splits "TUPLE [A, B [C, D]]" into its item names at the commas outside brackets.
TYPE_ID TYPE_REGISTRY::tuple_type_of_name(std::string_view name) {
  std::vector<TYPE_ID> items;
  if (name != "TUPLE") {
    if (!name.ends_with("]")) return NO_TYPE;
    // Drops the 7 characters of "TUPLE [" and the closing bracket: "TUPLE [A, B]" has 12
    // characters and leaves the 4 of "A, B".
    std::string_view inside = name.substr(7, name.size() - 8);
    int depth = 0;
    size_t start = 0;
    // Runs one step past the last character so that the final item, which no comma follows, is
    // taken too.
    for (size_t i = 0; i <= inside.size(); ++i) {
      if (i < inside.size() && inside[i] == '[') ++depth;
      if (i < inside.size() && inside[i] == ']') --depth;
      if (i == inside.size() || (inside[i] == ',' && depth == 0)) {
        std::string_view item = inside.substr(start, i - start);
        while (item.starts_with(' ')) item.remove_prefix(1);
        while (item.ends_with(' ')) item.remove_suffix(1);
        // Recursion resolves items that are tuples themselves. One unknown item makes the whole
        // name unknown, though tuple types already made for earlier items stay registered.
        TYPE_ID id = id_of_name(item);
        if (id == NO_TYPE) return NO_TYPE;
        items.push_back(id);
        start = i + 1;
      }
    }
  }
  return tuple_type(items);
}

}  // namespace runtime
