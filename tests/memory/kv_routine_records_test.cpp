// KV_ROUTINE with records passed by value whose layouts describe their members: the callee gets
// what a C caller passes, in the registers or the memory that the classes of the members choose.
#include "memory/kv_routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kv_routine_callees.h"
#include "memory/kv_class.h"
#include "memory/kv_structure.h"
#include "memory/kv_typed_pointer.h"
#include "runtime/creation.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::TUPLE;

namespace {

// Record classes laid out as the C records of kv_routine_callees.h, each member mirrored in an
// attribute kept by index.
struct MEMBER_SPEC {
  const char* name;
  MEMBER_KIND kind;
  size_t offset;
  TYPE_ID (*object_type)() = nullptr;  // of array, record and pointer members
  std::vector<int32_t> dimensions = {};
  bool bit_field = false;
};

template <class NATIVE>
struct NATIVE_LAYOUT;

template <class NATIVE>
class LAID_OUT final : public KV_CLASS {
 public:
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<LAID_OUT>(std::string("LAID_OUT_") + NATIVE_LAYOUT<NATIVE>::name,
                                             {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(LAID_OUT)

  [[nodiscard]] int32_t structure_size() const override { return sizeof(NATIVE); }
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    KV_STRUCTURE::FIELDS members;
    int32_t index = 0;
    for (const MEMBER_SPEC& m : NATIVE_LAYOUT<NATIVE>::members())
      members.push_back(create<KV_STRUCTURE_FIELD>(&KV_STRUCTURE_FIELD::make, m.name, static_cast<int32_t>(m.kind),
                                                   static_cast<int32_t>(m.offset), ++index,
                                                   m.object_type ? m.object_type() : runtime::NO_TYPE, m.dimensions,
                                                   m.bit_field, 0));
    return create<KV_STRUCTURE>(&KV_STRUCTURE::make_struct, std::move(members));
  }
  [[nodiscard]] int32_t field_count() const override { return static_cast<int32_t>(attributes_.size()); }
  [[nodiscard]] runtime::FIELD_VALUE field(int32_t i) const override { return attributes_.at(i); }
  void set_field(int32_t i, const runtime::FIELD_VALUE& value) override { attributes_[i] = value; }

 protected:
  // Bit-field members are read as 0: the calls only need the record's bytes.
  [[nodiscard]] uint64_t read_bit_field(const char*) const override { return 0; }

 private:
  std::map<int32_t, runtime::FIELD_VALUE> attributes_;
};

#define NATIVE_MEMBER(NATIVE, MEMBER, KIND, ...) \
  MEMBER_SPEC { #MEMBER, MEMBER_KIND::KIND, offsetof(NATIVE, MEMBER) __VA_OPT__(, ) __VA_ARGS__ }
#define NATIVE_LAYOUT_OF(NATIVE, ...)                                    \
  template <>                                                            \
  struct NATIVE_LAYOUT<NATIVE> {                                         \
    static constexpr const char* name = #NATIVE;                         \
    static std::vector<MEMBER_SPEC> members() { return {__VA_ARGS__}; } \
  };

NATIVE_LAYOUT_OF(KV_TEST_DOUBLES, NATIVE_MEMBER(KV_TEST_DOUBLES, a, REAL_64), NATIVE_MEMBER(KV_TEST_DOUBLES, b, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_INT, NATIVE_MEMBER(KV_TEST_FLOAT_INT, f, REAL_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_INT, i, INTEGER_32))
NATIVE_LAYOUT_OF(KV_TEST_INT_FLOAT_DOUBLE, NATIVE_MEMBER(KV_TEST_INT_FLOAT_DOUBLE, i, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_INT_FLOAT_DOUBLE, f, REAL_32), NATIVE_MEMBER(KV_TEST_INT_FLOAT_DOUBLE, d, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_DOUBLE, NATIVE_MEMBER(KV_TEST_FLOAT_DOUBLE, f, REAL_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_DOUBLE, d, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_POINT, NATIVE_MEMBER(KV_TEST_POINT, x, REAL_32), NATIVE_MEMBER(KV_TEST_POINT, y, REAL_32))
NATIVE_LAYOUT_OF(KV_TEST_TAGGED_POINT, NATIVE_MEMBER(KV_TEST_TAGGED_POINT, tag, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_TAGGED_POINT, point, RECORD, &runtime::type_id_of<LAID_OUT<KV_TEST_POINT>>))
NATIVE_LAYOUT_OF(KV_TEST_FLOATS_DOUBLE,
                 NATIVE_MEMBER(KV_TEST_FLOATS_DOUBLE, v, ARRAY, &runtime::type_id_of<KV_REAL_32_ARRAY>, {2}),
                 NATIVE_MEMBER(KV_TEST_FLOATS_DOUBLE, d, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_WIDE, NATIVE_MEMBER(KV_TEST_WIDE, d, REAL_64), NATIVE_MEMBER(KV_TEST_WIDE, i, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_WIDE, f, REAL_32),
                 NATIVE_MEMBER(KV_TEST_WIDE, s, ARRAY, &runtime::type_id_of<KV_INTEGER_16_ARRAY>, {4}),
                 NATIVE_MEMBER(KV_TEST_WIDE, p, POINTER, &runtime::type_id_of<KV_VOID_POINTER>),
                 NATIVE_MEMBER(KV_TEST_WIDE, e, REAL_64))
// Bit fields have no offset of their own: they stand at the start of their storage unit.
NATIVE_LAYOUT_OF(KV_TEST_BITS_FLOAT_DOUBLE, MEMBER_SPEC{"flags", MEMBER_KIND::NATURAL_32, 0, nullptr, {}, true},
                 MEMBER_SPEC{"mode", MEMBER_KIND::NATURAL_32, 0, nullptr, {}, true},
                 NATIVE_MEMBER(KV_TEST_BITS_FLOAT_DOUBLE, f, REAL_32), NATIVE_MEMBER(KV_TEST_BITS_FLOAT_DOUBLE, d, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_THREE_BYTES, NATIVE_MEMBER(KV_TEST_THREE_BYTES, a, NATURAL_8),
                 NATIVE_MEMBER(KV_TEST_THREE_BYTES, b, NATURAL_8), NATIVE_MEMBER(KV_TEST_THREE_BYTES, c, NATURAL_8))

#undef NATIVE_LAYOUT_OF
#undef NATIVE_MEMBER

// A call of `callee` with a record that views a copy of `native`; `padding` is a range of bytes
// that are no member's, which the callee need not keep.
struct BY_VALUE_CASE {
  const char* name;
  void* callee;
  std::vector<unsigned char> native;
  Ref<KV_CLASS> record;
  std::pair<size_t, size_t> padding;
};

template <class NATIVE>
BY_VALUE_CASE by_value(void (*callee)(NATIVE, int32_t, double), const NATIVE& native,
                       std::pair<size_t, size_t> padding = {0, 0}) {
  std::vector<unsigned char> bytes(sizeof native);
  std::memcpy(bytes.data(), &native, sizeof native);
  Ref<KV_CLASS> record = create<LAID_OUT<NATIVE>>(&LAID_OUT<NATIVE>::make_from_pointer, static_cast<void*>(bytes.data()));
  return {NATIVE_LAYOUT<NATIVE>::name, reinterpret_cast<void*>(callee), std::move(bytes), std::move(record), padding};
}

// The C calling convention passes a record by the classes of its members (SSE registers for
// floating-point eightbytes): the callee gets the record and the arguments after it as a C caller
// would pass them.
TEST(KvRoutineRecord, RecordsArePassedByValueAsTheirMembersSay) {
  const KV_TEST_WIDE wide{-1.5, 7, 0.25f, {1, -2, 3, -4}, &kv_test_received, 1e300};
  const BY_VALUE_CASE cases[] = {
      by_value(&kv_test_doubles, KV_TEST_DOUBLES{1.5, -2.25}),
      by_value(&kv_test_float_int, KV_TEST_FLOAT_INT{0.5f, -9}),
      by_value(&kv_test_int_float_double, KV_TEST_INT_FLOAT_DOUBLE{-3, 2.5f, 6.125}),
      by_value(&kv_test_float_double, KV_TEST_FLOAT_DOUBLE{-0.75f, 3.5}, {4, 8}),
      by_value(&kv_test_tagged_point, KV_TEST_TAGGED_POINT{11, {1.25f, -8.5f}}),
      by_value(&kv_test_floats_double, KV_TEST_FLOATS_DOUBLE{{4.5f, -1.0f}, 0.125}),
      by_value(&kv_test_wide, wide),
      by_value(&kv_test_bits_float_double, KV_TEST_BITS_FLOAT_DOUBLE{21, 5, -4.0f, 0.0625}),
      by_value(&kv_test_three_bytes, KV_TEST_THREE_BYTES{0xA1, 0xB2, 0xC3}),
  };
  for (const BY_VALUE_CASE& c : cases) {
    kv_test_received = KV_TEST_RECEIVED{};
    created<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, c.callee)
        .call_procedure(*TUPLE::of(c.record, int32_t{-7}, 2.5));
    const KV_TEST_RECEIVED& r = kv_test_received;
    ASSERT_EQ(r.by_value_size, c.native.size()) << c.name;
    std::vector<unsigned char> received(r.by_value, r.by_value + r.by_value_size);
    std::vector<unsigned char> expected = c.native;
    std::fill(received.begin() + c.padding.first, received.begin() + c.padding.second, 0);
    std::fill(expected.begin() + c.padding.first, expected.begin() + c.padding.second, 0);
    EXPECT_EQ(received, expected) << c.name;
    EXPECT_EQ(r.by_value_after, -7) << c.name;
    EXPECT_EQ(r.by_value_real, 2.5) << c.name;
  }
}

}  // namespace
