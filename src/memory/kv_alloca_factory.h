// KV_ALLOCA_FACTORY: scratch memory for the length of one call, in the role of a C stack
// allocation. A routine declares one factory value; every block taken from it is zero-filled and
// stays valid while the factory or any copy of it exists. A copy shares the list of blocks.
#pragma once

#include <list>

// The C library defines `alloca` as a macro; the factory's operation of that name must not be
// rewritten by it.
#include <alloca.h>
#undef alloca

#include "memory/kv_void_pointer.h"
#include "runtime/byte_buffer.h"

namespace memory {

class KV_ALLOCA_FACTORY {
 public:
  using BLOCKS = std::list<Ref<runtime::BYTE_BUFFER>>;

  // `make`: a new, empty list of blocks.
  KV_ALLOCA_FACTORY() : list_(new_list()) {}
  // Copied on assignment, also from a temporary: every copy shares the list, and none is left
  // without one.
  KV_ALLOCA_FACTORY(const KV_ALLOCA_FACTORY&) = default;
  KV_ALLOCA_FACTORY& operator=(const KV_ALLOCA_FACTORY&) = default;
  void make() { list_ = new_list(); }

  static TYPE_DESCRIPTION describe_type() {
    return {"KV_ALLOCA_FACTORY", {}, {runtime::type_id_of<ANY>()}, nullptr, runtime::ITEM_CODE::REFERENCE};
  }

  // A new zero-filled block of `n` bytes (a block of 0 bytes still has an address of its own),
  // kept in the list, as a void pointer with `byte_count` n. A negative n and 2147483647, which
  // `byte_count` would read as the extent marker, are refused before anything is allocated; "No
  // more memory" when none is left. Either way the list stays as it was.
  [[nodiscard]] KV_VOID_POINTER alloca(int32_t n);

  // The blocks handed out, in the order in which they were handed out.
  [[nodiscard]] const BLOCKS& allocated() const { return list_->blocks; }

 private:
  // The list shared by a factory value and its copies; the blocks go with the last of them.
  struct BLOCK_LIST final : ANY {
    BLOCKS blocks;
  };

  static Ref<BLOCK_LIST> new_list();

  Ref<BLOCK_LIST> list_;
};

}  // namespace memory
