#include "memory/kv_va_list.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "memory/real_96.h"
#include "runtime/casting.h"

namespace memory {

namespace {

// Packed buffers stay valid for the rest of the run: native memory may keep their addresses.
std::vector<std::unique_ptr<char, decltype(&std::free)>>& packed_buffers() {
  static std::vector<std::unique_ptr<char, decltype(&std::free)>> buffers;
  return buffers;
}

}  // namespace

void KV_VA_LIST::refuse_if_made(const char* operation) const {
  if (args_ || indirect_c_pointer_)
    runtime::raise(std::string("KV_VA_LIST.") + operation + ": the list is made already");
}

void KV_VA_LIST::make_from_pointer(void* p) {
  refuse_if_made("make_from_pointer");
  if (!p) runtime::raise("KV_VA_LIST.make_from_pointer: null address");
  indirect_c_pointer_ = p;
  std::memcpy(&direct_c_pointer_, p, sizeof direct_c_pointer_);
}

void KV_VA_LIST::make_from_args(Ref<runtime::TUPLE> args, int32_t va_start_index) {
  refuse_if_made("make_from_args");
  if (va_start_index < 1 || va_start_index > args->count() + 1)
    runtime::raise("KV_VA_LIST.make_from_args: va_start_index " + std::to_string(va_start_index) + " outside 1 to " +
                   std::to_string(args->count() + 1));
  args_ = std::move(args);
  va_start_index_ = va_start_index;
  index_ = va_start_index;
}

void* KV_VA_LIST::c_pointer() {
  if (!args_) return direct_c_pointer_;
  char* buffer = static_cast<char*>(va_list());
  // Arguments va_start_index to count, and the end of the last one.
  const int64_t k = int64_t{index_} - va_start_index_;
  const std::vector<int32_t>& offsets = byte_offset();
  if (k < 0 || static_cast<uint64_t>(k) >= offsets.size())
    runtime::raise("KV_VA_LIST.c_pointer: index " + std::to_string(index_) + " outside " +
                   std::to_string(va_start_index_) + " to " + std::to_string(args_->count() + 1));
  return buffer + offsets[static_cast<size_t>(k)];
}

int32_t KV_VA_LIST::argument_size(int32_t i, const char* refusal) const {
  using runtime::ITEM_CODE;
  // Each item takes its own width, with no promotion or padding; a kind without a case raises the
  // unmatched-value exception.
  switch (args_->item_code(i)) {
    case ITEM_CODE::REAL_64:
    case ITEM_CODE::INTEGER_64:
    case ITEM_CODE::NATURAL_64: return 8;
    case ITEM_CODE::REAL_32:
    case ITEM_CODE::INTEGER_32:
    case ITEM_CODE::NATURAL_32: return 4;
    case ITEM_CODE::INTEGER_16:
    case ITEM_CODE::NATURAL_16: return 2;
    case ITEM_CODE::INTEGER_8:
    case ITEM_CODE::NATURAL_8: return 1;
    case ITEM_CODE::REFERENCE: {
      const ANY* object = args_->reference_item(i).ptr();
      if (runtime::isa<KV_POINTER_ANY>(object)) return sizeof(void*);
      if (boxed_real_96(object)) return REAL_96::byte_size;
      runtime::raise(refusal);
    }
    default: runtime::raise_unmatched_value();
  }
}

void KV_VA_LIST::write_argument(int32_t i, char* destination) const {
  if (args_->item_code(i) != runtime::ITEM_CODE::REFERENCE) {
    std::memcpy(destination, args_->item_address(i), static_cast<size_t>(argument_size(i, "KV_VA_LIST.va_list")));
    return;
  }
  const ANY* object = args_->reference_item(i).ptr();
  if (const auto* pointer = runtime::dyn_cast<KV_POINTER_ANY>(object)) {
    // The native address held by the pointer object is packed, not the address of the object.
    void* address = pointer->c_pointer();
    std::memcpy(destination, &address, sizeof address);
  } else if (const REAL_96* real = boxed_real_96(object)) {
    std::memcpy(destination, real->item_address(), REAL_96::byte_size);
  } else {
    runtime::raise("KV_VA_LIST.va_list");
  }
}

const std::vector<int32_t>& KV_VA_LIST::byte_offset() {
  return byte_offset_.get([this] {
    // A list made from native memory has no arguments to lay out.
    if (!args_) runtime::raise_void_target();
    // One more offset than arguments: with start 2 and items 2 and 3 of types INTEGER_32 and
    // REAL_64, m is 2 and the offsets are 0, 4, 12. The REAL_64 then lies at 4, unaligned, which
    // is why values are written with memcpy.
    const int32_t m = args_->count() - va_start_index_ + 1;
    std::vector<int32_t> offsets(static_cast<size_t>(m) + 1, 0);
    for (int32_t k = 1; k <= m; ++k)
      offsets[k] = offsets[k - 1] + argument_size(va_start_index_ + k - 1, "KV_VA_LIST.byte_offset");
    return offsets;
  });
}

void* KV_VA_LIST::va_list() {
  return va_list_.get([this]() -> void* {
    const std::vector<int32_t>& offsets = byte_offset();
    const int32_t total = offsets.back();
    if (total <= 0) return nullptr;
    // Owned locally while it is filled, so an exception from a refused argument frees it.
    std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::malloc(static_cast<size_t>(total))),
                                                       &std::free);
    for (size_t k = 0; k + 1 < offsets.size(); ++k) {
      const int32_t i = va_start_index_ + static_cast<int32_t>(k);
      // An item whose kind changed since the offsets were made may no longer fit its place.
      if (argument_size(i, "KV_VA_LIST.va_list") != offsets[k + 1] - offsets[k]) runtime::raise("KV_VA_LIST.va_list");
      write_argument(i, buffer.get() + offsets[k]);
    }
    // Growth of the table moves the owners, not the blocks, so addresses given out earlier stay
    // valid.
    return packed_buffers().emplace_back(std::move(buffer)).get();
  });
}

}  // namespace memory
