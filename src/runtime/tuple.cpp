#include "runtime/tuple.h"

namespace runtime {

TUPLE::TUPLE(TYPE_ID type) : type_(type) {
  const auto& item_types = TYPE_REGISTRY::instance().actual_parameters(type);
  items_.resize(item_types.size());
  for (size_t i = 0; i < item_types.size(); ++i) {
    items_[i].type = item_types[i];
    items_[i].code = TYPE_REGISTRY::instance().description(item_types[i]).item_code;
  }
}

Ref<TUPLE> TUPLE::make(TYPE_ID type) { return adopt_ref(new TUPLE(type)); }

void TUPLE::put_item_of(const TUPLE& other, int32_t j, int32_t i) {
  ITEM& target = items_.at(i - 1);
  const ITEM& source = other.items_.at(j - 1);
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
    if (a.code == ITEM_CODE::REFERENCE ? !equal(a.reference.ptr(), b.reference.ptr())
                                       : std::memcmp(a.bytes, b.bytes, sizeof a.bytes) != 0)
      return false;
  }
  return true;
}

}  // namespace runtime
