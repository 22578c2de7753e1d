// Record classes for the container tests: memberless layouts of a fixed size whose bytes are read
// and written as 8-byte words, with a count of the objects made by the default constructor (the
// raw objects and the element views).
#pragma once

#include <cstring>

#include "memory/kv_class.h"
#include "memory/kv_structure.h"
#include "runtime/creation.h"

namespace container_test {

template <class SELF, int32_t SIZE>
class FIXED_SIZE_RECORD : public memory::KV_CLASS {
 public:
  static constexpr int32_t size = SIZE;
  static inline int made = 0;

  FIXED_SIZE_RECORD() { ++made; }
  FIXED_SIZE_RECORD(FIXED_SIZE_RECORD&&) noexcept = default;

  void make_from_pointer(void* p) override { become_view(p); }
  [[nodiscard]] int32_t structure_size() const override { return SIZE; }
  [[nodiscard]] memory::Ref<memory::KV_STRUCTURE> structure() const override {
    return runtime::create<memory::KV_STRUCTURE>(&memory::KV_STRUCTURE::make_struct, memory::KV_STRUCTURE::FIELDS{});
  }

  [[nodiscard]] uint64_t word(int32_t k) const {
    uint64_t w;
    std::memcpy(&w, static_cast<const char*>(internal_c_pointer_) + 8 * k, 8);
    return w;
  }
  void set_word(int32_t k, uint64_t w) { std::memcpy(static_cast<char*>(internal_c_pointer_) + 8 * k, &w, 8); }
};

#define CONTAINER_TEST_RECORD(NAME, SIZE)                                                                  \
  class NAME final : public FIXED_SIZE_RECORD<NAME, SIZE> {                                               \
   public:                                                                                                 \
    static memory::TYPE_DESCRIPTION describe_type() {                                                      \
      return runtime::describe_class<NAME>(#NAME, {runtime::type_id_of<memory::KV_CLASS>()});              \
    }                                                                                                      \
    RUNTIME_TYPE(NAME)                                                                                     \
  };

// The record of most tests: 16 bytes, like the integer record of this build.
CONTAINER_TEST_RECORD(TEST_RECORD, 16)
// Records that one test each uses, so that their table entries are still unknown when it starts.
CONTAINER_TEST_RECORD(SIZE_LOOKUP_RECORD, 24)
CONTAINER_TEST_RECORD(NAME_LOOKUP_RECORD, 8)

#undef CONTAINER_TEST_RECORD

}  // namespace container_test
