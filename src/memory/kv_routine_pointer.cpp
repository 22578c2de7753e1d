/*
 * Converts between routine objects and bare native addresses. Only the address crosses, so a
 * callable held by a routine is not carried through a store and a later load.
 */
#include "memory/kv_routine_pointer.h"

#include "memory/plain_element.h"
#include "runtime/creation.h"

namespace memory {

Ref<KV_ROUTINE> OBJECT_ELEMENT<KV_ROUTINE>::load(const void* address) {
  return runtime::create<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, PLAIN_ELEMENT_BITS<void*>::load(address));
}

void OBJECT_ELEMENT<KV_ROUTINE>::store(void* address, const Ref<KV_ROUTINE>& v) {
  if (!v.ptr()) runtime::raise_void_target();
  PLAIN_ELEMENT_BITS<void*>::store(address, v->c_pointer());
}

}  // namespace memory
