/*
 * Builds tuples from a layout, and copies and compares their items. A LAYOUT looks up the kind of
 * each item type in the type registry, and the constructor stamps type and kind on the items.
 * Later puts change only an item's value, so its kind stays as constructed.
 */
#include "runtime/tuple.h"

namespace runtime {

TUPLE::LAYOUT::LAYOUT(std::vector<TYPE_ID> types)
    : type(TYPE_REGISTRY::instance().tuple_type(types)), item_types(std::move(types)) {
  for (TYPE_ID item_type : item_types) item_codes.push_back(TYPE_REGISTRY::instance().description(item_type).item_code);
}

TUPLE::TUPLE(const LAYOUT& layout) : type_(layout.type), count_(static_cast<int32_t>(layout.item_types.size())) {
  if (count_ > inline_capacity) {
    heap_items_ = std::make_unique<ITEM[]>(layout.item_types.size());
    items_ = heap_items_.get();
  }
  for (size_t i = 0; i < layout.item_types.size(); ++i) {
    items_[i].type = layout.item_types[i];
    items_[i].code = layout.item_codes[i];
  }
}

Ref<TUPLE> TUPLE::make(TYPE_ID type) {
  return adopt_ref(new TUPLE(LAYOUT(TYPE_REGISTRY::instance().actual_parameters(type))));
}

void TUPLE::put_item_of(const TUPLE& other, int32_t j, int32_t i) {
  ITEM& target = item_at(i);
  const ITEM& source = other.item_at(j);
  // Bytes and reference are both copied whatever the kind, but the target keeps its own code and
  // type, so the two kinds must already agree.
  std::memcpy(target.bytes, source.bytes, sizeof target.bytes);
  target.reference = source.reference;
}

bool TUPLE::is_equal(const ANY& other) const {
  const auto* tuple = dynamic_cast<const TUPLE*>(&other);
  if (!tuple || tuple->count() != count()) return false;
  for (int32_t i = 1; i <= count(); ++i) {
    const ITEM& a = items_[i - 1];
    const ITEM& b = tuple->items_[i - 1];
    if (a.code != b.code) return false;
    // Comparing all 8 bytes works for shorter values too, since `put` leaves the zeroed rest
    // untouched.
    if (a.code == ITEM_CODE::REFERENCE ? !equal(a.reference.ptr(), b.reference.ptr())
                                       : std::memcmp(a.bytes, b.bytes, sizeof a.bytes) != 0)
      return false;
  }
  return true;
}

}  // namespace runtime
