// KV_ARRAY: a typed pointer that knows its element count and, when it allocated its block itself,
// owns it. An owner frees its block once, in its release step; a view never frees anything.
#pragma once

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

#include "memory/kv_pointer.h"
#include "runtime/casting.h"

namespace memory {

namespace detail {
// Item 1 of the dimension list `d` given to the creation `operation` of `array`: the element
// count. An empty list and a negative count are refused.
inline int32_t element_count(const ANY& array, const char* operation, DIMENSIONS d) {
  if (d.empty()) runtime::raise(array.type_name() + "." + operation + ": empty dimension list");
  if (d[0] < 0) runtime::raise(array.type_name() + "." + operation + ": negative count " + std::to_string(d[0]));
  return d[0];
}
}  // namespace detail

// The part of KV_ARRAY [G] that does not depend on G.
class KV_ARRAY_ANY {
 public:
  virtual ~KV_ARRAY_ANY() = default;
  [[nodiscard]] bool is_allocated_memory() const { return is_allocated_memory_; }
  [[nodiscard]] int32_t total_count() const { return total_count_; }
  // A view of d[1] elements at `p` (given by KV_ARRAY [G]); reached here by record members whose
  // array class is known only by its type id.
  virtual void make_from_pointer_and_dimensions(void* p, DIMENSIONS d) = 0;

 protected:
  bool is_allocated_memory_ = false;
  int32_t total_count_ = 0;
};

template <class G>
class KV_ARRAY : public KV_POINTER<G>, public KV_ARRAY_ANY {
 public:
  KV_ARRAY() = default;
  KV_ARRAY(const KV_ARRAY&) = delete;
  KV_ARRAY& operator=(const KV_ARRAY&) = delete;
  ~KV_ARRAY() override { dispose(); }

  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_ARRAY>("KV_ARRAY", {runtime::type_id_of<KV_POINTER<G>>()},
                                             {runtime::type_id_of<G>()});
  }

  // The allocating creation: a zero-filled block of d[1] elements (later items are ignored). An
  // empty list, a negative count, a count whose bytes do not fit `byte_count` and a block that
  // cannot be had are refused, and so is every creation of an array that owns its block already (it
  // would leak the block, or free memory that it does not own, and views of its block would
  // dangle). Nothing is allocated for a refused creation.
  virtual void make(DIMENSIONS d) {
    const int32_t n = detail::element_count(*this, "make", d);
    refuse_if_owner("make");
    const int32_t bytes = this->byte_count_of("make", n, this->element_size());
    void* block = std::calloc(static_cast<size_t>(n), static_cast<size_t>(this->element_size()));
    if (!block && bytes > 0) runtime::raise_no_more_memory();
    this->byte_count_ = bytes;
    this->c_pointer_ = block;
    is_allocated_memory_ = true;
    total_count_ = n;
  }
  // A view of `p` whose extent is not given.
  void make_from_pointer(void* p) override {
    refuse_if_owner("make_from_pointer");
    this->byte_count_ = EXTENT_MARKER;
    this->c_pointer_ = p;
    total_count_ = EXTENT_MARKER;
  }
  // A view of d[1] elements at `p`. An empty list, a negative count and a count whose bytes do not
  // fit `byte_count` are refused.
  virtual void make_from_pointer_and_dimensions(void* p, DIMENSIONS d) {
    const int32_t n = detail::element_count(*this, "make_from_pointer_and_dimensions", d);
    refuse_if_owner("make_from_pointer_and_dimensions");
    this->byte_count_ = this->byte_count_of("make_from_pointer_and_dimensions", n, this->element_size());
    this->c_pointer_ = p;
    total_count_ = n;
  }
  // Arrays refuse the two creations of the pointer classes.
  void make_from_pointer_and_count(void*, int32_t) override { runtime::raise("Not possible for arrays."); }
  void make_from_other(const KV_POINTER_ANY&) override { runtime::raise("Not possible for arrays."); }

  // Same address; or an array of the same element type with as many elements and the same bytes.
  // Two arrays whose extent was not given have no bytes to compare: refused at two addresses.
  [[nodiscard]] bool is_equal(const ANY& other) const override {
    const auto* pointer = runtime::dyn_cast<KV_POINTER_ANY>(&other);
    if (!pointer) return false;
    if (pointer->c_pointer() == this->c_pointer_) return true;
    // The array classes of one element type have no kind of their own.
    const auto* array = dynamic_cast<const KV_ARRAY*>(&other);
    if (!array || array->total_count_ != total_count_) return false;
    if (total_count_ == EXTENT_MARKER) refuse_without_extent("is_equal");
    const size_t bytes = static_cast<size_t>(total_count_) * static_cast<size_t>(this->element_size());
    return bytes == 0 || std::memcmp(array->c_pointer(), this->c_pointer_, bytes) == 0;
  }

  // Makes this new array an owning duplicate of `other`: a block of its own with the same bytes.
  // An array whose extent was not given has no count to copy and is refused.
  void copy(const ANY& other) override {
    const auto& source = runtime::copy_source<KV_ARRAY>(*this, other);
    if (source.total_count_ == EXTENT_MARKER) refuse_without_extent("copy");
    make(std::array{source.total_count_});
    // An empty source may have no block at all; there is nothing to copy then.
    const size_t bytes = static_cast<size_t>(total_count_) * static_cast<size_t>(this->element_size());
    if (bytes > 0) std::memcpy(this->c_pointer_, source.c_pointer(), bytes);
  }

  [[nodiscard]] const KV_ARRAY_ANY* as_array() const override { return this; }

 protected:
  // The release step: frees the block when this array allocated it.
  void dispose() {
    if (is_allocated_memory_) std::free(this->c_pointer_);
  }
  // Refuses the creation `operation` of an array that owns its block.
  void refuse_if_owner(const char* operation) const {
    if (is_allocated_memory_) runtime::raise(this->type_name() + "." + operation + ": the array owns its block");
  }
  [[noreturn]] void refuse_without_extent(const char* operation) const {
    runtime::raise(this->type_name() + "." + operation + ": the array has no extent");
  }
};

}  // namespace memory
