#include "memory/ffi_record_type.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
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

constexpr size_t eightbyte = 8;
// The eightbytes of a record that the convention may pass in registers.
constexpr size_t register_eightbytes = 2;
constexpr size_t register_bytes = register_eightbytes * eightbyte;

// The class of an eightbyte as the convention merges the members in it: integer data wins over
// floating-point data, which wins over none.
enum class EIGHTBYTE_CLASS : uint8_t { NONE, SSE, INTEGER };

// A plain value: its bytes, which are also its alignment, and its class. No bytes: no plain value.
struct SCALAR {
  size_t size = 0;
  EIGHTBYTE_CLASS value_class = EIGHTBYTE_CLASS::NONE;
};

SCALAR scalar_of(MEMBER_KIND kind) {
  switch (kind) {
    case MEMBER_KIND::BOOLEAN:
    case MEMBER_KIND::INTEGER_8:
    case MEMBER_KIND::NATURAL_8: return {1, EIGHTBYTE_CLASS::INTEGER};
    case MEMBER_KIND::INTEGER_16:
    case MEMBER_KIND::NATURAL_16: return {2, EIGHTBYTE_CLASS::INTEGER};
    case MEMBER_KIND::INTEGER_32:
    case MEMBER_KIND::NATURAL_32: return {4, EIGHTBYTE_CLASS::INTEGER};
    case MEMBER_KIND::INTEGER_64:
    case MEMBER_KIND::NATURAL_64: return {8, EIGHTBYTE_CLASS::INTEGER};
    case MEMBER_KIND::REAL_32: return {4, EIGHTBYTE_CLASS::SSE};
    case MEMBER_KIND::REAL_64: return {8, EIGHTBYTE_CLASS::SSE};
    case MEMBER_KIND::VA_LIST:
    case MEMBER_KIND::POINTER: return {sizeof(void*), EIGHTBYTE_CLASS::INTEGER};
    default: return {};
  }
}

// The value of an element type: plain types by type id, typed pointers and lists as addresses.
SCALAR scalar_of(TYPE_ID type) {
  using runtime::type_id_of;
  static const std::pair<TYPE_ID, SCALAR> plain[] = {
      {type_id_of<bool>(), {1, EIGHTBYTE_CLASS::INTEGER}},     {type_id_of<int8_t>(), {1, EIGHTBYTE_CLASS::INTEGER}},
      {type_id_of<int16_t>(), {2, EIGHTBYTE_CLASS::INTEGER}},  {type_id_of<int32_t>(), {4, EIGHTBYTE_CLASS::INTEGER}},
      {type_id_of<int64_t>(), {8, EIGHTBYTE_CLASS::INTEGER}},  {type_id_of<uint8_t>(), {1, EIGHTBYTE_CLASS::INTEGER}},
      {type_id_of<uint16_t>(), {2, EIGHTBYTE_CLASS::INTEGER}}, {type_id_of<uint32_t>(), {4, EIGHTBYTE_CLASS::INTEGER}},
      {type_id_of<uint64_t>(), {8, EIGHTBYTE_CLASS::INTEGER}}, {type_id_of<float>(), {4, EIGHTBYTE_CLASS::SSE}},
      {type_id_of<double>(), {8, EIGHTBYTE_CLASS::SSE}},
  };
  for (const auto& [id, scalar] : plain)
    if (id == type) return scalar;
  const auto& registry = TYPE_REGISTRY::instance();
  if (registry.conforms_to_class(type, "KV_POINTER") || registry.conforms_to_class(type, "KV_VA_LIST"))
    return {sizeof(void*), EIGHTBYTE_CLASS::INTEGER};
  return {};
}

size_t aligned(size_t offset, size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

// The bytes of `record`; none for a negative size.
size_t bytes_of(const KV_CLASS& record) { return static_cast<size_t>(std::max(record.structure_size(), 0)); }

// How the convention passes a record, found from its members: the classes of the eightbytes that
// may go in registers, and whether something sends it to memory.
class CLASSIFICATION {
 public:
  // `operation` starts the message of a refusal.
  explicit CLASSIFICATION(const std::string& operation) : operation_(operation) {}

  // Classes the members of `record` (its layout `layout`), which lies `base` bytes into the record
  // passed; gives the largest alignment of its members.
  size_t add_record(const KV_CLASS& record, const KV_STRUCTURE& layout, size_t base);

  std::array<EIGHTBYTE_CLASS, register_eightbytes> classes{};
  bool has_long_double = false;
  bool misaligned = false;  // some member lies off its alignment

 private:
  // The bytes of a member, from its offset in its record, and its alignment.
  struct EXTENT {
    size_t offset;
    size_t end;
    size_t alignment;
  };

  // None for a member that describes no bytes.
  [[nodiscard]] std::optional<EXTENT> add_member(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member, size_t base);
  // `count` elements of type `element`, `element_size` bytes each, from `at`; gives their
  // alignment, none when the elements describe no bytes.
  [[nodiscard]] std::optional<size_t> add_elements(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member,
                                                   TYPE_ID element, int32_t count, size_t element_size, size_t at);
  void add_value(size_t at, SCALAR value);
  void add_long_double(size_t at);
  void add_class(size_t at, size_t end, EIGHTBYTE_CLASS value_class);
  [[noreturn]] void refuse(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member, const std::string& why) const;

  const std::string& operation_;
};

size_t CLASSIFICATION::add_record(const KV_CLASS& record, const KV_STRUCTURE& layout, size_t base) {
  std::vector<EXTENT> extents;
  for (const Ref<KV_STRUCTURE_FIELD>& member : layout.fields())
    if (const std::optional<EXTENT> extent = add_member(record, *member, base)) extents.push_back(*extent);
  std::stable_sort(extents.begin(), extents.end(),
                   [](const EXTENT& a, const EXTENT& b) { return a.offset < b.offset; });
  // Bytes that no member describes are integer data, unless alignment explains them as padding.
  size_t end = 0;
  size_t alignment = 1;
  for (const EXTENT& extent : extents) {
    if (extent.offset > end && aligned(end, extent.alignment) != extent.offset)
      add_class(base + end, base + extent.offset, EIGHTBYTE_CLASS::INTEGER);
    end = std::max(end, extent.end);
    alignment = std::max(alignment, extent.alignment);
  }
  const auto size = bytes_of(record);
  if (size > end && aligned(end, alignment) != size) add_class(base + end, base + size, EIGHTBYTE_CLASS::INTEGER);
  return alignment;
}

std::optional<CLASSIFICATION::EXTENT> CLASSIFICATION::add_member(const KV_CLASS& record,
                                                                 const KV_STRUCTURE_FIELD& member, size_t base) {
  if (member.c_offset() < 0) return std::nullopt;
  const auto offset = static_cast<size_t>(member.c_offset());
  const auto kind = static_cast<MEMBER_KIND>(member.kv_type());
  const SCALAR scalar = scalar_of(kind);
  if (member.is_bitfield()) {
    // Integer data in its storage unit, wherever its bits lie there.
    if (scalar.size == 0) return std::nullopt;
    add_class(base + offset, base + offset + scalar.size, EIGHTBYTE_CLASS::INTEGER);
    return EXTENT{offset, offset + scalar.size, scalar.size};
  }
  if (scalar.size > 0) {
    add_value(base + offset, scalar);
    return EXTENT{offset, offset + scalar.size, scalar.size};
  }
  if (kind == MEMBER_KIND::REAL_96) {
    if (offset + sizeof(long double) > bytes_of(record))
      refuse(record, member, "has no room for the " + std::to_string(sizeof(long double)) + " bytes of a long double");
    add_long_double(base + offset);
    return EXTENT{offset, offset + sizeof(long double), alignof(long double)};
  }
  if (kind != MEMBER_KIND::ARRAY && kind != MEMBER_KIND::RECORD) return std::nullopt;
  // Array and record members by the object that stands for them.
  const runtime::FIELD_VALUE value = record.field(member.internal_index());
  const auto* reference = std::get_if<RefPtr<ANY>>(&value);
  const ANY* object = reference ? reference->ptr() : nullptr;
  if (kind == MEMBER_KIND::RECORD) {
    const auto* nested = runtime::dyn_cast<KV_CLASS>(object);
    if (!nested) return std::nullopt;
    const size_t alignment = add_record(*nested, *nested->structure(), base + offset);
    return EXTENT{offset, offset + bytes_of(*nested), alignment};
  }
  const auto* pointer = runtime::dyn_cast<KV_POINTER_ANY>(object);
  const KV_ARRAY_ANY* array = pointer ? pointer->as_array() : nullptr;
  if (!array || array->total_count() < 0 || array->total_count() == EXTENT_MARKER) return std::nullopt;
  const auto element_size = static_cast<size_t>(std::max(pointer->element_size(), 0));
  const TYPE_ID element = TYPE_REGISTRY::instance().parameter_as(object->dynamic_type_id(), "KV_ARRAY");
  const std::optional<size_t> alignment =
      add_elements(record, member, element, array->total_count(), element_size, base + offset);
  if (!alignment) return std::nullopt;
  return EXTENT{offset, offset + element_size * static_cast<size_t>(array->total_count()), *alignment};
}

std::optional<size_t> CLASSIFICATION::add_elements(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member,
                                                   TYPE_ID element, int32_t count, size_t element_size, size_t at) {
  if (element == runtime::NO_TYPE || element_size == 0) return std::nullopt;
  const auto& registry = TYPE_REGISTRY::instance();
  // The elements of a further dimension are its innermost elements.
  if (registry.conforms_to_class(element, "KV_ARRAY"))
    return add_elements(record, member, registry.parameter_as(element, "KV_ARRAY"), count, element_size, at);
  if (element == runtime::type_id_of<REAL_96>())
    refuse(record, member,
           "holds REAL_96 elements of " + std::to_string(REAL_96::byte_size) + " bytes, not long doubles of " +
               std::to_string(sizeof(long double)));
  // Elements from the third eightbyte on matter only to a record that goes in memory anyway.
  const auto visited = [&](int32_t i) {
    return i < count && (i == 0 || at + static_cast<size_t>(i) * element_size < register_bytes);
  };
  if (const SCALAR scalar = scalar_of(element); scalar.size > 0) {
    if (scalar.size != element_size) return std::nullopt;
    for (int32_t i = 0; visited(i); ++i) add_value(at + static_cast<size_t>(i) * element_size, scalar);
    return scalar.size;
  }
  if (!registry.conforms_to_class(element, "KV_CLASS")) return std::nullopt;
  ANY* raw = registry.new_raw(element);
  if (!raw) return std::nullopt;
  const Ref<ANY> owned = runtime::adopt_ref(raw);
  const auto& nested = runtime::cast<KV_CLASS>(*owned);
  if (bytes_of(nested) != element_size) return std::nullopt;
  const Ref<KV_STRUCTURE> layout = nested.structure();
  size_t alignment = 1;
  for (int32_t i = 0; visited(i); ++i)
    alignment = add_record(nested, *layout, at + static_cast<size_t>(i) * element_size);
  return alignment;
}

void CLASSIFICATION::add_value(size_t at, SCALAR value) {
  if (at % value.size != 0) misaligned = true;
  add_class(at, at + value.size, value.value_class);
}

void CLASSIFICATION::add_long_double(size_t at) {
  has_long_double = true;
  if (at % alignof(long double) != 0) misaligned = true;
}

void CLASSIFICATION::add_class(size_t at, size_t end, EIGHTBYTE_CLASS value_class) {
  for (size_t i = at / eightbyte; i < classes.size() && i * eightbyte < end; ++i)
    classes[i] = std::max(classes[i], value_class);
}

void CLASSIFICATION::refuse(const KV_CLASS& record, const KV_STRUCTURE_FIELD& member, const std::string& why) const {
  runtime::raise(operation_ + ": " + record.type_name() + " member " + member.name() + " " + why);
}

}  // namespace

FFI_RECORD_TYPE::FFI_RECORD_TYPE(const KV_CLASS& record, const std::string& operation) {
  const size_t size = bytes_of(record);
  unsigned short alignment = ffi_type_sint32.alignment;
  const Ref<KV_STRUCTURE> layout = record.structure();
  if (size > 0 && layout->fields().empty()) {
    elements_.assign(size, &ffi_type_uint8);
  } else if (size > 0) {
    CLASSIFICATION classification(operation);
    const size_t natural = classification.add_record(record, *layout, 0);
    alignment = static_cast<unsigned short>(classification.misaligned || size % natural != 0 ? 1 : natural);
    if (classification.has_long_double || classification.misaligned || size > register_bytes) {
      // libffi passes a record with a long double element in memory, by its size and alignment.
      elements_.push_back(&ffi_type_longdouble);
    } else {
      for (size_t at = 0; at < size; at += eightbyte) {
        const size_t bytes = std::min(eightbyte, size - at);
        if (classification.classes[at / eightbyte] == EIGHTBYTE_CLASS::SSE) {
          // An SSE eightbyte shorter than 8 bytes holds one float.
          elements_.push_back(bytes == eightbyte ? &ffi_type_double : &ffi_type_float);
        } else {
          elements_.insert(elements_.end(), bytes, &ffi_type_uint8);
        }
      }
    }
  }
  elements_.push_back(nullptr);
  type_ = ffi_type{size, alignment, FFI_TYPE_STRUCT, elements_.data()};
}

}  // namespace memory
