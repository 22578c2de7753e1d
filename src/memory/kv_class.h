// KV_CLASS: the base of every record class. A record object stands for one C struct or union in
// native memory: it holds the block's address, knows whether it allocated the block itself, gets a
// zero-filled block on first use when it has none, and copies its members between the block and
// its own attributes by the layout that `structure` gives.
//
// A record class that mirrors members in attributes lists those attributes with RUNTIME_FIELDS
// (runtime/fields.h); a member's `internal_index` is its attribute's position in that list.
// Record classes that reach their members in native memory directly build layouts without members.
#pragma once

#include <cstdint>
#include <string>

#include "memory/kv_pointer.h"
#include "runtime/casting.h"

namespace memory {

class KV_STRUCTURE;
class KV_STRUCTURE_FIELD;

class KV_CLASS : public ANY {
 public:
  RUNTIME_KIND(KV_CLASS, runtime::RECORD_KIND)
  KV_CLASS() { add_kind_bits(kind_bit); }
  // A moved record takes over the block and its ownership; the moved-from record has no block.
  KV_CLASS(KV_CLASS&& other) noexcept;
  KV_CLASS(const KV_CLASS&) = delete;
  KV_CLASS& operator=(const KV_CLASS&) = delete;
  ~KV_CLASS() override { dispose(); }

  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_CLASS>("KV_CLASS", {runtime::type_id_of<ANY>()});
  }

  [[nodiscard]] bool is_allocated_memory() const { return is_allocated_memory_; }
  [[nodiscard]] void* internal_c_pointer() const { return internal_c_pointer_; }

  // The record's block: gives the record a zero-filled block filled from its members first when
  // it has none, then the same address on every later call. Logically const: the block (and the
  // views that replace array and record attributes) are obtained lazily.
  [[nodiscard]] void* c_pointer() const {
    if (!internal_c_pointer_) const_cast<KV_CLASS*>(this)->copy_fields_to_c();
    return internal_c_pointer_;
  }

  // Creation on existing memory: the record becomes a view of the record at `p` (see
  // `become_view`: an owner refuses); array and record members become views at their addresses,
  // the other members are read.
  virtual void make_from_pointer(void* p);
  // Bytes of the block; here the layout's size. Answers without a block and without a creation.
  [[nodiscard]] virtual int32_t structure_size() const;
  // The layout, made afresh on every call.
  [[nodiscard]] virtual Ref<KV_STRUCTURE> structure() const = 0;

  // From the attributes into the block. The whole copy runs once, when the record has no block:
  // it allocates the block and treats the members from the last to the first.
  void copy_fields_to_c();
  void copy_field_to_c(const KV_STRUCTURE_FIELD& member);
  // From the block into the attributes, the members from the last to the first.
  void copy_fields_from_c();
  void copy_field_from_c(const KV_STRUCTURE_FIELD& member);
  // The member copies in both directions refuse a record without a block, and a member whose
  // bytes do not lie within the record's `structure_size` bytes (a record whose layout gives no
  // size has room for none).

 protected:
  // The release step: frees the block when this record allocated it, once.
  void dispose() {
    if (is_allocated_memory_) free_block();
  }
  // Makes the record a view of the record at `p`, for `make_from_pointer`. A record that owns its
  // block refuses: it would free memory that it does not own, and views of its block would dangle.
  void become_view(void* p) {
    refuse_if_owner("make_from_pointer");
    internal_c_pointer_ = p;
  }
  // Refuses the creation `operation` of a record that owns its block: the block would leak, or be
  // freed by a record that no longer owns it.
  void refuse_if_owner(const char* operation) const {
    if (is_allocated_memory_) refuse_owner(operation);
  }

  // The bit-field writer and reader, by member name. A record class with bit-field members
  // defines both; the writer gets the member's value widened to 64 bits (signed kinds
  // sign-extended, a boolean as 0 or 1), the reader gives the member's bits, which the record
  // converts to the member's kind. These versions raise an exception naming the member.
  virtual void write_bit_field(const char* name, uint64_t value);
  [[nodiscard]] virtual uint64_t read_bit_field(const char* name) const;

  // Helpers for the bit-field hooks: `width` (1 to 64) bits of the block from bit `first_bit` on,
  // bits numbered from the least significant bit of byte 0, as the C compilers of this build lay
  // bit fields out. `load_bits` sign-extends from the top bit when `sign_extend` is set.
  void store_bits(int32_t first_bit, int32_t width, uint64_t value);
  [[nodiscard]] uint64_t load_bits(int32_t first_bit, int32_t width, bool sign_extend = false) const;

  bool is_allocated_memory_ = false;
  void* internal_c_pointer_ = nullptr;

 private:
  void free_block();
  [[noreturn]] void refuse_owner(const char* operation) const;
  [[nodiscard]] char* member_address(const KV_STRUCTURE_FIELD& member) const;
  // The address of the `width` bytes of `member`, for `operation`, refused as the copies say.
  [[nodiscard]] char* member_address(const KV_STRUCTURE_FIELD& member, int64_t width, const char* operation) const;
  [[noreturn]] void refuse_without_block(const char* operation) const;
  [[nodiscard]] RefPtr<ANY> reference_attribute(const KV_STRUCTURE_FIELD& member) const;
  void copy_bit_field_to_c(const KV_STRUCTURE_FIELD& member);
  void copy_bit_field_from_c(const KV_STRUCTURE_FIELD& member);
  void copy_array_to_c(const KV_STRUCTURE_FIELD& member);
  void copy_record_to_c(const KV_STRUCTURE_FIELD& member);
  void make_array_view(const KV_STRUCTURE_FIELD& member);
  void make_record_view(const KV_STRUCTURE_FIELD& member);
  template <class T>
  [[nodiscard]] T plain_attribute(const KV_STRUCTURE_FIELD& member) const;
};

}  // namespace memory
