#include "memory/kv_utilities.h"

#include <array>
#include <memory>
#include <type_traits>
#include <vector>

#include "memory/kv_real_96_pointer.h"
#include "memory/kv_routine_pointer.h"
#include "memory/kv_va_list_pointer.h"
#include "memory/kv_void_pointer.h"
#include "runtime/creation.h"
#include "runtime/once.h"

namespace memory {

namespace {

using runtime::NO_TYPE;
using runtime::TYPE_REGISTRY;
using runtime::type_id_of;

// An exact-type row of the lookup: the element type, its pointer class and its array class
// (NO_TYPE when there is none).
struct ROW {
  TYPE_ID element;
  TYPE_ID pointer_class;
  TYPE_ID array_class;
};

template <class ELEMENT, class POINTER, class ARRAY>
ROW row() {
  TYPE_ID array_class = NO_TYPE;
  if constexpr (!std::is_void_v<ARRAY>) array_class = type_id_of<ARRAY>();
  return {type_id_of<ELEMENT>(), type_id_of<POINTER>(), array_class};
}

// The rows, tested in this order. Making them registers the classes that they name.
const std::vector<ROW>& exact_rows() {
  static runtime::ONCE<std::vector<ROW>> rows;
  return rows.get([] {
    return std::vector<ROW>{
        row<ANY, KV_VOID_POINTER, void>(),
        row<int8_t, KV_INTEGER_8_POINTER, KV_INTEGER_8_ARRAY>(),
        row<int16_t, KV_INTEGER_16_POINTER, KV_INTEGER_16_ARRAY>(),
        row<int32_t, KV_INTEGER_32_POINTER, KV_INTEGER_32_ARRAY>(),
        row<int64_t, KV_INTEGER_64_POINTER, KV_INTEGER_64_ARRAY>(),
        row<uint8_t, KV_NATURAL_8_POINTER, KV_NATURAL_8_ARRAY>(),
        row<uint16_t, KV_NATURAL_16_POINTER, KV_NATURAL_16_ARRAY>(),
        row<uint32_t, KV_NATURAL_32_POINTER, KV_NATURAL_32_ARRAY>(),
        row<uint64_t, KV_NATURAL_64_POINTER, KV_NATURAL_64_ARRAY>(),
        row<float, KV_REAL_32_POINTER, KV_REAL_32_ARRAY>(),
        row<double, KV_REAL_64_POINTER, KV_REAL_64_ARRAY>(),
        row<REAL_96, KV_REAL_96_POINTER, KV_REAL_96_ARRAY>(),
        row<KV_ROUTINE, KV_ROUTINE_POINTER, KV_ROUTINE_ARRAY>(),
        row<KV_VA_LIST, KV_VA_LIST_POINTER, KV_VA_LIST_ARRAY>(),
    };
  });
}

// The element type of `t` as a `class_name` [X]: X of its first ancestor of that class (`t`
// itself for KV_POINTER [X] and KV_ARRAY [X]), so that heirs without parameters of their own and
// containers whose parameter is not their element type are looked up by their element type.
TYPE_ID element_type_as(TYPE_ID t, std::string_view class_name) {
  const TYPE_DESCRIPTION& d = TYPE_REGISTRY::instance().description(t);
  if (d.class_name == class_name) return d.actual_parameters.empty() ? NO_TYPE : d.actual_parameters.front();
  for (TYPE_ID parent : d.parents) {
    const TYPE_ID element = element_type_as(parent, class_name);
    if (element != NO_TYPE) return element;
  }
  return NO_TYPE;
}

[[noreturn]] void refuse(TYPE_ID t) { runtime::raise("effective_type_id: " + TYPE_REGISTRY::instance().name(t)); }

// "PREFIX [" + name of `element` + "]".
std::string class_name_over(const char* prefix, TYPE_ID element, TYPE_ID t) {
  if (element == NO_TYPE) refuse(t);
  return std::string(prefix) + " [" + TYPE_REGISTRY::instance().name(element) + "]";
}

}  // namespace

TYPE_ID KV_UTILITIES::effective_type_id(bool is_pointer, TYPE_ID t) {
  TYPE_REGISTRY& registry = TYPE_REGISTRY::instance();
  if (!registry.knows(t)) runtime::raise("KV_UTILITIES.effective_type_id: no type has the id " + std::to_string(t));
  for (const ROW& r : exact_rows()) {
    if (r.element != t) continue;
    const TYPE_ID result = is_pointer ? r.pointer_class : r.array_class;
    if (result != NO_TYPE) return result;
  }
  std::string name;
  // Every array is also a pointer: the array test comes first.
  if (registry.conforms_to_class(t, "KV_ARRAY")) {
    name = class_name_over(is_pointer ? "KV_ARRAY_POINTER" : "KV_ARRAY_ARRAY", element_type_as(t, "KV_ARRAY"), t);
  } else if (registry.conforms_to_class(t, "KV_POINTER")) {
    name = class_name_over(is_pointer ? "KV_POINTER_POINTER" : "KV_POINTER_ARRAY", element_type_as(t, "KV_POINTER"), t);
  } else if (registry.conforms_to_class(t, "KV_CLASS")) {
    name = class_name_over(is_pointer ? "KV_CLASS_POINTER" : "KV_CLASS_ARRAY", t, t);
  } else {
    refuse(t);
  }
  return registry.id_of_name(name);
}

namespace {

KV_UTILITIES::STRING_LITERALS& literal_table() {
  static runtime::ONCE<std::unique_ptr<KV_UTILITIES::STRING_LITERALS>> table;
  return *table.get([] {
    auto literals = std::make_unique<KV_UTILITIES::STRING_LITERALS>();
    literals->reserve(16);
    return literals;
  });
}

}  // namespace

const KV_UTILITIES::STRING_LITERALS& KV_UTILITIES::string_literals() { return literal_table(); }

Ref<KV_INTEGER_8_ARRAY> KV_UTILITIES::string_literal(const std::string& s) {
  STRING_LITERALS& table = literal_table();
  if (auto found = table.find(s); found != table.end()) return found->second;
  const auto count = static_cast<int32_t>(s.size());
  // count + 1 zero bytes: the last one stays 0 as the terminator.
  auto array = runtime::create<KV_INTEGER_8_ARRAY>(&KV_INTEGER_8_ARRAY::make, std::array{count + 1});
  if (array->is_null()) runtime::raise_no_more_memory();
  for (int32_t i = 0; i < count; ++i) array->set_i_th(static_cast<int8_t>(s[static_cast<size_t>(i)]), i);
  table.emplace(s, array);
  return array;
}

std::string KV_UTILITIES::string_from_c(const KV_POINTER_ANY& p) {
  if (p.is_null()) runtime::raise_void_target();
  return std::string(static_cast<const char*>(p.c_pointer()));
}

}  // namespace memory
