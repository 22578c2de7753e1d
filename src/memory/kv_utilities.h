// KV_UTILITIES: services that the mirrored native code needs wherever it stands: the element-type
// lookup of the pointer and array containers, native string literals made once per text, and
// strings made from native NUL-terminated text. It has no state of its own; the integer layer's
// classes inherit it.
#pragma once

#include <string>
#include <unordered_map>

#include "memory/kv_typed_pointer.h"

namespace memory {

class KV_UTILITIES {
 public:
  using STRING_LITERALS = std::unordered_map<std::string, Ref<KV_INTEGER_8_ARRAY>>;

  // The type id of the class of a pointer to elements of type `t` (`is_pointer`) or of an array of
  // them: an exact row for ANY (pointers only), the plain types, REAL_96, KV_ROUTINE and KV_VA_LIST,
  // else by name for arrays, pointers and records (-1 when no class has that name). Raises
  // "effective_type_id: " and the name of `t` for any other type (BOOLEAN, the characters, ANY for
  // arrays), and refuses an id that names no type.
  static TYPE_ID effective_type_id(bool is_pointer, TYPE_ID t);

  // The native NUL-terminated copy of `s`: one array per text, the same object for every call with
  // the same characters, kept (and its address valid) for the rest of the run.
  static Ref<KV_INTEGER_8_ARRAY> string_literal(const std::string& s);
  // The table of the texts made so far, shared by the whole run.
  static const STRING_LITERALS& string_literals();

  // A new string holding the bytes at `p`'s address up to the first zero byte. Requires a
  // NUL-terminated text; a null address raises void target.
  static std::string string_from_c(const KV_POINTER_ANY& p);
};

}  // namespace memory
