#include "memory/ffi_record_type.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "memory/kv_array.h"
#include "memory/kv_structure.h"
#include "runtime/casting.h"

namespace memory {

namespace {

using runtime::TYPE_REGISTRY;

// The libffi type of a member of a plain kind or of an address; null for the other kinds.
ffi_type* member_type(MEMBER_KIND kind) {
  switch (kind) {
    case MEMBER_KIND::BOOLEAN:
    case MEMBER_KIND::NATURAL_8: return &ffi_type_uint8;
    case MEMBER_KIND::INTEGER_8: return &ffi_type_sint8;
    case MEMBER_KIND::INTEGER_16: return &ffi_type_sint16;
    case MEMBER_KIND::INTEGER_32: return &ffi_type_sint32;
    case MEMBER_KIND::INTEGER_64: return &ffi_type_sint64;
    case MEMBER_KIND::NATURAL_16: return &ffi_type_uint16;
    case MEMBER_KIND::NATURAL_32: return &ffi_type_uint32;
    case MEMBER_KIND::NATURAL_64: return &ffi_type_uint64;
    case MEMBER_KIND::REAL_32: return &ffi_type_float;
    case MEMBER_KIND::REAL_64: return &ffi_type_double;
    case MEMBER_KIND::VA_LIST:
    case MEMBER_KIND::POINTER: return &ffi_type_pointer;
    default: return nullptr;
  }
}

// The libffi type of elements of a plain type, by type id; null for the other types.
ffi_type* plain_type(runtime::TYPE_ID type) {
  using runtime::type_id_of;
  static const std::pair<runtime::TYPE_ID, ffi_type*> types[] = {
      {type_id_of<bool>(), &ffi_type_uint8},       {type_id_of<int8_t>(), &ffi_type_sint8},
      {type_id_of<int16_t>(), &ffi_type_sint16},   {type_id_of<int32_t>(), &ffi_type_sint32},
      {type_id_of<int64_t>(), &ffi_type_sint64},   {type_id_of<uint8_t>(), &ffi_type_uint8},
      {type_id_of<uint16_t>(), &ffi_type_uint16},  {type_id_of<uint32_t>(), &ffi_type_uint32},
      {type_id_of<uint64_t>(), &ffi_type_uint64},  {type_id_of<float>(), &ffi_type_float},
      {type_id_of<double>(), &ffi_type_double},
  };
  for (const auto& [id, ffi] : types)
    if (id == type) return ffi;
  return nullptr;
}

size_t aligned(size_t offset, size_t alignment) { return (offset + alignment - 1) / alignment * alignment; }

}  // namespace

FFI_RECORD_TYPE::FFI_RECORD_TYPE(const KV_CLASS& record) : type_(struct_of(record)) {}

ffi_type* FFI_RECORD_TYPE::struct_of(const KV_CLASS& record) {
  const int32_t structure_size = record.structure_size();
  if (structure_size <= 0) return new_struct(0, ffi_type_sint32.alignment, {});
  const Ref<KV_STRUCTURE> layout = record.structure();
  if (layout->fields().empty() || layout->is_union()) return bytes(structure_size);
  const auto size = static_cast<size_t>(structure_size);

  std::vector<ffi_type*> elements;
  size_t end = 0;  // of the elements so far, where libffi places the next one
  unsigned short alignment = 1;
  const auto bytes_up_to = [&](size_t offset) {
    elements.insert(elements.end(), offset - end, &ffi_type_uint8);
    end = offset;
  };
  for (const PART& part : parts_of(record)) {
    const auto offset = static_cast<size_t>(part.offset);
    const size_t width = part.type->size * static_cast<size_t>(part.count);
    // A member that overlaps the one before, is off its alignment or does not fit stays bytes.
    if (part.offset < 0 || offset < end || offset % part.type->alignment != 0 || offset + width > size) continue;
    // libffi places an element at the next offset of its alignment; bytes fill what that leaves.
    if (aligned(end, part.type->alignment) != offset) bytes_up_to(offset);
    elements.insert(elements.end(), static_cast<size_t>(part.count), part.type);
    end = offset + width;
    alignment = std::max(alignment, part.type->alignment);
  }
  // libffi rounds the size up to the alignment: a size that is no multiple of it cannot be had.
  if (size % alignment != 0) return bytes(structure_size);
  if (aligned(end, alignment) != size) bytes_up_to(size);
  return new_struct(size, alignment, std::move(elements));
}

std::vector<FFI_RECORD_TYPE::PART> FFI_RECORD_TYPE::parts_of(const KV_CLASS& record) {
  const auto& registry = TYPE_REGISTRY::instance();
  std::vector<PART> parts;
  const Ref<KV_STRUCTURE> layout = record.structure();
  for (const Ref<KV_STRUCTURE_FIELD>& member : layout->fields()) {
    if (member->is_bitfield()) continue;
    const auto kind = static_cast<MEMBER_KIND>(member->kv_type());
    if (ffi_type* type = member_type(kind)) {
      parts.push_back({member->c_offset(), type, 1});
      continue;
    }
    if (kind != MEMBER_KIND::ARRAY && kind != MEMBER_KIND::RECORD) continue;
    // Array and record members by the object that stands for them.
    const runtime::FIELD_VALUE value = record.field(member->internal_index());
    const auto* reference = std::get_if<RefPtr<ANY>>(&value);
    const ANY* object = reference ? reference->ptr() : nullptr;
    if (const auto* nested = runtime::dyn_cast<KV_CLASS>(object); nested && kind == MEMBER_KIND::RECORD) {
      parts.push_back({member->c_offset(), struct_of(*nested), 1});
      continue;
    }
    const auto* pointer = runtime::dyn_cast<KV_POINTER_ANY>(object);
    const KV_ARRAY_ANY* array = pointer ? pointer->as_array() : nullptr;
    if (kind != MEMBER_KIND::ARRAY || !pointer || !array || array->total_count() == EXTENT_MARKER) continue;
    ffi_type* type = element_type(registry.parameter_as(object->dynamic_type_id(), "KV_ARRAY"));
    if (type && type->size == static_cast<size_t>(pointer->element_size()))
      parts.push_back({member->c_offset(), type, array->total_count()});
  }
  std::stable_sort(parts.begin(), parts.end(), [](const PART& a, const PART& b) { return a.offset < b.offset; });
  return parts;
}

ffi_type* FFI_RECORD_TYPE::element_type(runtime::TYPE_ID type) {
  if (type == runtime::NO_TYPE) return nullptr;
  if (ffi_type* plain = plain_type(type)) return plain;
  const auto& registry = TYPE_REGISTRY::instance();
  // The elements of a further dimension are its innermost elements; arrays are pointers too.
  if (registry.conforms_to_class(type, "KV_ARRAY")) return element_type(registry.parameter_as(type, "KV_ARRAY"));
  if (registry.conforms_to_class(type, "KV_POINTER") || registry.conforms_to_class(type, "KV_VA_LIST"))
    return &ffi_type_pointer;
  if (registry.conforms_to_class(type, "KV_CLASS")) {
    ANY* raw = registry.new_raw(type);
    if (!raw) return nullptr;
    const Ref<ANY> record = runtime::adopt_ref(raw);
    return struct_of(runtime::cast<KV_CLASS>(*record));
  }
  return nullptr;  // REAL_96 elements are bytes
}

ffi_type* FFI_RECORD_TYPE::bytes(int32_t size) {
  return new_struct(static_cast<size_t>(size), ffi_type_sint32.alignment,
                    std::vector<ffi_type*>(static_cast<size_t>(size), &ffi_type_uint8));
}

ffi_type* FFI_RECORD_TYPE::new_struct(size_t size, unsigned short alignment, std::vector<ffi_type*> elements) {
  elements.push_back(nullptr);
  std::vector<ffi_type*>& list = element_lists_.emplace_back(std::move(elements));
  return &types_.emplace_back(ffi_type{size, alignment, FFI_TYPE_STRUCT, list.data()});
}

}  // namespace memory
