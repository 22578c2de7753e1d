#include "memory/record_classification.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "memory/kv_array.h"
#include "memory/kv_structure.h"
#include "memory/real_96.h"
#include "runtime/casting.h"

namespace memory {

namespace {

using runtime::TYPE_ID;
using runtime::TYPE_REGISTRY;
using CLASSES = std::array<EIGHTBYTE_CLASS, register_eightbytes>;

// The class of the data of two things that share an eightbyte: equal classes stay, NONE gives
// way, then MEMORY wins, then INTEGER; a long double's half with anything else is MEMORY, and
// SSE with SSE stays SSE.
EIGHTBYTE_CLASS merged(EIGHTBYTE_CLASS a, EIGHTBYTE_CLASS b) {
  using enum EIGHTBYTE_CLASS;
  if (a == b || b == NONE) return a;
  if (a == NONE) return b;
  if (a == MEMORY || b == MEMORY) return MEMORY;
  if (a == INTEGER || b == INTEGER) return INTEGER;
  if (a == X87 || a == X87UP || b == X87 || b == X87UP) return MEMORY;
  return SSE;
}

void merge_into(CLASSES& classes, const CLASSES& part) {
  for (size_t i = 0; i < classes.size(); ++i) classes[i] = merged(classes[i], part[i]);
}

// `value_class` in the eightbytes of the bytes from `at` to `end` of the record passed.
CLASSES classes_of(size_t at, size_t end, EIGHTBYTE_CLASS value_class) {
  CLASSES classes{};
  for (size_t i = at / eightbyte; i < classes.size() && i * eightbyte < end; ++i) classes[i] = value_class;
  return classes;
}

// The classes of the `bytes` of an array at `at` in the record passed, whose first element of
// `element_size` bytes has the classes `element`: the convention classes every element as the first.
CLASSES repeated(const CLASSES& element, size_t at, size_t element_size, size_t bytes) {
  const size_t first = at / eightbyte;
  const auto eightbytes_of = [&](size_t n) { return (at % eightbyte + n + eightbyte - 1) / eightbyte; };
  const size_t period = eightbytes_of(element_size);
  CLASSES classes{};
  for (size_t i = first; i < classes.size() && i - first < eightbytes_of(bytes); ++i)
    classes[i] = element[first + (i - first) % period];
  return classes;
}

// A plain value: its bytes, which are also its alignment, and its class. No bytes: no plain value.
struct SCALAR {
  size_t size = 0;
  EIGHTBYTE_CLASS value_class = EIGHTBYTE_CLASS::NONE;
};

// The plain values by member kind and by the type id of an array's elements.
struct PLAIN_VALUE {
  MEMBER_KIND kind;
  TYPE_ID type;
  SCALAR scalar;
};

const std::vector<PLAIN_VALUE>& plain_values() {
  using enum EIGHTBYTE_CLASS;
  using runtime::type_id_of;
  static const std::vector<PLAIN_VALUE> values = {
      {MEMBER_KIND::BOOLEAN, type_id_of<bool>(), {1, INTEGER}},
      {MEMBER_KIND::INTEGER_8, type_id_of<int8_t>(), {1, INTEGER}},
      {MEMBER_KIND::INTEGER_16, type_id_of<int16_t>(), {2, INTEGER}},
      {MEMBER_KIND::INTEGER_32, type_id_of<int32_t>(), {4, INTEGER}},
      {MEMBER_KIND::INTEGER_64, type_id_of<int64_t>(), {8, INTEGER}},
      {MEMBER_KIND::NATURAL_8, type_id_of<uint8_t>(), {1, INTEGER}},
      {MEMBER_KIND::NATURAL_16, type_id_of<uint16_t>(), {2, INTEGER}},
      {MEMBER_KIND::NATURAL_32, type_id_of<uint32_t>(), {4, INTEGER}},
      {MEMBER_KIND::NATURAL_64, type_id_of<uint64_t>(), {8, INTEGER}},
      {MEMBER_KIND::REAL_32, type_id_of<float>(), {4, SSE}},
      {MEMBER_KIND::REAL_64, type_id_of<double>(), {8, SSE}},
  };
  return values;
}

constexpr SCALAR address{sizeof(void*), EIGHTBYTE_CLASS::INTEGER};

SCALAR scalar_of(MEMBER_KIND kind) {
  for (const PLAIN_VALUE& value : plain_values())
    if (value.kind == kind) return value.scalar;
  return kind == MEMBER_KIND::POINTER || kind == MEMBER_KIND::VA_LIST ? address : SCALAR{};
}

// Typed pointers and lists are addresses.
SCALAR scalar_of(TYPE_ID type) {
  for (const PLAIN_VALUE& value : plain_values())
    if (value.type == type) return value.scalar;
  const auto& registry = TYPE_REGISTRY::instance();
  return registry.conforms_to_class(type, "KV_POINTER") || registry.conforms_to_class(type, "KV_VA_LIST") ? address
                                                                                                          : SCALAR{};
}

size_t aligned(size_t offset, size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

// The bytes of `record`; none for a negative size.
size_t bytes_of(const KV_CLASS& record) { return static_cast<size_t>(std::max(record.structure_size(), 0)); }

// A member, the elements of an array or a record, as the record passed holds it: its bytes from
// `offset` to `end` in the record it belongs to, its alignment, and the classes it gives the
// eightbytes of the record passed.
struct PART {
  size_t offset = 0;
  size_t end = 0;
  size_t alignment = 1;
  CLASSES classes{};
};

PART placed_at(PART part, size_t offset) {
  part.offset += offset;
  part.end += offset;
  return part;
}

// Classes a record as the convention does: each member by itself (a record or an array by its own
// members or elements, at any depth), then merged with the members before it in its record.
class CLASSIFIER {
 public:
  // `operation` starts the message of a refusal.
  explicit CLASSIFIER(const std::string& operation) : operation_(operation) {}

  // `record` with its layout `layout`, `base` bytes into the record passed.
  [[nodiscard]] PART record_part(const KV_CLASS& record, const KV_STRUCTURE& layout, size_t base);

  bool misaligned = false;  // some value lies off its alignment in the record passed

 private:
  // None for a member that describes no bytes.
  [[nodiscard]] std::optional<PART> member_part(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member,
                                                size_t base);
  [[nodiscard]] std::optional<PART> array_part(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member,
                                               const ANY* object, size_t at);
  // `count` elements of type `element`, `element_size` bytes each, at `first` in the record's block
  // and at `at` in the record passed, classed as their first element. None when the elements
  // describe no bytes.
  [[nodiscard]] std::optional<PART> elements_part(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member,
                                                  TYPE_ID element, int32_t count, size_t element_size,
                                                  char* first, size_t at);
  [[nodiscard]] CLASSES value_classes(size_t at, SCALAR value);
  [[nodiscard]] CLASSES long_double_classes(size_t at);
  [[noreturn]] void refuse(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member, const std::string& why) const;

  const std::string& operation_;
};

PART CLASSIFIER::record_part(const KV_CLASS& record, const KV_STRUCTURE& layout, size_t base) {
  PART whole;
  std::vector<PART> parts;
  for (const Ref<KV_STRUCTURE_FIELD>& member : layout.fields()) {
    if (const std::optional<PART> part = member_part(record, *member, base)) {
      merge_into(whole.classes, part->classes);
      parts.push_back(*part);
    }
  }
  std::stable_sort(parts.begin(), parts.end(), [](const PART& a, const PART& b) { return a.offset < b.offset; });
  // Bytes that no member describes are integer data, unless alignment explains them as padding.
  bool off_alignment = false;
  for (const PART& part : parts) {
    if (part.offset > whole.end && aligned(whole.end, part.alignment) != part.offset)
      merge_into(whole.classes, classes_of(base + whole.end, base + part.offset, EIGHTBYTE_CLASS::INTEGER));
    whole.end = std::max(whole.end, part.end);
    whole.alignment = std::max(whole.alignment, part.alignment);
    off_alignment = off_alignment || part.offset % part.alignment != 0;
  }
  const size_t size = bytes_of(record);
  if (size > whole.end && aligned(whole.end, whole.alignment) != size)
    merge_into(whole.classes, classes_of(base + whole.end, base + size, EIGHTBYTE_CLASS::INTEGER));
  if (layout.alignment() > 0) {
    whole.alignment = static_cast<size_t>(layout.alignment());
  } else if (off_alignment || size % whole.alignment != 0) {
    whole.alignment = 1;
  }
  whole.end = size;
  return whole;
}

std::optional<PART> CLASSIFIER::member_part(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member, size_t base) {
  if (member.c_offset() < 0) return std::nullopt;
  const auto offset = static_cast<size_t>(member.c_offset());
  const size_t at = base + offset;
  const auto kind = static_cast<MEMBER_KIND>(member.kv_type());
  const SCALAR scalar = scalar_of(kind);
  if (member.is_bitfield()) {
    // Integer data in its storage unit, wherever its bits lie there.
    if (scalar.size == 0) return std::nullopt;
    return PART{offset, offset + scalar.size, scalar.size, classes_of(at, at + scalar.size, EIGHTBYTE_CLASS::INTEGER)};
  }
  if (scalar.size > 0) return PART{offset, offset + scalar.size, scalar.size, value_classes(at, scalar)};
  if (kind == MEMBER_KIND::REAL_96) {
    if (offset + sizeof(long double) > bytes_of(record))
      refuse(record, member, "has no room for the " + std::to_string(sizeof(long double)) + " bytes of a long double");
    return PART{offset, offset + sizeof(long double), alignof(long double), long_double_classes(at)};
  }
  if (kind != MEMBER_KIND::ARRAY && kind != MEMBER_KIND::RECORD) return std::nullopt;
  // Array and record members by the views that stand for them.
  const runtime::FIELD_VALUE value = record.field(member.internal_index());
  const auto* reference = std::get_if<RefPtr<ANY>>(&value);
  const ANY* object = reference ? reference->ptr() : nullptr;
  if (kind == MEMBER_KIND::ARRAY) {
    std::optional<PART> elements = array_part(record, member, object, at);
    if (!elements) return std::nullopt;
    return placed_at(*elements, offset);
  }
  const auto* nested = runtime::dyn_cast<KV_CLASS>(object);
  if (!nested) return std::nullopt;
  return placed_at(record_part(*nested, *nested->structure(), at), offset);
}

std::optional<PART> CLASSIFIER::array_part(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member,
                                           const ANY* object, size_t at) {
  const auto* pointer = runtime::dyn_cast<KV_POINTER_ANY>(object);
  const KV_ARRAY_ANY* array = pointer ? pointer->as_array() : nullptr;
  if (!array || array->total_count() < 0 || array->total_count() == EXTENT_MARKER) return std::nullopt;
  const auto element_size = static_cast<size_t>(std::max(pointer->element_size(), 0));
  const TYPE_ID element = TYPE_REGISTRY::instance().parameter_as(object->dynamic_type_id(), "KV_ARRAY");
  return elements_part(record, member, element, array->total_count(), element_size,
                       static_cast<char*>(pointer->c_pointer()), at);
}

std::optional<PART> CLASSIFIER::elements_part(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member,
                                              TYPE_ID element, int32_t count, size_t element_size, char* first,
                                              size_t at) {
  if (element == runtime::NO_TYPE || element_size == 0 || count <= 0) return std::nullopt;
  const auto& registry = TYPE_REGISTRY::instance();
  // The elements of a further dimension are its innermost elements.
  if (registry.conforms_to_class(element, "KV_ARRAY"))
    return elements_part(record, member, registry.parameter_as(element, "KV_ARRAY"), count, element_size, first, at);
  if (element == runtime::type_id_of<REAL_96>())
    refuse(record, member,
           "holds REAL_96 elements of " + std::to_string(REAL_96::byte_size) + " bytes, not long doubles of " +
               std::to_string(sizeof(long double)));
  const size_t bytes = element_size * static_cast<size_t>(count);
  if (const SCALAR scalar = scalar_of(element); scalar.size > 0) {
    if (scalar.size != element_size) return std::nullopt;
    return PART{0, bytes, scalar.size, repeated(value_classes(at, scalar), at, element_size, bytes)};
  }
  if (!registry.conforms_to_class(element, "KV_CLASS")) return std::nullopt;
  // The first record by a view of it in place, whose array and record members are views too.
  ANY* raw = registry.new_raw(element);
  if (!raw) return std::nullopt;
  const Ref<ANY> owned = runtime::adopt_ref(raw);
  auto& view = runtime::cast<KV_CLASS>(*owned);
  if (bytes_of(view) != element_size) return std::nullopt;
  view.make_from_pointer(first);
  const PART part = record_part(view, *view.structure(), at);
  return PART{0, bytes, part.alignment, repeated(part.classes, at, element_size, bytes)};
}

CLASSES CLASSIFIER::value_classes(size_t at, SCALAR value) {
  if (at % value.size != 0) misaligned = true;
  return classes_of(at, at + value.size, value.value_class);
}

// A long double's lower eightbyte is X87, its upper X87UP.
CLASSES CLASSIFIER::long_double_classes(size_t at) {
  if (at % alignof(long double) != 0) misaligned = true;
  CLASSES classes{};
  const size_t first = at / eightbyte;
  if (first < classes.size()) classes[first] = EIGHTBYTE_CLASS::X87;
  if (first + 1 < classes.size()) classes[first + 1] = EIGHTBYTE_CLASS::X87UP;
  return classes;
}

void CLASSIFIER::refuse(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member, const std::string& why) const {
  runtime::raise(operation_ + ": " + record.type_name() + " member " + member.name() + " " + why);
}

// Whether an eightbyte of that class sends the record to memory: a long double's half that no
// integer data merged with, or an eightbyte that merging made MEMORY.
bool goes_in_memory(EIGHTBYTE_CLASS value_class) {
  return value_class == EIGHTBYTE_CLASS::X87 || value_class == EIGHTBYTE_CLASS::X87UP ||
         value_class == EIGHTBYTE_CLASS::MEMORY;
}

}  // namespace

RECORD_CLASSIFICATION::RECORD_CLASSIFICATION(const KV_CLASS& record, const KV_STRUCTURE& layout,
                                             const std::string& operation) {
  CLASSIFIER classifier(operation);
  const PART whole = classifier.record_part(record, layout, 0);
  alignment_ = whole.alignment;
  const size_t size = bytes_of(record);
  if (size > register_bytes || classifier.misaligned) return;
  const size_t count = (size + eightbyte - 1) / eightbyte;
  if (std::any_of(whole.classes.begin(), whole.classes.begin() + count, goes_in_memory)) return;
  // An eightbyte of padding alone, as only an over-aligned record has, goes as integer data.
  for (size_t i = 0; i < count; ++i)
    classes_[i] = whole.classes[i] == EIGHTBYTE_CLASS::SSE ? EIGHTBYTE_CLASS::SSE : EIGHTBYTE_CLASS::INTEGER;
  eightbyte_count_ = count;
}

}  // namespace memory
