/*
 * Gives the root class its defaults: type questions go to the registry by dynamic type id, while
 * copying and field access raise until a subclass redefines them. Duplication pairs a raw object
 * from the registry with that virtual copy.
 */
#include "runtime/any.h"

namespace runtime {

TYPE_ID ANY::dynamic_type_id() const { return type_id_of<ANY>(); }

const std::string& ANY::type_name() const { return TYPE_REGISTRY::instance().name(dynamic_type_id()); }

bool ANY::conforms_to(TYPE_ID type) const { return TYPE_REGISTRY::instance().conforms(dynamic_type_id(), type); }

void ANY::copy(const ANY&) { raise(type_name() + ": objects of this type cannot be duplicated"); }

FIELD_VALUE ANY::field(int32_t) const { raise_unmatched_value(); }

void ANY::set_field(int32_t, const FIELD_VALUE&) { raise_unmatched_value(); }

Ref<ANY> duplicate(const ANY& source) {
  ANY* raw = TYPE_REGISTRY::instance().new_raw(source.dynamic_type_id());
  if (!raw) raise(source.type_name() + ": objects of this type cannot be duplicated");
  // Owned before the copy, so a copy that raises still releases the new object.
  Ref<ANY> twin = adopt_ref(raw);
  twin->copy(source);
  return twin;
}

bool equal(const ANY* a, const ANY* b) {
  if (!a || !b) return a == b;
  return a->is_equal(*b);
}

}  // namespace runtime
