#include "memory/kv_va_list_pointer.h"

#include "memory/plain_element.h"
#include "runtime/creation.h"

namespace memory {

Ref<KV_VA_LIST> OBJECT_ELEMENT<KV_VA_LIST>::load(const void* address) {
  // The list reads its value from the address it is made on; it does not write there.
  return runtime::create<KV_VA_LIST>(&KV_VA_LIST::make_from_pointer, const_cast<void*>(address));
}

void OBJECT_ELEMENT<KV_VA_LIST>::store(void* address, const Ref<KV_VA_LIST>& v) {
  if (!v.ptr()) runtime::raise_void_target();
  PLAIN_ELEMENT_BITS<void*>::store(address, v->c_pointer());
}

}  // namespace memory
