// KV_POINTER: a native address made an object, with the number of bytes known to be reachable
// from it. A pointer object is a view: it owns nothing and must not outlive the memory it points
// into. Element access is not checked against the extent.
#pragma once

#include <climits>
#include <cstdint>
#include <utility>
#include <span>

#include "runtime/any.h"
#include "runtime/casting.h"

namespace memory {

using runtime::ANY;
using runtime::Ref;
using runtime::RefPtr;
using runtime::TYPE_DESCRIPTION;
using runtime::TYPE_ID;

// The extent marker: `byte_count` when no extent was given.
inline constexpr int32_t EXTENT_MARKER = 2147483647;

class KV_ARRAY_ANY;
class KV_POINTER_ANY;

template <class P>
P pointer_further(const KV_POINTER_ANY& from, int32_t n, int32_t size);

// How an element of type G is handed out: a basic value as it is; specialised for the element
// types that are objects.
template <class G>
struct ELEMENT_VALUE {
  using type = G;
};

// The part of KV_POINTER [G] that does not depend on G.
class KV_POINTER_ANY : public ANY {
 public:
  RUNTIME_KIND(KV_POINTER_ANY, runtime::POINTER_KIND)
  KV_POINTER_ANY() { add_kind_bits(kind_bit); }

  [[nodiscard]] int32_t byte_count() const { return byte_count_; }
  [[nodiscard]] void* c_pointer() const { return c_pointer_; }

  virtual void make_from_pointer(void* p) {
    byte_count_ = EXTENT_MARKER;
    c_pointer_ = p;
  }
  // `n` elements at `p`; a count whose bytes do not fit `byte_count` (or would read as the extent
  // marker) is refused.
  virtual void make_from_pointer_and_count(void* p, int32_t n);
  // The cast: the extent carries over in bytes (an array's whole extent when it has one).
  virtual void make_from_other(const KV_POINTER_ANY& other);
  void make_null();

  [[nodiscard]] virtual int32_t element_size() const = 0;
  // `byte_count` divided by `element_size`, truncated toward zero. Elements of no size (records
  // whose layout gives no size) are refused.
  [[nodiscard]] int32_t count() const { return byte_count_ / element_size_for("count", element_size()); }
  [[nodiscard]] bool is_null() const { return c_pointer_ == nullptr; }
  // Same address, whatever the classes and extents.
  [[nodiscard]] bool is_equal(const ANY& other) const override;
  // The byte difference, divided by this pointer's element size; a difference that does not fit
  // in 32 bits is refused.
  [[nodiscard]] int32_t minus_pointer(const KV_POINTER_ANY& other) const;

  // A duplicate is one more view on the same memory.
  void copy(const ANY& other) override;

  // This object as an array, or null.
  [[nodiscard]] virtual const KV_ARRAY_ANY* as_array() const { return nullptr; }
  [[nodiscard]] KV_ARRAY_ANY* as_array() { return const_cast<KV_ARRAY_ANY*>(std::as_const(*this).as_array()); }

  // `size` for `operation`, which divides by it or steps by it: a size of 0 or less raises an
  // exception naming the class and the operation.
  [[nodiscard]] int32_t element_size_for(const char* operation, int32_t size) const {
    if (size <= 0) refuse_element_size(operation, size);
    return size;
  }

 protected:
  // The bytes of `count` elements of `size` bytes for the creation `operation`, refused when they
  // do not fit `byte_count` or would read as the extent marker.
  [[nodiscard]] int32_t byte_count_of(const char* operation, int64_t count, int32_t size) const {
    const int64_t bytes = count * size;
    if (bytes < INT32_MIN || bytes >= EXTENT_MARKER) refuse_byte_count(operation, count, size);
    return static_cast<int32_t>(bytes);
  }

  int32_t byte_count_ = 0;
  void* c_pointer_ = nullptr;

 private:
  template <class P>
  friend P pointer_further(const KV_POINTER_ANY& from, int32_t n, int32_t size);

  [[noreturn]] void refuse_element_size(const char* operation, int32_t size) const;
  [[noreturn]] void refuse_byte_count(const char* operation, int64_t count, int32_t size) const;
};

template <class G>
class KV_POINTER : public KV_POINTER_ANY {
 public:
  using ELEMENT = typename ELEMENT_VALUE<G>::type;

  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_POINTER>("KV_POINTER", {runtime::type_id_of<ANY>()}, {runtime::type_id_of<G>()});
  }

  // Element i, at `c_pointer` + i × `element_size`.
  [[nodiscard]] virtual ELEMENT i_th(int32_t i) const = 0;
  // Stores `v` as element i: the value first, the index second.
  virtual void set_i_th(const ELEMENT& v, int32_t i) = 0;
  [[nodiscard]] virtual ELEMENT item() const { return i_th(0); }
  virtual void set_item(const ELEMENT& v) { set_i_th(v, 0); }
};

// `plus` of the pointer classes: a new P `n` elements of `size` bytes further on than `from`. An
// extent that was not given stays so; a given one becomes `count` - n elements, counted and
// multiplied out in 32-bit arithmetic that wraps, as native pointer arithmetic does.
template <class P>
P pointer_further(const KV_POINTER_ANY& from, int32_t n, int32_t size) {
  (void)from.element_size_for("plus", size);
  P result;
  result.make_from_pointer(static_cast<char*>(from.c_pointer()) + static_cast<ptrdiff_t>(n) * size);
  if (from.byte_count() != EXTENT_MARKER) {
    const uint32_t count = static_cast<uint32_t>(from.byte_count() / size) - static_cast<uint32_t>(n);
    static_cast<KV_POINTER_ANY&>(result).byte_count_ = static_cast<int32_t>(count * static_cast<uint32_t>(size));
  }
  return result;
}

// The dimension list of the arrays, borrowed by a creation: item k (from 1) is dimension k.
using DIMENSIONS = std::span<const int32_t>;

}  // namespace memory
