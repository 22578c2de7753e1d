/*
 * Refuses element access with a developer exception and moves in steps of one byte, so plus(3)
 * passes an element size of 1.
 */
#include "memory/kv_void_pointer.h"

namespace memory {

RefPtr<ANY> KV_VOID_POINTER::i_th(int32_t) const { runtime::raise("Void pointers can't be dereferenced."); }

void KV_VOID_POINTER::set_i_th(const RefPtr<ANY>&, int32_t) { runtime::raise("Void pointers can't be dereferenced."); }

KV_VOID_POINTER KV_VOID_POINTER::plus(int32_t n) const { return pointer_further<KV_VOID_POINTER>(*this, n, 1); }

}  // namespace memory
