/*
 * Converts between a shared 12-byte buffer and the native long double, through which comparison
 * and formatting both go. Reads build a fresh native value, while writes change the buffer in
 * place, so copies sharing it change too.
 */
#include "memory/real_96.h"

#include <cstdio>
#include <cstring>

#include "runtime/box.h"
#include "runtime/casting.h"

namespace memory {

namespace {
constexpr size_t value_bytes = 10;
static_assert(sizeof(long double) >= value_bytes);
}  // namespace

REAL_96::REAL_96() : data_(runtime::BYTE_BUFFER::make(byte_size)) {}

long double REAL_96::to_native() const {
  long double value;
  // Only ten bytes are copied in below, so without this the remaining bytes of the long double
  // would be indeterminate.
  std::memset(&value, 0, sizeof value);
  std::memcpy(&value, item_address(), value_bytes);
  return value;
}

// Bytes 10 and 11 of the buffer keep what they held.
void REAL_96::set_from_native(long double value) { std::memcpy(item_address(), &value, value_bytes); }

bool REAL_96::is_equal(const REAL_96& other) const { return to_native() == other.to_native(); }

bool REAL_96::is_less(const REAL_96& other) const { return to_native() < other.to_native(); }

std::string REAL_96::out() const {
  char text[100];
  const int length = std::snprintf(text, sizeof text, "%Lf", to_native());
  // The length leaves out the terminating null, so 99 characters still fit and 100 take the second
  // pass.
  if (length < static_cast<int>(sizeof text)) return std::string(text, static_cast<size_t>(length));
  // Longer than the buffer: format again at full length.
  std::string whole(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(whole.data(), whole.size(), "%Lf", to_native());
  whole.pop_back();
  return whole;
}

const REAL_96* boxed_real_96(const runtime::ANY* object) {
  const auto* boxed = object ? runtime::dyn_cast<runtime::BOX<REAL_96>>(object) : nullptr;
  return boxed ? &boxed->item() : nullptr;
}

}  // namespace memory
