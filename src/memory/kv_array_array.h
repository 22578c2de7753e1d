// KV_ARRAY_ARRAY [G]: a native multi-dimensional array (a C array of two or more dimensions) in
// one contiguous block in row-major order. Its elements are its rows: row i is a view of the
// i-th row, an array of G of the class that the element-type lookup gives (KV_INTEGER_32_ARRAY
// for KV_ARRAY_ARRAY [INTEGER_32]; for G = KV_ARRAY [X] a KV_ARRAY_ARRAY [X] of one dimension
// fewer). A row is made on its first read and kept, so each row has one object for the life of
// the array. Rows own nothing and are valid only while the parent's block lives.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "memory/element_class.h"
#include "memory/kv_array_pointer.h"
#include "memory/kv_class_array.h"
#include "memory/kv_pointer_array.h"
#include "memory/kv_real_96_pointer.h"
#include "memory/kv_routine_pointer.h"
#include "memory/kv_typed_pointer.h"
#include "memory/kv_va_list_pointer.h"

namespace memory {

namespace detail {
struct ARRAY_ROW_CLASS {
  TYPE_ID row_class;     // the class of the rows, an array class of the element type
  int32_t element_size;  // bytes of one innermost element
};
// The row class and innermost element size for rows of elements of type `element_type`: the
// shared element-type table's two entries, filled on a miss from the lookup and a raw row. Raises
// the lookup's exception, leaving the entries unknown, when the type has no array class.
ARRAY_ROW_CLASS array_row_class(TYPE_ID element_type);

[[noreturn]] inline void refuse_multi_dimension() { runtime::raise("Not possible for multi-dimension arrays."); }
}  // namespace detail

template <class G>
class KV_ARRAY_ARRAY final : public KV_ARRAY<KV_ARRAY<G>> {
  using BASE = KV_ARRAY<KV_ARRAY<G>>;

 public:
  using ROW = KV_ARRAY<G>;
  // Rows are handed out as references to the kept row objects.
  using ELEMENT = typename BASE::ELEMENT;
  static_assert(std::is_same_v<ELEMENT, Ref<ROW>>);

  static TYPE_DESCRIPTION describe_type() {
    register_row_class();
    return runtime::describe_class<KV_ARRAY_ARRAY>("KV_ARRAY_ARRAY", {runtime::type_id_of<BASE>()},
                                                   {runtime::type_id_of<G>()});
  }
  RUNTIME_TYPE(KV_ARRAY_ARRAY)

  // The allocating creation: a zero-filled block of all elements for the dimensions `d`, the first
  // dimension first. Refused as `make_from_pointer_and_dimensions` is, and when the block cannot be
  // had.
  void make(DIMENSIONS d) override {
    set_dimensions(nullptr, d, "make");
    void* block = std::calloc(static_cast<size_t>(this->total_count_), static_cast<size_t>(element_size_));
    if (!block && this->total_count_ > 0 && element_size_ > 0) runtime::raise_no_more_memory();
    this->c_pointer_ = block;
    this->is_allocated_memory_ = true;
  }
  // A view of the array with the dimensions `d` at `p`, with an empty row cache. `d` needs at
  // least two dimensions, none negative, whose product (the element count) fits in 32 bits; an
  // array that owns its block is refused, as in KV_ARRAY.
  void make_from_pointer_and_dimensions(void* p, DIMENSIONS d) override {
    set_dimensions(p, d, "make_from_pointer_and_dimensions");
  }
  // Refused: the dimensions are not known from an address alone.
  void make_from_pointer(void*) override { detail::refuse_multi_dimension(); }

  // Bytes of one innermost element.
  [[nodiscard]] int32_t element_size() const override { return element_size_; }
  // Row i (0 to `count` - 1): the same object on every read, a view at `c_pointer` + i × (bytes
  // of one row). Another index, and rows of elements of no size, are refused.
  [[nodiscard]] ELEMENT i_th(int32_t i) const override {
    (void)this->element_size_for("i_th", element_size_);
    if (i < 0 || static_cast<size_t>(i) >= subarray_cache_.size())
      runtime::raise(this->type_name() + ".i_th: no row " + std::to_string(i) + " of " +
                     std::to_string(subarray_cache_.size()));
    RefPtr<ROW>& slot = subarray_cache_[static_cast<size_t>(i)];
    if (!slot) {
      Ref<ROW> row = runtime::new_raw_object<ROW>(element_type_id_);
      const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(element_size_) * (this->total_count_ / this->count());
      row->make_from_pointer_and_dimensions(static_cast<char*>(this->c_pointer_) + i * row_bytes,
                                            subarray_dimensions_);
      slot = row;
    }
    return runtime::counted_ref(*slot);
  }
  // Refused: rows are written through the row objects.
  void set_i_th(const ELEMENT&, int32_t) override { detail::refuse_multi_dimension(); }

  // Makes this new array an owning duplicate of `other`: its own block with the same bytes, the
  // same dimensions and an empty row cache.
  void copy(const ANY& other) override {
    const auto& source = runtime::copy_source<KV_ARRAY_ARRAY>(*this, other);
    std::vector<int32_t> d{static_cast<int32_t>(source.subarray_cache_.size())};
    d.insert(d.end(), source.subarray_dimensions_.begin(), source.subarray_dimensions_.end());
    make(d);
    std::memcpy(this->c_pointer_, source.c_pointer_,
                static_cast<size_t>(this->total_count_) * static_cast<size_t>(element_size_));
  }

  [[nodiscard]] TYPE_ID element_type_id() const { return element_type_id_; }
  // The dimensions after the first: the dimension list of every row.
  [[nodiscard]] const std::vector<int32_t>& subarray_dimensions() const { return subarray_dimensions_; }
  // Row i once it has been read, void before.
  [[nodiscard]] const std::vector<RefPtr<ROW>>& subarray_cache() const { return subarray_cache_; }

  // Registers the class that the lookup names for an array of G, so that the lookup by name
  // finds it.
  static void register_row_class() {
    using CLASS = typename ARRAY_CLASS_OF<G>::type;
    if constexpr (!std::is_void_v<CLASS>) runtime::type_id_of<CLASS>();
  }

 private:
  // The creations' common part: the dimensions `d` and the address `p`, refused as
  // `make_from_pointer_and_dimensions` says, on behalf of the creation `operation`.
  void set_dimensions(void* p, DIMENSIONS d, const char* operation) {
    const std::string refusal = this->type_name() + "." + operation + ": ";
    if (d.size() < 2) runtime::raise(refusal + "fewer than two dimensions");
    int64_t total = 1;
    for (int32_t k : d) {
      if (k < 0) runtime::raise(refusal + "negative dimension " + std::to_string(k));
      total *= k;
      if (total > EXTENT_MARKER) runtime::raise(refusal + "more than 2147483647 elements");
    }
    this->refuse_if_owner(operation);
    init_element_type();
    const int32_t rows = d[0];
    // The block's bytes and the rows' (more than the block's when a later dimension is 0) fit.
    (void)this->byte_count_of(operation, total, element_size_);
    this->byte_count_ = this->byte_count_of(operation, rows, element_size_);
    subarray_dimensions_.assign(d.begin() + 1, d.end());
    this->total_count_ = static_cast<int32_t>(total);
    this->c_pointer_ = p;
    subarray_cache_.assign(static_cast<size_t>(rows), nullptr);
  }

  void init_element_type() {
    register_row_class();
    const detail::ARRAY_ROW_CLASS row = detail::array_row_class(runtime::type_id_of<G>());
    element_type_id_ = row.row_class;
    element_size_ = row.element_size;
  }

  TYPE_ID element_type_id_ = 0;
  int32_t element_size_ = 0;
  std::vector<int32_t> subarray_dimensions_;
  // Filled by the reads of `i_th`; the rows are views and free nothing.
  mutable std::vector<RefPtr<ROW>> subarray_cache_;
};

}  // namespace memory
