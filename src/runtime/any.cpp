#include "runtime/any.h"

namespace runtime {

TYPE_ID ANY::dynamic_type_id() const { return type_id_of<ANY>(); }

const std::string& ANY::type_name() const { return TYPE_REGISTRY::instance().name(dynamic_type_id()); }

bool ANY::conforms_to(TYPE_ID type) const { return TYPE_REGISTRY::instance().conforms(dynamic_type_id(), type); }

void* ANY::operator new(std::size_t size) {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    raise_no_more_memory();
  }
}

void* ANY::operator new(std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }

void ANY::operator delete(void* object, std::size_t size) noexcept { ::operator delete(object, size); }

void ANY::operator delete(void* object, const std::nothrow_t& tag) noexcept { ::operator delete(object, tag); }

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

void refuse_copy(const ANY& target, const ANY& other) {
  raise(target.type_name() + ".copy: not possible from a " + other.type_name());
}

bool equal(const ANY* a, const ANY* b) {
  if (!a || !b) return a == b;
  return a->is_equal(*b);
}

}  // namespace runtime
