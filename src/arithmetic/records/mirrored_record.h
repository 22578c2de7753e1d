// MIRRORED_RECORD: what the record classes mirrored from GMP's and the C library's headers share.
// A record object designates one record in native memory by its address alone; the layout has no
// members, the size and alignment are constants of the class (SELF::size, SELF::alignment).
#pragma once

#include <cstdlib>
#include <cstring>

#include "memory/kv_class.h"
#include "memory/kv_structure.h"
#include "memory/kv_utilities.h"
#include "runtime/creation.h"

namespace arithmetic {

template <class SELF, bool IS_UNION = false>
class MIRRORED_RECORD : public memory::KV_UTILITIES, public memory::KV_CLASS {
 public:
  // Creation over existing memory: a view of the record at `p`.
  void make_from_pointer(void* p) override { become_view(p); }
  // Creation with a block of its own (not zero-filled); a record that owns one already is refused.
  void make() {
    refuse_if_owner("make");
    internal_c_pointer_ = std::malloc(static_cast<size_t>(SELF::size));
    is_allocated_memory_ = true;
  }

  [[nodiscard]] int32_t structure_size() const override { return SELF::size; }
  [[nodiscard]] int32_t structure_alignment() const { return SELF::alignment; }
  // A memberless layout, new on every call.
  [[nodiscard]] memory::Ref<memory::KV_STRUCTURE> structure() const override {
    auto layout = runtime::create<memory::KV_STRUCTURE>(&memory::KV_STRUCTURE::make, !IS_UNION,
                                                       memory::KV_STRUCTURE::FIELDS{});
    layout->set_alignment(SELF::alignment);
    return layout;
  }

  // Makes this record a copy of `other`'s bytes in a block of its own; addresses inside the record
  // are copied as they are.
  void copy(const memory::ANY& other) override {
    // The record classes share KV_CLASS's kind; only the dynamic type tells them apart.
    const auto& source = runtime::copy_source<SELF>(*this, other);
    make();
    std::memcpy(internal_c_pointer_, source.c_pointer(), static_cast<size_t>(SELF::size));
  }
  // The two records hold the same bytes.
  [[nodiscard]] bool is_equal(const memory::ANY& other) const override {
    const auto* record = dynamic_cast<const SELF*>(&other);
    return record &&
           std::memcmp(internal_c_pointer_, record->c_pointer(), static_cast<size_t>(SELF::size)) == 0;
  }

 protected:
  template <class T>
  [[nodiscard]] T member(int32_t offset) const {
    T value;
    std::memcpy(&value, static_cast<const char*>(internal_c_pointer_) + offset, sizeof(T));
    return value;
  }
  template <class T>
  void set_member(int32_t offset, T value) {
    std::memcpy(static_cast<char*>(internal_c_pointer_) + offset, &value, sizeof(T));
  }
};

}  // namespace arithmetic
