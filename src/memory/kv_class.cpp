#include "memory/kv_class.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "memory/kv_array.h"
#include "memory/kv_structure.h"
#include "memory/kv_va_list.h"
#include "memory/plain_element.h"
#include "memory/real_96.h"
#include "runtime/box.h"
#include "runtime/casting.h"
#include "runtime/creation.h"
#include "runtime/fields.h"

namespace memory {

namespace {

using runtime::FIELD_VALUE;

// Runs `body` with the C++ type of a plain member kind (1 to 11, or 1 to `last_kind`);
// false for the other kinds.
template <class BODY>
bool with_plain_type(int32_t kind, int32_t last_kind, BODY&& body) {
  // The upper bound lets the bit-field copies turn away REAL_32 and REAL_64, which the switch
  // below would accept.
  if (kind < 1 || kind > last_kind) return false;
  switch (static_cast<MEMBER_KIND>(kind)) {
    case MEMBER_KIND::BOOLEAN: body(std::type_identity<bool>{}); return true;
    case MEMBER_KIND::INTEGER_8: body(std::type_identity<int8_t>{}); return true;
    case MEMBER_KIND::INTEGER_16: body(std::type_identity<int16_t>{}); return true;
    case MEMBER_KIND::INTEGER_32: body(std::type_identity<int32_t>{}); return true;
    case MEMBER_KIND::INTEGER_64: body(std::type_identity<int64_t>{}); return true;
    case MEMBER_KIND::NATURAL_8: body(std::type_identity<uint8_t>{}); return true;
    case MEMBER_KIND::NATURAL_16: body(std::type_identity<uint16_t>{}); return true;
    case MEMBER_KIND::NATURAL_32: body(std::type_identity<uint32_t>{}); return true;
    case MEMBER_KIND::NATURAL_64: body(std::type_identity<uint64_t>{}); return true;
    case MEMBER_KIND::REAL_32: body(std::type_identity<float>{}); return true;
    case MEMBER_KIND::REAL_64: body(std::type_identity<double>{}); return true;
    default: return false;
  }
}

constexpr int32_t last_plain_kind = static_cast<int32_t>(MEMBER_KIND::REAL_64);
// The range test works only while the boolean and integer kinds are numbered up to NATURAL_64 and
// the real kinds above it.
constexpr int32_t last_bit_field_kind = static_cast<int32_t>(MEMBER_KIND::NATURAL_64);

// The REAL_96 that a field value holds (a reference to a boxed REAL_96), or null.
const REAL_96* real_96_of(const FIELD_VALUE& value) {
  const auto* reference = std::get_if<RefPtr<ANY>>(&value);
  return reference ? boxed_real_96(reference->ptr()) : nullptr;
}

// The class name of a field's value; a void reference has none (void target).
std::string class_name_of(const FIELD_VALUE& value) {
  const TYPE_ID type = std::visit(
      [](const auto& v) -> TYPE_ID {
        using T = std::decay_t<decltype(v)>;
        // A reference answers with the type of the object it refers to at run time, a plain value
        // with its C++ type.
        if constexpr (std::is_same_v<T, RefPtr<ANY>>) {
          if (!v) runtime::raise_void_target();
          return v->dynamic_type_id();
        } else {
          return runtime::type_id_of<T>();
        }
      },
      value);
  return runtime::TYPE_REGISTRY::instance().description(type).class_name;
}

// Copied as bytes, so the destination needs no particular alignment, as in a packed record.
void store_address(void* destination, void* address) { std::memcpy(destination, &address, sizeof address); }

void* load_address(const void* source) {
  void* address;
  std::memcpy(&address, source, sizeof address);
  return address;
}

}  // namespace

// The exchange clears the other record's flag, so its destructor frees nothing and the block has
// one owner at a time.
KV_CLASS::KV_CLASS(KV_CLASS&& other) noexcept
    : ANY(other),
      is_allocated_memory_(std::exchange(other.is_allocated_memory_, false)),
      internal_c_pointer_(std::exchange(other.internal_c_pointer_, nullptr)) {}

// `dispose` calls this only while the flag is set; clearing the flag is what keeps a second
// `dispose` from freeing the block again.
void KV_CLASS::free_block() {
  std::free(internal_c_pointer_);
  is_allocated_memory_ = false;
}

int32_t KV_CLASS::structure_size() const { return structure()->size(); }

void KV_CLASS::refuse_owner(const char* operation) const {
  runtime::raise(type_name() + "." + operation + ": the record owns its block");
}

void KV_CLASS::make_from_pointer(void* p) {
  // Comes first: an owning record must refuse before an attribute changes, and the member
  // addresses below are computed from the new block.
  become_view(p);
  // The layout is a fresh object, so this local reference has to keep it alive while `members`
  // refers into it.
  const Ref<KV_STRUCTURE> layout = structure();
  const KV_STRUCTURE::FIELDS& members = layout->fields();
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    switch (static_cast<MEMBER_KIND>((*member)->kv_type())) {
      case MEMBER_KIND::ARRAY: make_array_view(**member); break;
      case MEMBER_KIND::RECORD: make_record_view(**member); break;
      default: copy_field_from_c(**member); break;
    }
  }
}

void KV_CLASS::copy_fields_to_c() {
  // A record that has a block, its own or a viewed one, is left alone, so later changes to plain
  // attributes reach the block only through `copy_field_to_c`.
  if (internal_c_pointer_) return;
  const int32_t size = structure_size();
  // At least one byte, so that the record has an address of its own.
  void* block = std::calloc(1, size > 0 ? static_cast<size_t>(size) : 1);
  if (!block) runtime::raise_no_more_memory();
  // Set before the members are copied, because the member copies refuse a record without a block.
  internal_c_pointer_ = block;
  is_allocated_memory_ = true;
  const Ref<KV_STRUCTURE> layout = structure();
  const KV_STRUCTURE::FIELDS& members = layout->fields();
  // Going from the last member to the first decides the result where members overlap, as in a
  // union: the member listed first is written last and its bytes stay.
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    if ((*member)->kv_type() == static_cast<int32_t>(MEMBER_KIND::ARRAY)) {
      copy_array_to_c(**member);
    } else {
      copy_field_to_c(**member);
    }
  }
}

void KV_CLASS::copy_field_to_c(const KV_STRUCTURE_FIELD& member) {
  // Tested before the kind, because a bit field also has an integer kind and would otherwise be
  // stored as a whole integer over its neighbours.
  if (member.is_bitfield()) {
    copy_bit_field_to_c(member);
    return;
  }
  constexpr const char* operation = "copy_field_to_c";
  const bool plain = with_plain_type(member.kv_type(), last_plain_kind, [&](auto type) {
    using T = typename decltype(type)::type;
    // Read before the address is asked for, so an attribute of the wrong type raises with the
    // block untouched.
    const T value = plain_attribute<T>(member);
    PLAIN_ELEMENT<T>::store(member_address(member, sizeof(T), operation), value);
  });
  if (plain) return;
  switch (static_cast<MEMBER_KIND>(member.kv_type())) {
    case MEMBER_KIND::REAL_96: {
      // `value` must outlive `real`, which points into the boxed object that `value` refers to.
      const FIELD_VALUE value = field(member.internal_index());
      const REAL_96* real = real_96_of(value);
      if (!real) runtime::raise(class_name_of(value));
      std::memcpy(member_address(member, REAL_96::byte_size, operation), real->item_address(), REAL_96::byte_size);
      return;
    }
    case MEMBER_KIND::VA_LIST: {
      const RefPtr<ANY> attribute = reference_attribute(member);
      auto& list = runtime::cast_or_raise_void_target<KV_VA_LIST>(attribute.ptr());
      store_address(member_address(member, sizeof(void*), operation), list.c_pointer());
      return;
    }
    case MEMBER_KIND::POINTER: {
      const RefPtr<ANY> attribute = reference_attribute(member);
      const auto& pointer = runtime::cast_or_raise_void_target<KV_POINTER_ANY>(attribute.ptr());
      // Only the address goes into the block. The block does not keep the memory behind it alive;
      // that stays with the pointer object and its owner.
      store_address(member_address(member, sizeof(void*), operation), pointer.c_pointer());
      return;
    }
    case MEMBER_KIND::ARRAY: return;  // `copy_fields_to_c` treats array members.
    case MEMBER_KIND::RECORD: copy_record_to_c(member); return;
    default: runtime::raise_unmatched_value();
  }
}

void KV_CLASS::copy_fields_from_c() {
  // Unlike `c_pointer`, reading does not allocate a block on demand: a new block would hold
  // nothing but the attributes' own values.
  if (!internal_c_pointer_) refuse_without_block("copy_fields_from_c");
  const Ref<KV_STRUCTURE> layout = structure();
  const KV_STRUCTURE::FIELDS& members = layout->fields();
  for (auto member = members.rbegin(); member != members.rend(); ++member) copy_field_from_c(**member);
}

void KV_CLASS::copy_field_from_c(const KV_STRUCTURE_FIELD& member) {
  if (member.is_bitfield()) {
    copy_bit_field_from_c(member);
    return;
  }
  const int32_t index = member.internal_index();
  constexpr const char* operation = "copy_field_from_c";
  const bool plain = with_plain_type(member.kv_type(), last_plain_kind, [&](auto type) {
    using T = typename decltype(type)::type;
    const T value = PLAIN_ELEMENT<T>::load(member_address(member, sizeof(T), operation));
    // The type is named explicitly so that the variant holds exactly T, which `plain_attribute`
    // later asks for without conversion.
    set_field(index, FIELD_VALUE(std::in_place_type<T>, value));
  });
  if (plain) return;
  switch (static_cast<MEMBER_KIND>(member.kv_type())) {
    case MEMBER_KIND::REAL_96: {
      // Into the attribute's own buffer, which every copy of the value shares.
      const FIELD_VALUE value = field(index);
      const REAL_96* real = real_96_of(value);
      if (!real) runtime::raise(class_name_of(value));
      std::memcpy(real->item_address(), member_address(member, REAL_96::byte_size, operation), REAL_96::byte_size);
      return;
    }
    case MEMBER_KIND::VA_LIST: {
      void* address = member_address(member, sizeof(void*), operation);
      Ref<KV_VA_LIST> list = runtime::create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, address);
      set_field(index, RefPtr<ANY>(std::move(list)));
      return;
    }
    case MEMBER_KIND::POINTER: {
      // Each read makes a new pointer object of the member's class and puts it in the attribute; a
      // former object that is still held elsewhere keeps its old address.
      Ref<KV_POINTER_ANY> pointer = runtime::new_raw_object<KV_POINTER_ANY>(member.object_type_id());
      pointer->make_from_pointer(load_address(member_address(member, sizeof(void*), operation)));
      set_field(index, RefPtr<ANY>(std::move(pointer)));
      return;
    }
    case MEMBER_KIND::ARRAY: return;  // The attribute already is a view of the member.
    case MEMBER_KIND::RECORD: {
      // The nested record checks only its own block, so a parent without one has to be refused
      // here.
      if (!internal_c_pointer_) refuse_without_block(operation);
      const RefPtr<ANY> attribute = reference_attribute(member);
      // The nested record reads from its own block. That is the parent's memory once
      // `make_record_view` has replaced the attribute.
      runtime::cast_or_raise_void_target<KV_CLASS>(attribute.ptr()).copy_fields_from_c();
      return;
    }
    default: runtime::raise_unmatched_value();
  }
}

void KV_CLASS::copy_bit_field_to_c(const KV_STRUCTURE_FIELD& member) {
  if (!internal_c_pointer_) refuse_without_block("copy_field_to_c");
  const bool integer = with_plain_type(member.kv_type(), last_bit_field_kind, [&](auto type) {
    using T = typename decltype(type)::type;
    // Signed values are sign-extended, a boolean gives 0 or 1.
    write_bit_field(member.name().c_str(), static_cast<uint64_t>(plain_attribute<T>(member)));
  });
  if (!integer) runtime::raise_unmatched_value();
}

void KV_CLASS::copy_bit_field_from_c(const KV_STRUCTURE_FIELD& member) {
  if (!internal_c_pointer_) refuse_without_block("copy_field_from_c");
  const bool integer = with_plain_type(member.kv_type(), last_bit_field_kind, [&](auto type) {
    using T = typename decltype(type)::type;
    // Kept modulo 2 to the width of T; a boolean is true for any value but 0.
    const auto value = static_cast<T>(read_bit_field(member.name().c_str()));
    set_field(member.internal_index(), FIELD_VALUE(std::in_place_type<T>, value));
  });
  if (!integer) runtime::raise_unmatched_value();
}

// Runs from `copy_fields_to_c` on a newly allocated block. The size comes from the attribute, not
// from the member's dimensions, so a shorter array leaves the remaining bytes as they were.
void KV_CLASS::copy_array_to_c(const KV_STRUCTURE_FIELD& member) {
  const RefPtr<ANY> attribute = reference_attribute(member);
  const auto& pointer = runtime::cast_or_raise_void_target<KV_POINTER_ANY>(attribute.ptr());
  const KV_ARRAY_ANY* array = pointer.as_array();
  if (!array) runtime::raise_void_target();
  // An array without an extent would have 2147483647 elements to copy.
  if (array->total_count() < 0 || array->total_count() == EXTENT_MARKER)
    runtime::raise(type_name() + ": array member " + member.name() + " has no extent");
  // Widened before multiplying, so the product cannot wrap at 32 bits. A 3 by 4 array of
  // INTEGER_32 has an innermost element size of 4 and a total count of 12, which gives 48 bytes.
  const int64_t width = int64_t{pointer.element_size()} * array->total_count();
  std::memcpy(member_address(member, width, "copy_fields_to_c"), pointer.c_pointer(), static_cast<size_t>(width));
  // The former array keeps its own block until it is released.
  make_array_view(member);
}

void KV_CLASS::copy_record_to_c(const KV_STRUCTURE_FIELD& member) {
  const RefPtr<ANY> attribute = reference_attribute(member);
  auto& record = runtime::cast_or_raise_void_target<KV_CLASS>(attribute.ptr());
  // Asking for the address gives a nested record without a block one of its own first, filled from
  // its attributes, so the copy below has complete bytes to take.
  const void* block = record.c_pointer();
  const int32_t width = record.structure_size();
  char* address = member_address(member, width, "copy_field_to_c");
  if (block == address) return;  // Already a view of the member.
  std::memcpy(address, block, static_cast<size_t>(width));
  // From here on the attribute shares the parent's memory, and a later copy of this member stops
  // at the address comparison above.
  make_record_view(member);
}

void KV_CLASS::make_array_view(const KV_STRUCTURE_FIELD& member) {
  Ref<KV_POINTER_ANY> view = runtime::new_raw_object<KV_POINTER_ANY>(member.object_type_id());
  // The same object seen through its array interface, so the creation below also sets up `view`.
  // The member's dimension list gives the array its extent.
  KV_ARRAY_ANY* array = view->as_array();
  if (!array) runtime::raise_void_target();
  array->make_from_pointer_and_dimensions(member_address(member), member.dimensions());
  set_field(member.internal_index(), RefPtr<ANY>(std::move(view)));
}

void KV_CLASS::make_record_view(const KV_STRUCTURE_FIELD& member) {
  Ref<KV_CLASS> view = runtime::new_raw_object<KV_CLASS>(member.object_type_id());
  // Recursive: the nested record builds views for its own array and record members in turn.
  view->make_from_pointer(member_address(member));
  set_field(member.internal_index(), RefPtr<ANY>(std::move(view)));
}

// Plain offset arithmetic in bytes without checks; the overload below adds them for the member
// copies.
char* KV_CLASS::member_address(const KV_STRUCTURE_FIELD& member) const {
  return static_cast<char*>(internal_c_pointer_) + member.c_offset();
}

char* KV_CLASS::member_address(const KV_STRUCTURE_FIELD& member, int64_t width, const char* operation) const {
  if (!internal_c_pointer_) refuse_without_block(operation);
  const int32_t size = structure_size();
  // The sum is taken in 64 bits. In a record of 16 bytes, 8 bytes at offset 8 end at 16 and are
  // accepted, while 8 bytes at offset 12 end at 20 and are refused.
  if (member.c_offset() < 0 || width < 0 || member.c_offset() + width > size)
    runtime::raise(type_name() + "." + operation + ": member " + member.name() + " (" + std::to_string(width) +
                   " bytes at offset " + std::to_string(member.c_offset()) + ") lies outside the record's " +
                   std::to_string(size) + " bytes");
  return member_address(member);
}

void KV_CLASS::refuse_without_block(const char* operation) const {
  runtime::raise(type_name() + "." + operation + ": the record has no block");
}

// Gives null for a void reference and for an attribute that is no reference. The result holds its
// own reference, so the object survives when a view replaces the attribute during the copy.
RefPtr<ANY> KV_CLASS::reference_attribute(const KV_STRUCTURE_FIELD& member) const {
  FIELD_VALUE value = field(member.internal_index());
  auto* reference = std::get_if<RefPtr<ANY>>(&value);
  return reference ? std::move(*reference) : nullptr;
}

template <class T>
T KV_CLASS::plain_attribute(const KV_STRUCTURE_FIELD& member) const {
  const FIELD_VALUE value = field(member.internal_index());
  // Matches the exact type only: an INTEGER_64 attribute for an INTEGER_32 member raises instead
  // of being narrowed.
  const T* v = std::get_if<T>(&value);
  if (!v) runtime::raise_field_mismatch(*this, member.internal_index(), runtime::type_name_of<T>());
  return *v;
}

void KV_CLASS::write_bit_field(const char* name, uint64_t) {
  runtime::raise(type_name() + ": no bit-field writer for member " + name);
}

uint64_t KV_CLASS::read_bit_field(const char* name) const {
  runtime::raise(type_name() + ": no bit-field reader for member " + name);
}

// Writes byte by byte, low bits first. With `first_bit` 6, `width` 5 and value 22 (binary 10110),
// the first round puts the low bits 10 into bits 6 and 7 of byte 0, the second puts 101 into bits
// 0 to 2 of byte 1. The caller must have a block that contains these bits.
void KV_CLASS::store_bits(int32_t first_bit, int32_t width, uint64_t value) {
  auto* bytes = static_cast<unsigned char*>(internal_c_pointer_);
  for (int32_t done = 0; done < width;) {
    const int32_t bit = first_bit + done;
    const int32_t shift = bit % 8;
    const int32_t n = std::min(8 - shift, width - done);
    const unsigned mask = ((1u << n) - 1u) << shift;
    // The mask drops value bits beyond the field, so a sign-extended -1 sets exactly `width` bits
    // and the neighbouring bits keep their values.
    const unsigned chunk = (static_cast<unsigned>(value >> done) << shift) & mask;
    unsigned char& byte = bytes[bit / 8];
    byte = static_cast<unsigned char>((byte & ~mask) | chunk);
    done += n;
  }
}

uint64_t KV_CLASS::load_bits(int32_t first_bit, int32_t width, bool sign_extend) const {
  const auto* bytes = static_cast<const unsigned char*>(internal_c_pointer_);
  uint64_t value = 0;
  for (int32_t done = 0; done < width;) {
    const int32_t bit = first_bit + done;
    const int32_t shift = bit % 8;
    const int32_t n = std::min(8 - shift, width - done);
    // Held in 64 bits because the next line shifts it by up to 63 places.
    const uint64_t chunk = (bytes[bit / 8] >> shift) & ((1u << n) - 1u);
    value |= chunk << done;
    done += n;
  }
  // Shifting by 64 is undefined, hence the width test; a full-width value needs no extension
  // anyway. Three bits 101 read as 5: bit 2 is set, so all bits from 3 up are filled and the
  // result is -3 as a signed number.
  if (sign_extend && width < 64 && (value >> (width - 1)) & 1u) value |= ~uint64_t{0} << width;
  return value;
}

}  // namespace memory
