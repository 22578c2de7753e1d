// KV_ROUTINE with records passed by value whose layouts describe their members: the callee gets
// what a C caller passes, in the registers or the memory that the classes of the members choose.
#include "memory/kv_routine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kv_routine_callees.h"
#include "memory/kv_class.h"
#include "memory/kv_class_array.h"
#include "memory/kv_real_96_pointer.h"
#include "memory/kv_structure.h"
#include "memory/kv_typed_pointer.h"
#include "memory/real_96.h"
#include "runtime/box.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::TUPLE;

namespace {

// Record classes laid out as the C records and unions of kv_routine_callees.h, each member
// mirrored in an attribute kept by index.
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

  // REAL_96 members are read into the values of their attributes.
  LAID_OUT() {
    const std::vector<MEMBER_SPEC> members = NATIVE_LAYOUT<NATIVE>::members();
    for (size_t i = 0; i < members.size(); ++i)
      if (members[i].kind == MEMBER_KIND::REAL_96)
        attributes_[static_cast<int32_t>(i) + 1] = RefPtr<ANY>(runtime::box(REAL_96()));
  }

  [[nodiscard]] int32_t structure_size() const override { return sizeof(NATIVE); }
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    KV_STRUCTURE::FIELDS members;
    int32_t index = 0;
    for (const MEMBER_SPEC& m : NATIVE_LAYOUT<NATIVE>::members())
      members.push_back(create<KV_STRUCTURE_FIELD>(&KV_STRUCTURE_FIELD::make, m.name, static_cast<int32_t>(m.kind),
                                                   static_cast<int32_t>(m.offset), ++index,
                                                   m.object_type ? m.object_type() : runtime::NO_TYPE, m.dimensions,
                                                   m.bit_field, 0));
    Ref<KV_STRUCTURE> layout = create<KV_STRUCTURE>(&KV_STRUCTURE::make, !std::is_union_v<NATIVE>, std::move(members));
    layout->set_alignment(NATIVE_LAYOUT<NATIVE>::alignment);
    return layout;
  }
  [[nodiscard]] int32_t field_count() const override { return static_cast<int32_t>(attributes_.size()); }
  // An attribute not set yet is void, as every attribute of a raw object is.
  [[nodiscard]] runtime::FIELD_VALUE field(int32_t i) const override {
    const auto found = attributes_.find(i);
    return found != attributes_.end() ? found->second : runtime::FIELD_VALUE(RefPtr<ANY>());
  }
  void set_field(int32_t i, const runtime::FIELD_VALUE& value) override { attributes_[i] = value; }

 protected:
  // Bit-field members are read as 0: the calls only need the record's bytes.
  [[nodiscard]] uint64_t read_bit_field(const char*) const override { return 0; }

 private:
  std::map<int32_t, runtime::FIELD_VALUE> attributes_;
};

#define NATIVE_MEMBER(NATIVE, MEMBER, KIND, ...) \
  MEMBER_SPEC { #MEMBER, MEMBER_KIND::KIND, offsetof(NATIVE, MEMBER) __VA_OPT__(, ) __VA_ARGS__ }
// A layout's alignment is 0, not given, unless ALIGNED_NATIVE_LAYOUT_OF gives the record's own.
#define NATIVE_LAYOUT_ALIGNED_TO(NATIVE, ALIGNMENT, ...)                 \
  template <>                                                            \
  struct NATIVE_LAYOUT<NATIVE> {                                         \
    static constexpr const char* name = #NATIVE;                         \
    static constexpr int32_t alignment = ALIGNMENT;                      \
    static std::vector<MEMBER_SPEC> members() { return {__VA_ARGS__}; } \
  };
#define NATIVE_LAYOUT_OF(NATIVE, ...) NATIVE_LAYOUT_ALIGNED_TO(NATIVE, 0, __VA_ARGS__)
#define ALIGNED_NATIVE_LAYOUT_OF(NATIVE, ...) NATIVE_LAYOUT_ALIGNED_TO(NATIVE, alignof(NATIVE), __VA_ARGS__)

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
NATIVE_LAYOUT_OF(KV_TEST_PARTLY_DESCRIBED, NATIVE_MEMBER(KV_TEST_PARTLY_DESCRIBED, f, REAL_32),
                 NATIVE_MEMBER(KV_TEST_PARTLY_DESCRIBED, g, REAL_32))

NATIVE_LAYOUT_OF(KV_TEST_DOUBLE_OR_FLOAT, NATIVE_MEMBER(KV_TEST_DOUBLE_OR_FLOAT, d, REAL_64),
                 NATIVE_MEMBER(KV_TEST_DOUBLE_OR_FLOAT, f, REAL_32))
NATIVE_LAYOUT_OF(KV_TEST_TWO_DOUBLES,
                 NATIVE_MEMBER(KV_TEST_TWO_DOUBLES, d, ARRAY, &runtime::type_id_of<KV_REAL_64_ARRAY>, {2}))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_UNION, NATIVE_MEMBER(KV_TEST_FLOAT_UNION, f, REAL_32))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_AND_UNION, NATIVE_MEMBER(KV_TEST_FLOAT_AND_UNION, a, REAL_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_AND_UNION, b, RECORD, &runtime::type_id_of<LAID_OUT<KV_TEST_FLOAT_UNION>>))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_OR_INT, NATIVE_MEMBER(KV_TEST_FLOAT_OR_INT, f, REAL_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_OR_INT, i, INTEGER_32))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_AND_MIXED_UNION, NATIVE_MEMBER(KV_TEST_FLOAT_AND_MIXED_UNION, a, REAL_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_AND_MIXED_UNION, b, RECORD,
                               &runtime::type_id_of<LAID_OUT<KV_TEST_FLOAT_OR_INT>>))
NATIVE_LAYOUT_OF(KV_TEST_DOUBLE_INT64, NATIVE_MEMBER(KV_TEST_DOUBLE_INT64, a, REAL_64),
                 NATIVE_MEMBER(KV_TEST_DOUBLE_INT64, b, INTEGER_64))
NATIVE_LAYOUT_OF(KV_TEST_DOUBLES_OR_DOUBLE_INT64,
                 NATIVE_MEMBER(KV_TEST_DOUBLES_OR_DOUBLE_INT64, d, ARRAY, &runtime::type_id_of<KV_REAL_64_ARRAY>, {2}),
                 NATIVE_MEMBER(KV_TEST_DOUBLES_OR_DOUBLE_INT64, s, RECORD,
                               &runtime::type_id_of<LAID_OUT<KV_TEST_DOUBLE_INT64>>))
NATIVE_LAYOUT_OF(KV_TEST_TAG_AND_UNION, NATIVE_MEMBER(KV_TEST_TAG_AND_UNION, tag, INTEGER_64),
                 NATIVE_MEMBER(KV_TEST_TAG_AND_UNION, u, RECORD,
                               &runtime::type_id_of<LAID_OUT<KV_TEST_DOUBLE_OR_FLOAT>>))
// A REAL_96 member mirrors a long double of this build: its 10 value bytes at the member's offset,
// in the 16 bytes that C gives a long double.
NATIVE_LAYOUT_OF(KV_TEST_LONG_DOUBLE, NATIVE_MEMBER(KV_TEST_LONG_DOUBLE, x, REAL_96))
NATIVE_LAYOUT_OF(KV_TEST_TAG_AND_LONG_DOUBLE, NATIVE_MEMBER(KV_TEST_TAG_AND_LONG_DOUBLE, tag, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_TAG_AND_LONG_DOUBLE, x, REAL_96))
NATIVE_LAYOUT_OF(KV_TEST_PACKED_INT_LONG_DOUBLE, NATIVE_MEMBER(KV_TEST_PACKED_INT_LONG_DOUBLE, a, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_PACKED_INT_LONG_DOUBLE, x, REAL_96))
NATIVE_LAYOUT_OF(KV_TEST_PACKED_LONG_DOUBLE_32, NATIVE_MEMBER(KV_TEST_PACKED_LONG_DOUBLE_32, a, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_PACKED_LONG_DOUBLE_32, x, REAL_96),
                 NATIVE_MEMBER(KV_TEST_PACKED_LONG_DOUBLE_32, b, ARRAY, &runtime::type_id_of<KV_INTEGER_32_ARRAY>, {3}))

NATIVE_LAYOUT_OF(KV_TEST_PACKED_INT_INT64, NATIVE_MEMBER(KV_TEST_PACKED_INT_INT64, a, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_PACKED_INT_INT64, b, INTEGER_64))
NATIVE_LAYOUT_OF(KV_TEST_PACKED_BYTE_INT16, NATIVE_MEMBER(KV_TEST_PACKED_BYTE_INT16, c, NATURAL_8),
                 NATIVE_MEMBER(KV_TEST_PACKED_BYTE_INT16, s, INTEGER_16))
NATIVE_LAYOUT_OF(KV_TEST_PACKED_BYTE_DOUBLE, NATIVE_MEMBER(KV_TEST_PACKED_BYTE_DOUBLE, c, NATURAL_8),
                 NATIVE_MEMBER(KV_TEST_PACKED_BYTE_DOUBLE, d, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_PACKED_INT64_INT, NATIVE_MEMBER(KV_TEST_PACKED_INT64_INT, b, INTEGER_64),
                 NATIVE_MEMBER(KV_TEST_PACKED_INT64_INT, a, INTEGER_32))
NATIVE_LAYOUT_OF(KV_TEST_PACKED_DOUBLE_FLOAT, NATIVE_MEMBER(KV_TEST_PACKED_DOUBLE_FLOAT, d, REAL_64),
                 NATIVE_MEMBER(KV_TEST_PACKED_DOUBLE_FLOAT, f, REAL_32))
NATIVE_LAYOUT_OF(KV_TEST_BYTE_AND_PACKED, NATIVE_MEMBER(KV_TEST_BYTE_AND_PACKED, c, NATURAL_8),
                 NATIVE_MEMBER(KV_TEST_BYTE_AND_PACKED, p, RECORD,
                               &runtime::type_id_of<LAID_OUT<KV_TEST_PACKED_INT64_INT>>))

NATIVE_LAYOUT_OF(KV_TEST_DOUBLE_IN, NATIVE_MEMBER(KV_TEST_DOUBLE_IN, d, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_DOUBLE_IN_IN,
                 NATIVE_MEMBER(KV_TEST_DOUBLE_IN_IN, in, RECORD, &runtime::type_id_of<LAID_OUT<KV_TEST_DOUBLE_IN>>))
NATIVE_LAYOUT_OF(KV_TEST_NESTED_DOUBLES,
                 NATIVE_MEMBER(KV_TEST_NESTED_DOUBLES, e, ARRAY,
                               &runtime::type_id_of<KV_CLASS_ARRAY<LAID_OUT<KV_TEST_DOUBLE_IN_IN>>>, {1}))
NATIVE_LAYOUT_OF(KV_TEST_FLOATS, NATIVE_MEMBER(KV_TEST_FLOATS, v, ARRAY, &runtime::type_id_of<KV_REAL_32_ARRAY>, {2}))
NATIVE_LAYOUT_OF(KV_TEST_NESTED_FLOATS,
                 NATIVE_MEMBER(KV_TEST_NESTED_FLOATS, e, ARRAY,
                               &runtime::type_id_of<KV_CLASS_ARRAY<LAID_OUT<KV_TEST_FLOATS>>>, {1}))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_IN, NATIVE_MEMBER(KV_TEST_FLOAT_IN, b, REAL_32))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_AND_FLOAT_IN, NATIVE_MEMBER(KV_TEST_FLOAT_AND_FLOAT_IN, a, REAL_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_AND_FLOAT_IN, in, RECORD,
                               &runtime::type_id_of<LAID_OUT<KV_TEST_FLOAT_IN>>))
NATIVE_LAYOUT_OF(KV_TEST_NESTED_FLOAT_PAIRS,
                 NATIVE_MEMBER(KV_TEST_NESTED_FLOAT_PAIRS, e, ARRAY,
                               &runtime::type_id_of<KV_CLASS_ARRAY<LAID_OUT<KV_TEST_FLOAT_AND_FLOAT_IN>>>, {2}))
ALIGNED_NATIVE_LAYOUT_OF(KV_TEST_PACKED_FLOAT_INT16, NATIVE_MEMBER(KV_TEST_PACKED_FLOAT_INT16, f, REAL_32),
                         NATIVE_MEMBER(KV_TEST_PACKED_FLOAT_INT16, s, NATURAL_16))
NATIVE_LAYOUT_OF(KV_TEST_PACKED_PAIRS_AND_FLOAT,
                 NATIVE_MEMBER(KV_TEST_PACKED_PAIRS_AND_FLOAT, e, ARRAY,
                               &runtime::type_id_of<KV_CLASS_ARRAY<LAID_OUT<KV_TEST_PACKED_FLOAT_INT16>>>, {2}),
                 NATIVE_MEMBER(KV_TEST_PACKED_PAIRS_AND_FLOAT, g, REAL_32))
NATIVE_LAYOUT_OF(KV_TEST_LONG_DOUBLE_IN, NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_IN, in, RECORD,
                                                       &runtime::type_id_of<LAID_OUT<KV_TEST_LONG_DOUBLE>>))
NATIVE_LAYOUT_OF(KV_TEST_NESTED_LONG_DOUBLES,
                 NATIVE_MEMBER(KV_TEST_NESTED_LONG_DOUBLES, e, ARRAY,
                               &runtime::type_id_of<KV_CLASS_ARRAY<LAID_OUT<KV_TEST_LONG_DOUBLE_IN>>>, {1}))
NATIVE_LAYOUT_OF(KV_TEST_LONG_DOUBLE_OR_INT64S, NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_INT64S, x, REAL_96),
                 NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_INT64S, i, ARRAY, &runtime::type_id_of<KV_INTEGER_64_ARRAY>, {2}))
NATIVE_LAYOUT_OF(KV_TEST_FLOAT_INT_INT64, NATIVE_MEMBER(KV_TEST_FLOAT_INT_INT64, a, REAL_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_INT_INT64, b, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_FLOAT_INT_INT64, c, INTEGER_64))
NATIVE_LAYOUT_OF(KV_TEST_LONG_DOUBLE_OR_RECORD, NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_RECORD, x, REAL_96),
                 NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_RECORD, s, RECORD,
                               &runtime::type_id_of<LAID_OUT<KV_TEST_FLOAT_INT_INT64>>))
NATIVE_LAYOUT_OF(KV_TEST_LONG_DOUBLE_OR_DOUBLES, NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_DOUBLES, x, REAL_96),
                 NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_DOUBLES, d, ARRAY, &runtime::type_id_of<KV_REAL_64_ARRAY>, {2}))
NATIVE_LAYOUT_OF(KV_TEST_LONG_DOUBLE_OR_INT64, NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_INT64, x, REAL_96),
                 NATIVE_MEMBER(KV_TEST_LONG_DOUBLE_OR_INT64, i, INTEGER_64))
ALIGNED_NATIVE_LAYOUT_OF(KV_TEST_PACKED_LONG_DOUBLE_INTS, NATIVE_MEMBER(KV_TEST_PACKED_LONG_DOUBLE_INTS, x, REAL_96),
                         NATIVE_MEMBER(KV_TEST_PACKED_LONG_DOUBLE_INTS, a, ARRAY,
                                       &runtime::type_id_of<KV_INTEGER_32_ARRAY>, {4}))
NATIVE_LAYOUT_OF(KV_TEST_INT_DOUBLE, NATIVE_MEMBER(KV_TEST_INT_DOUBLE, i, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_INT_DOUBLE, d, REAL_64))
NATIVE_LAYOUT_OF(KV_TEST_INTS_FLOAT, NATIVE_MEMBER(KV_TEST_INTS_FLOAT, i, INTEGER_32),
                 NATIVE_MEMBER(KV_TEST_INTS_FLOAT, j, INTEGER_32), NATIVE_MEMBER(KV_TEST_INTS_FLOAT, f, REAL_32))

// Layouts of the 32-bit target, whose long double takes 12 bytes: no C record of this build has
// them.
struct I386_TAGGED_LONG_DOUBLE {
  int32_t tag;
  unsigned char x[12];
};
struct I386_LONG_DOUBLES {
  unsigned char x[24];
};
NATIVE_LAYOUT_OF(I386_TAGGED_LONG_DOUBLE, NATIVE_MEMBER(I386_TAGGED_LONG_DOUBLE, tag, INTEGER_32),
                 NATIVE_MEMBER(I386_TAGGED_LONG_DOUBLE, x, REAL_96))
NATIVE_LAYOUT_OF(I386_LONG_DOUBLES,
                 NATIVE_MEMBER(I386_LONG_DOUBLES, x, ARRAY, &runtime::type_id_of<KV_REAL_96_ARRAY>, {2}))

#undef ALIGNED_NATIVE_LAYOUT_OF
#undef NATIVE_LAYOUT_OF
#undef NATIVE_LAYOUT_ALIGNED_TO
#undef NATIVE_MEMBER

// What a call passes before the record: nothing; seven 64-bit integers, which take every integer
// register; or five and a double, which leave the last integer register and take the first SSE one.
enum class LEADING { NOTHING, SEVEN_INTEGERS, FIVE_INTEGERS_AND_A_DOUBLE };
constexpr int64_t leading_integers[7] = {11, -22, 33, -44, 55, -66, 77};
constexpr double leading_real = 6.5;

// A call of `callee` with a record that views a copy of `native`, after the leading arguments;
// `padding` are ranges of bytes that are no member's (or no value bytes of a long double), which
// the callee need not keep.
using BYTE_RANGES = std::vector<std::pair<size_t, size_t>>;
struct BY_VALUE_CASE {
  const char* name;
  void* callee;
  std::vector<unsigned char> native;
  Ref<KV_CLASS> record;
  BYTE_RANGES padding;
  LEADING leading = LEADING::NOTHING;
};

// A record that views `bytes`, a copy of a native record.
struct VIEWED_COPY {
  std::vector<unsigned char> bytes;
  Ref<KV_CLASS> record;
};

template <class NATIVE>
VIEWED_COPY viewed_copy(const NATIVE& native) {
  std::vector<unsigned char> bytes(sizeof native);
  std::memcpy(bytes.data(), &native, sizeof native);
  Ref<KV_CLASS> record = create<LAID_OUT<NATIVE>>(&LAID_OUT<NATIVE>::make_from_pointer, static_cast<void*>(bytes.data()));
  return {std::move(bytes), std::move(record)};
}

template <class NATIVE, class CALLEE>
BY_VALUE_CASE by_value_after(LEADING leading, CALLEE* callee, const NATIVE& native, BYTE_RANGES padding) {
  VIEWED_COPY copy = viewed_copy(native);
  return {NATIVE_LAYOUT<NATIVE>::name, reinterpret_cast<void*>(callee), std::move(copy.bytes), std::move(copy.record),
          std::move(padding), leading};
}

template <class NATIVE>
BY_VALUE_CASE by_value(void (*callee)(NATIVE, int32_t, double), const NATIVE& native, BYTE_RANGES padding = {}) {
  return by_value_after(LEADING::NOTHING, callee, native, std::move(padding));
}

template <class NATIVE>
BY_VALUE_CASE by_value_after_seven(void (*callee)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, NATIVE,
                                                  int32_t, double),
                                   const NATIVE& native, BYTE_RANGES padding = {}) {
  return by_value_after(LEADING::SEVEN_INTEGERS, callee, native, std::move(padding));
}

template <class NATIVE>
BY_VALUE_CASE by_value_after_five(void (*callee)(int64_t, int64_t, int64_t, int64_t, int64_t, double, NATIVE, int32_t,
                                                 double),
                                  const NATIVE& native, BYTE_RANGES padding = {}) {
  return by_value_after(LEADING::FIVE_INTEGERS_AND_A_DOUBLE, callee, native, std::move(padding));
}

// The arguments of the call of `c`: the leading ones, the record, −7 and 2.5.
Ref<TUPLE> arguments_of(const BY_VALUE_CASE& c) {
  const int64_t* n = leading_integers;
  if (c.leading == LEADING::NOTHING) return TUPLE::of(c.record, int32_t{-7}, 2.5);
  if (c.leading == LEADING::SEVEN_INTEGERS)
    return TUPLE::of(n[0], n[1], n[2], n[3], n[4], n[5], n[6], c.record, int32_t{-7}, 2.5);
  return TUPLE::of(n[0], n[1], n[2], n[3], n[4], leading_real, c.record, int32_t{-7}, 2.5);
}

// The leading arguments that the callee of `c` got, as the call passed them.
void expect_leading_passed(const BY_VALUE_CASE& c) {
  const KV_TEST_RECEIVED& r = kv_test_received;
  const size_t count = c.leading == LEADING::SEVEN_INTEGERS ? 7 : c.leading == LEADING::NOTHING ? 0 : 5;
  EXPECT_EQ(std::vector<int64_t>(r.leading_integers, r.leading_integers + count),
            std::vector<int64_t>(leading_integers, leading_integers + count))
      << c.name;
  EXPECT_EQ(r.leading_real, c.leading == LEADING::FIVE_INTEGERS_AND_A_DOUBLE ? leading_real : 0.0) << c.name;
}

// The bytes that a callee kept, `padding` zeroed.
std::vector<unsigned char> kept(const unsigned char* bytes, size_t size, const BYTE_RANGES& padding) {
  std::vector<unsigned char> kept(bytes, bytes + size);
  for (const auto& [first, end] : padding) std::fill(kept.begin() + first, kept.begin() + end, 0);
  return kept;
}

// Calls the callee of `c` with its leading arguments, the record, −7 and 2.5: it gets them all, the
// record's bytes among them.
void expect_passed(const BY_VALUE_CASE& c) {
  kv_test_received = KV_TEST_RECEIVED{};
  created<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, c.callee).call_procedure(*arguments_of(c));
  const KV_TEST_RECEIVED& r = kv_test_received;
  expect_leading_passed(c);
  ASSERT_EQ(r.calls, 1) << c.name;
  ASSERT_EQ(r.by_value_size, c.native.size()) << c.name;
  EXPECT_EQ(kept(r.by_value, r.by_value_size, c.padding), kept(c.native.data(), c.native.size(), c.padding)) << c.name;
  EXPECT_EQ(r.by_value_after, -7) << c.name;
  EXPECT_EQ(r.by_value_real, 2.5) << c.name;
}

// The C calling convention passes a record by the classes of its members (SSE registers for
// floating-point eightbytes): the callee gets the record and the arguments after it as a C caller
// would pass them.
KV_TEST_WIDE a_wide_record() { return {-1.5, 7, 0.25f, {1, -2, 3, -4}, &kv_test_received, 1e300}; }

// Calls `callee` with a record of 40 bytes, which goes in memory, then `second`, −7 and 2.5: the
// callee gets the first record, the long double of the second and both numbers.
template <class SECOND>
void expect_passed_after_a_wide_record(void (*callee)(KV_TEST_WIDE, SECOND, int32_t, double), const SECOND& second) {
  kv_test_received = KV_TEST_RECEIVED{};
  const VIEWED_COPY first = viewed_copy(a_wide_record());
  const VIEWED_COPY next = viewed_copy(second);
  created<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, reinterpret_cast<void*>(callee))
      .call_procedure(*TUPLE::of(first.record, next.record, int32_t{-7}, 2.5));
  const KV_TEST_RECEIVED& r = kv_test_received;
  const long double x = second.x;
  EXPECT_EQ(std::vector<unsigned char>(r.by_value, r.by_value + r.by_value_size), first.bytes)
      << NATIVE_LAYOUT<SECOND>::name;
  EXPECT_EQ(r.r80, x) << NATIVE_LAYOUT<SECOND>::name;
  EXPECT_EQ(r.by_value_after, -7) << NATIVE_LAYOUT<SECOND>::name;
  EXPECT_EQ(r.by_value_real, 2.5) << NATIVE_LAYOUT<SECOND>::name;
}

TEST(KvRoutineRecord, RecordsArePassedByValueAsTheirMembersSay) {
  const BY_VALUE_CASE cases[] = {
      by_value(&kv_test_doubles, KV_TEST_DOUBLES{1.5, -2.25}),
      by_value(&kv_test_float_int, KV_TEST_FLOAT_INT{0.5f, -9}),
      by_value(&kv_test_int_float_double, KV_TEST_INT_FLOAT_DOUBLE{-3, 2.5f, 6.125}),
      by_value(&kv_test_float_double, KV_TEST_FLOAT_DOUBLE{-0.75f, 3.5}, {{4, 8}}),
      by_value(&kv_test_tagged_point, KV_TEST_TAGGED_POINT{11, {1.25f, -8.5f}}),
      by_value(&kv_test_floats_double, KV_TEST_FLOATS_DOUBLE{{4.5f, -1.0f}, 0.125}),
      by_value(&kv_test_wide, a_wide_record()),
      by_value(&kv_test_bits_float_double, KV_TEST_BITS_FLOAT_DOUBLE{21, 5, -4.0f, 0.0625}),
      by_value(&kv_test_three_bytes, KV_TEST_THREE_BYTES{0xA1, 0xB2, 0xC3}),
      // Bytes that no member describes and alignment does not explain count as integer data.
      by_value(&kv_test_partly_described, KV_TEST_PARTLY_DESCRIBED{0x7F00FF00, -2.5f, 0.75f, -0x12345678}),
  };
  for (const BY_VALUE_CASE& c : cases) expect_passed(c);
}

long double third() { return 1.0L / 3.0L; }

// C classes each eightbyte of a union by all its members (SSE when they are all floating-point,
// integer when they are mixed) and passes a record with a long double in memory.
TEST(KvRoutineRecord, UnionsAndLongDoublesArePassedAsCPassesThem) {
  KV_TEST_DOUBLES_OR_DOUBLE_INT64 split{};
  split.s = {-6.5, 0x0102030405060708};
  // Only the 10 value bytes of a long double are its own.
  const size_t long_double_end = 10;
  const BY_VALUE_CASE cases[] = {
      by_value(&kv_test_double_or_float, KV_TEST_DOUBLE_OR_FLOAT{.d = 2.75}),
      by_value(&kv_test_two_doubles, KV_TEST_TWO_DOUBLES{{1.5, -3.25}}),
      by_value(&kv_test_float_and_union, KV_TEST_FLOAT_AND_UNION{1.25f, {-0.5f}}),
      by_value(&kv_test_float_and_mixed_union, KV_TEST_FLOAT_AND_MIXED_UNION{1.25f, {.i = -12345}}),
      by_value(&kv_test_doubles_or_double_int64, split),
      by_value(&kv_test_tag_and_union, KV_TEST_TAG_AND_UNION{0x1122334455667788, {.d = -0.125}}),
      by_value(&kv_test_long_double_record, KV_TEST_LONG_DOUBLE{third()}, {{long_double_end, 16}}),
      by_value(&kv_test_tag_and_long_double, KV_TEST_TAG_AND_LONG_DOUBLE{-21, third()},
               {{4, 16}, {16 + long_double_end, 32}}),
      by_value(&kv_test_packed_int_long_double, KV_TEST_PACKED_INT_LONG_DOUBLE{99, third()},
               {{4 + long_double_end, 20}}),
  };
  for (const BY_VALUE_CASE& c : cases) expect_passed(c);

  // After a record in memory, a record with a long double starts at the next 16-byte boundary.
  expect_passed_after_a_wide_record(&kv_test_wide_then_long_double, KV_TEST_LONG_DOUBLE{third()});
}

// C classes an eightbyte by everything in it, at any depth: records in records, arrays of records
// and union members are classed by their own members, and where the classes of an eightbyte meet,
// integer data wins, a long double's halves merged with anything else send the record to memory.
// A record in memory lies at its own alignment, the layout's when it gives one. Each record is
// passed after no arguments, after seven integers (no integer register left) and after five
// integers and a double (the record's first eightbyte takes the last integer register).
TEST(KvRoutineRecord, RecordsOfAnyDepthArePassedWhereCPassesThem) {
  // Only the 10 value bytes of a long double are its own.
  const BYTE_RANGES long_double_padding = {{10, 16}};
  KV_TEST_LONG_DOUBLE_OR_INT64S integers_or_long_double{};
  integers_or_long_double.i[0] = 0x0102030405060708;
  integers_or_long_double.i[1] = -0x1122334455667788;
  KV_TEST_LONG_DOUBLE_OR_RECORD record_or_long_double{};
  record_or_long_double.s = {-2.5f, 0x7EADBEEF, 0x0807060504030201};
  KV_TEST_LONG_DOUBLE_OR_DOUBLES doubles_or_long_double{};
  doubles_or_long_double.d[0] = 0.375;
  doubles_or_long_double.d[1] = -1e-300;
  KV_TEST_LONG_DOUBLE_OR_INT64 integer_or_long_double{};
  integer_or_long_double.x = third();
  const BY_VALUE_CASE cases[] = {
      by_value(&kv_test_nested_doubles, KV_TEST_NESTED_DOUBLES{{{{-0.5}}}}),
      by_value(&kv_test_nested_floats, KV_TEST_NESTED_FLOATS{{{{1.5f, -2.5f}}}}),
      by_value(&kv_test_nested_float_pairs, KV_TEST_NESTED_FLOAT_PAIRS{{{1.25f, {-4.0f}}, {0.5f, {8.0f}}}}),
      by_value(&kv_test_packed_pairs_and_float, KV_TEST_PACKED_PAIRS_AND_FLOAT{{{0.5f, 0xA1B2}, {-3.0f, 0x0C0D}}, 9.5f}),
      by_value(&kv_test_nested_long_doubles, KV_TEST_NESTED_LONG_DOUBLES{{{{third()}}}}, long_double_padding),
      by_value(&kv_test_long_double_or_int64s, integers_or_long_double),
      by_value(&kv_test_long_double_or_record, record_or_long_double),
      by_value(&kv_test_long_double_or_doubles, doubles_or_long_double),
      by_value(&kv_test_long_double_or_int64, integer_or_long_double, long_double_padding),
      // Integer data wins, but no two integer registers are left: in memory, at a 16-byte boundary.
      by_value_after_seven(&kv_test_long_double_or_int64s_after_seven, integers_or_long_double),
      // A packed record whose layout is aligned to 1: at the next 8-byte boundary.
      by_value_after_seven(&kv_test_packed_long_double_ints_after_seven,
                           KV_TEST_PACKED_LONG_DOUBLE_INTS{third(), {1, -2, 3, -4}}, long_double_padding),
      by_value_after_five(&kv_test_int_double_after_five, KV_TEST_INT_DOUBLE{-9, 0.125}, {{4, 8}}),
      by_value_after_five(&kv_test_ints_float_after_five, KV_TEST_INTS_FLOAT{7, -8, 0.75f}),
      by_value_after_five(&kv_test_nested_doubles_after_five, KV_TEST_NESTED_DOUBLES{{{{-0.5}}}}),
  };
  for (const BY_VALUE_CASE& c : cases) expect_passed(c);
}

// A REAL_96 in 12 bytes, as the 32-bit target lays it out, mirrors no long double of this build:
// the call is refused before the native function runs.
TEST(KvRoutineRecord, LayoutsWithoutRoomForALongDoubleAreRefused) {
  I386_TAGGED_LONG_DOUBLE tagged{};
  I386_LONG_DOUBLES pair{};
  const std::pair<Ref<KV_CLASS>, std::string> cases[] = {
      {create<LAID_OUT<I386_TAGGED_LONG_DOUBLE>>(&LAID_OUT<I386_TAGGED_LONG_DOUBLE>::make_from_pointer,
                                                 static_cast<void*>(&tagged)),
       "LAID_OUT_I386_TAGGED_LONG_DOUBLE member x has no room for the 16 bytes of a long double"},
      {create<LAID_OUT<I386_LONG_DOUBLES>>(&LAID_OUT<I386_LONG_DOUBLES>::make_from_pointer, static_cast<void*>(&pair)),
       "LAID_OUT_I386_LONG_DOUBLES member x holds REAL_96 elements of 12 bytes, not long doubles of 16"},
  };
  kv_test_received = KV_TEST_RECEIVED{};
  KV_ROUTINE routine =
      created<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, reinterpret_cast<void*>(&kv_test_long_double_record));
  for (const auto& [record, refusal] : cases)
    EXPECT_EQ(raised([&] { routine.call_procedure(*TUPLE::of(record, int32_t{-7}, 2.5)); }).message(),
              "KV_ROUTINE.ffi_execute: " + refusal);
  EXPECT_EQ(kv_test_received.calls, 0);
}

// C passes a record with a member off its alignment in memory; one whose members are all aligned
// goes in registers, packed or not.
TEST(KvRoutineRecord, PackedRecordsArePassedAsCPassesThem) {
  const BY_VALUE_CASE cases[] = {
      by_value(&kv_test_packed_int_int64, KV_TEST_PACKED_INT_INT64{0x11223344, 0x5566778899AABBCC}),
      by_value(&kv_test_packed_byte_int16, KV_TEST_PACKED_BYTE_INT16{0xA5, -2}),
      by_value(&kv_test_packed_byte_double, KV_TEST_PACKED_BYTE_DOUBLE{0x5A, -1.75}),
      by_value(&kv_test_packed_int64_int, KV_TEST_PACKED_INT64_INT{-0x7766554433221100, 0x0BADF00D}),
      by_value(&kv_test_packed_double_float, KV_TEST_PACKED_DOUBLE_FLOAT{0.375, -12.5f}),
      by_value(&kv_test_byte_and_packed, KV_TEST_BYTE_AND_PACKED{0xC3, {0x0102030405060708, -4}}),
  };
  for (const BY_VALUE_CASE& c : cases) expect_passed(c);
  // A packed record with a long double is aligned to 8 bytes only.
  expect_passed_after_a_wide_record(&kv_test_wide_then_packed_long_double,
                                    KV_TEST_PACKED_LONG_DOUBLE_32{5, third(), {-1, 2, -3}});
}

}  // namespace
