// KV_VA_LIST: a native variable argument list. Either a snapshot of a list value read from native
// memory, or the variable arguments of a tuple, packed into a native buffer on first use.
// On this build a packed list is a plain block of argument bytes: it can be stored and read back
// as an address, but it is not a platform va_list (a 24-byte record on x86-64), so it cannot be
// handed to a native `v...` function.
#pragma once

#include <vector>

#include "memory/kv_pointer.h"
#include "runtime/casting.h"
#include "runtime/once.h"
#include "runtime/tuple.h"

namespace memory {

class KV_VA_LIST final : public ANY {
 public:
  RUNTIME_KIND(KV_VA_LIST, runtime::VA_LIST_KIND)
  KV_VA_LIST() { add_kind_bits(kind_bit); }

  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_VA_LIST>("KV_VA_LIST", {runtime::type_id_of<ANY>()});
  }
  RUNTIME_TYPE(KV_VA_LIST)

  // A list is made once, by one of the two creations: it keeps its value, or its offsets and
  // buffer, for its life, and a second creation is refused.
  //
  // The list whose value is stored at `p`, read once, now. The null address is refused.
  void make_from_pointer(void* p);
  // The list of the variable arguments of `args`, from item `va_start_index` on (1 to the count
  // + 1, which gives no variable arguments; another index is refused), standing at its first
  // variable argument.
  void make_from_args(Ref<runtime::TUPLE> args, int32_t va_start_index);
  // Moves the list to argument `i` of `args`.
  void go_to(int32_t i) { index_ = i; }

  // The native list value: the address of argument `index` in the packed buffer, or the value read
  // from native memory. An `index` outside `va_start_index` to the count + 1 is refused.
  [[nodiscard]] void* c_pointer();
  // Offsets of the variable arguments in the packed buffer, entry k (from 1) for argument k, the
  // last entry the total size. Made once; a failed first making is raised again. A list made from
  // native memory has no arguments: the void-target exception.
  const std::vector<int32_t>& byte_offset();
  // The packed buffer, null when there are no argument bytes. Made once, never released. An item
  // that no longer takes the bytes its offsets gave it raises "KV_VA_LIST.va_list".
  void* va_list();

  [[nodiscard]] const RefPtr<runtime::TUPLE>& args() const { return args_; }
  [[nodiscard]] int32_t va_start_index() const { return va_start_index_; }
  [[nodiscard]] int32_t index() const { return index_; }
  [[nodiscard]] void* direct_c_pointer() const { return direct_c_pointer_; }
  [[nodiscard]] void* indirect_c_pointer() const { return indirect_c_pointer_; }

 private:
  // Refuses the creation `operation` of a list that is made already.
  void refuse_if_made(const char* operation) const;
  // Bytes that item i takes in the buffer; refused items raise `refusal` or the unmatched-value
  // exception.
  [[nodiscard]] int32_t argument_size(int32_t i, const char* refusal) const;
  void write_argument(int32_t i, char* destination) const;

  RefPtr<runtime::TUPLE> args_;
  int32_t va_start_index_ = 0;
  int32_t index_ = 0;
  void* direct_c_pointer_ = nullptr;
  void* indirect_c_pointer_ = nullptr;
  runtime::ONCE<std::vector<int32_t>> byte_offset_;
  runtime::ONCE<void*> va_list_;
};

}  // namespace memory
