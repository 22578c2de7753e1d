// KV_ROUTINE: native calls through libffi with every kind of argument, GMP's memory functions,
// the refusals, and the calls of callables that stand in for native functions. Records laid out
// member by member are in kv_routine_records_test.cpp.
#include "memory/kv_routine.h"

#include <gmp.h>
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kv_routine_callees.h"
#include "memory/kv_class.h"
#include "memory/kv_structure.h"
#include "memory/kv_typed_pointer.h"
#include "memory/kv_va_list.h"
#include "memory/real_96.h"
#include "runtime/creation.h"
#include "support/raised.h"

using namespace memory;
using runtime::create;
using runtime::created;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::TUPLE;
using runtime::TYPE_REGISTRY;

namespace {

// A KV_ROUTINE holds a plain data address, so the function pointer is converted to void*. The
// language leaves this conversion to the platform; libffi is used here on platforms that allow it.
template <class F>
void* address_of(F* function) {
  return reinterpret_cast<void*>(function);
}

// The signature is lost in the conversion: from here on, only the arguments given to a call and
// the requested result type decide how the function is called.
template <class F>
KV_ROUTINE routine_on(F* function) {
  return created<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, address_of(function));
}

// The message of the exception that `action` raises; fails the test when it raises none.
std::string message_of(const std::function<void()>& action) { return raised(action).message(); }

// A record class of SIZE bytes with no members.
template <int32_t SIZE>
class TEST_RECORD final : public KV_CLASS {
 public:
  // The size is part of the name, so each instantiation registers as a type of its own and two
  // sizes cannot be confused in the registry.
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<TEST_RECORD>("TEST_RECORD_" + std::to_string(SIZE), {runtime::type_id_of<KV_CLASS>()});
  }
  RUNTIME_TYPE(TEST_RECORD)

  [[nodiscard]] int32_t structure_size() const override { return SIZE; }
  // No members are described, so the size is all that a native call can learn about this record
  // from its class.
  [[nodiscard]] Ref<KV_STRUCTURE> structure() const override {
    return create<KV_STRUCTURE>(&KV_STRUCTURE::make_struct, KV_STRUCTURE::FIELDS{});
  }
};

class KvRoutineNative : public ::testing::Test {
 protected:
  // Resetting before each test makes the call counter start at 0 and keeps values of an earlier
  // test from satisfying a check.
  void SetUp() override { kv_test_received = KV_TEST_RECEIVED{}; }
};

TEST_F(KvRoutineNative, PassesEveryBasicKindAndGivesTheResultBack) {
  KV_ROUTINE routine = routine_on(&kv_test_scalars);
  // The unsigned values have their top bit set and the signed ones are negative, so a wrong sign
  // extension or a truncation changes what arrives. The order must match the parameters of the
  // callee; the boolean lands in its byte parameter.
  auto args = TUPLE::of(uint8_t{0xFE}, uint16_t{0xFEDC}, uint32_t{0xFEDCBA98}, uint64_t{0xFEDCBA9876543210},
                        int8_t{-2}, int16_t{-300}, int32_t{-70000}, int64_t{-5000000000000}, true, 1.5f, -2.25);
  double result = 0;
  // The caller names the result type and supplies the buffer, which must be large enough for what
  // libffi writes.
  routine.ffi_execute(*args, &ffi_type_double, &result);

  const KV_TEST_RECEIVED& r = kv_test_received;
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.n8, 0xFE);
  EXPECT_EQ(r.n16, 0xFEDC);
  EXPECT_EQ(r.n32, 0xFEDCBA98u);
  EXPECT_EQ(r.n64, 0xFEDCBA9876543210u);
  EXPECT_EQ(r.i8, -2);
  EXPECT_EQ(r.i16, -300);
  EXPECT_EQ(r.i32, -70000);
  EXPECT_EQ(r.i64, -5000000000000);
  EXPECT_EQ(r.byte, 1);
  EXPECT_EQ(r.r32, 1.5f);
  EXPECT_EQ(r.r64, -2.25);
  EXPECT_EQ(result, -0.75);
}

TEST_F(KvRoutineNative, BooleanIsTheByteOneOrZero) {
  KV_ROUTINE routine = routine_on(&kv_test_byte);
  for (bool b : {true, false}) {
    // Starting from 0xFF, a result that was never written would fail for both values.
    ffi_arg result = 0xFF;  // libffi widens small integer results to a full register
    routine.ffi_execute(*TUPLE::of(b), &ffi_type_uint8, &result);
    EXPECT_EQ(kv_test_received.byte, b ? 1 : 0);
    // The cast keeps the low byte, which is the part that the callee returned.
    EXPECT_EQ(static_cast<uint8_t>(result), b ? 1 : 0);
  }
}

TEST_F(KvRoutineNative, SignedResult) {
  int64_t result = 0;
  routine_on(&kv_test_signed_sum)
      .ffi_execute(*TUPLE::of(int8_t{-128}, int16_t{-32768}, int32_t{-2147483647 - 1}, int64_t{-1}), &ffi_type_sint64,
                   &result);
  // The sum is -2147516545, just below the 32-bit range, so a result cut to 32 bits would not
  // match. The smallest 32-bit integer is written as -2147483647 - 1 because 2147483648 does not
  // fit an int.
  EXPECT_EQ(result, -128 - 32768 - 2147483648LL - 1);
}

TEST_F(KvRoutineNative, Real96IsPassedAsALongDouble) {
  REAL_96 x;
  // One third is not exact in binary, so passing it through a double would lose digits and break
  // the exact comparisons below. The arguments on both sides show that the wider value does not
  // displace its neighbours.
  x.set_from_native(1.0L / 3.0L);
  long double result = 0;
  routine_on(&kv_test_long_double).ffi_execute(*TUPLE::of(int32_t{-9}, x, 0.5), &ffi_type_longdouble, &result);
  EXPECT_EQ(kv_test_received.before, -9);
  EXPECT_EQ(kv_test_received.r80, 1.0L / 3.0L);
  EXPECT_EQ(kv_test_received.r64, 0.5);
  EXPECT_EQ(result, 4 * (1.0L / 3.0L));
}

TEST_F(KvRoutineNative, PointerLikeObjectsArePassedAsTheirAddresses) {
  uint64_t value = 42;
  // The pointer object is built on the address of a local variable, and the callee must receive
  // that address rather than the address of the pointer object.
  auto typed = create<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer, &value);
  auto array = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, std::array{10});
  auto function = create<KV_ROUTINE>(&KV_ROUTINE::make_from_pointer, address_of(&kv_test_marker));
  // A variable argument list is passed by the address of its argument data, whose first item is
  // the 32-bit 7 that is read back below.
  auto list = create<KV_VA_LIST>(&KV_VA_LIST::make_from_args, TUPLE::of(int32_t{7}, 2.5), 1);

  Ref<KV_POINTER_ANY> result =
      routine_on(&kv_test_addresses).call_function(*TUPLE::of(typed, array, function, list));

  const KV_TEST_RECEIVED& r = kv_test_received;
  EXPECT_EQ(r.calls, 1);
  EXPECT_EQ(r.addresses[0], &value);
  EXPECT_EQ(r.addresses[1], array->c_pointer());
  EXPECT_EQ(r.addresses[2], address_of(&kv_test_marker));
  EXPECT_EQ(r.addresses[3], list->c_pointer());
  int32_t first_argument;
  // Copying the bytes reads the first argument without assuming anything about the type or
  // alignment of the memory behind the address.
  std::memcpy(&first_argument, r.addresses[3], sizeof first_argument);
  EXPECT_EQ(first_argument, 7);

  // The address the function gave back, as a void pointer with no extent.
  EXPECT_EQ(result->type_name(), "KV_VOID_POINTER");
  EXPECT_EQ(result->c_pointer(), &value);
  EXPECT_EQ(result->byte_count(), EXTENT_MARKER);
}

TEST_F(KvRoutineNative, EmptyTupleCallsWithNoArguments) {
  // An empty tuple is a valid argument list. The function's answer is a known address, so the
  // result is checked without passing anything in.
  Ref<KV_POINTER_ANY> result = routine_on(&kv_test_marker).call_function(*TUPLE::of());
  EXPECT_EQ(kv_test_received.calls, 1);
  EXPECT_EQ(result->c_pointer(), &kv_test_received);
  EXPECT_EQ(result->byte_count(), EXTENT_MARKER);

  routine_on(&kv_test_count).call_procedure(*TUPLE::of());
  // The counter is reset per test and not per call, so the second call brings it to 2.
  EXPECT_EQ(kv_test_received.calls, 2);
}

TEST_F(KvRoutineNative, RecordOf16BytesIsPassedByValue) {
  KV_TEST_RECORD_16 native{0x1111222233334444, 0x5555666677778888};
  // The record object views the local struct, so the call must copy the 16 bytes from there. The
  // integers before and after it would arrive wrong if the record took up the wrong number of
  // registers.
  auto record = create<TEST_RECORD<16>>(&TEST_RECORD<16>::make_from_pointer, &native);
  Ref<KV_POINTER_ANY> result =
      routine_on(&kv_test_record_16).call_function(*TUPLE::of(int32_t{-5}, record, int32_t{77}));
  EXPECT_EQ(kv_test_received.before, -5);
  EXPECT_EQ(kv_test_received.after, 77);
  EXPECT_EQ(kv_test_received.record_16.first, native.first);
  EXPECT_EQ(kv_test_received.record_16.second, native.second);
  // The callee answers with the address of its own copy, which differs from the address of the
  // struct that was passed.
  EXPECT_EQ(result->c_pointer(), &kv_test_received.record_16);
}

TEST_F(KvRoutineNative, RecordOf40BytesGetsItsBlockAndIsPassedByValue) {
  // The object is made without a creation procedure and so starts with no block. adopt_ref takes
  // over the reference that new created.
  auto record = runtime::adopt_ref(new TEST_RECORD<40>);
  // internal_c_pointer only reports the block, while c_pointer provides one when there is none.
  // This check therefore has to come before the copy below.
  ASSERT_EQ(record->internal_c_pointer(), nullptr);
  // Words with all bits set or only the top bit set reveal a record that was cut short or
  // sign-extended on its way.
  const uint64_t words[5] = {1, 0xFFFFFFFFFFFFFFFF, 3, 0x8000000000000000, 5};
  std::memcpy(record->c_pointer(), words, sizeof words);
  routine_on(&kv_test_record_40).call_procedure(*TUPLE::of(int32_t{-1}, record, int32_t{2}));
  EXPECT_EQ(kv_test_received.before, -1);
  EXPECT_EQ(kv_test_received.after, 2);
  EXPECT_EQ(std::memcmp(kv_test_received.record_40.words, words, sizeof words), 0);

  // A record without a block gets its zero-filled block before the call.
  auto fresh = runtime::adopt_ref(new TEST_RECORD<40>);
  // A 9 is planted in the receiver first, so the 0 found afterwards must have come from the fresh
  // record and cannot be a leftover.
  kv_test_received.record_40.words[2] = 9;
  routine_on(&kv_test_record_40).call_procedure(*TUPLE::of(int32_t{0}, fresh, int32_t{0}));
  // Passing the record was enough to give it a block; nothing else asked for its address.
  EXPECT_NE(fresh->internal_c_pointer(), nullptr);
  EXPECT_EQ(kv_test_received.record_40.words[2], 0u);
}

TEST_F(KvRoutineNative, ByteCountsAre64Bits) {
  // The value is 2^32 + 64; cut to 32 bits it would arrive as 64.
  Ref<KV_POINTER_ANY> result = routine_on(&kv_test_allocate).call_function(*TUPLE::of(uint64_t{0x100000040}));
  EXPECT_EQ(kv_test_received.n64, 0x100000040u);
  EXPECT_EQ(result->c_pointer(), &kv_test_received);
}

// GMP's memory functions in force.
struct GMP_MEMORY_FUNCTIONS {
  void* (*allocate)(size_t) = nullptr;
  // Takes the block, its old size and its new size, in the order in which the tests below pass
  // them.
  void* (*reallocate)(void*, size_t, size_t) = nullptr;
  void (*free)(void*, size_t) = nullptr;
};

// Asks GMP for the functions at run time, so the tests call whichever ones are installed and do
// not assume malloc.
GMP_MEMORY_FUNCTIONS gmp_memory_functions() {
  GMP_MEMORY_FUNCTIONS f;
  mp_get_memory_functions(&f.allocate, &f.reallocate, &f.free);
  return f;
}

TEST(KvRoutineGmp, AllocateReallocateAndFreeThroughGmpsFunctions) {
  const GMP_MEMORY_FUNCTIONS gmp = gmp_memory_functions();
  ASSERT_NE(gmp.allocate, nullptr);
  KV_ROUTINE allocate = routine_on(gmp.allocate);
  KV_ROUTINE reallocate = routine_on(gmp.reallocate);
  KV_ROUTINE free = routine_on(gmp.free);

  // The count is given as a 64-bit number to match the size_t parameter, since the argument's own
  // type decides how it is passed.
  Ref<KV_POINTER_ANY> block = allocate.call_function(*TUPLE::of(uint64_t{40}));
  // A null block must end the test here, because the next steps write through the address.
  ASSERT_NE(block->c_pointer(), nullptr);
  EXPECT_EQ(block->type_name(), "KV_VOID_POINTER");
  EXPECT_EQ(block->byte_count(), EXTENT_MARKER);
  // The pattern fills exactly the 40 bytes that the reallocation has to preserve.
  std::memset(block->c_pointer(), 0xA5, 40);

  // The old size must be the one that was allocated. From here on only the new pointer may be
  // used, as the block can have moved.
  Ref<KV_POINTER_ANY> grown = reallocate.call_function(*TUPLE::of(block, uint64_t{40}, uint64_t{4000}));
  ASSERT_NE(grown->c_pointer(), nullptr);
  const auto* bytes = static_cast<const unsigned char*>(grown->c_pointer());
  for (int k = 0; k < 40; ++k) ASSERT_EQ(bytes[k], 0xA5) << k;
  std::memset(grown->c_pointer(), 0, 4000);  // the whole new extent is usable

  // A block left unfreed would be reported by the leak check.
  free.call_procedure(*TUPLE::of(grown, uint64_t{4000}));
}

// The calls with the arguments given one by one reach the same functions with the same arguments.
TEST(KvRoutineGmp, DirectCallsThroughGmpsFunctions) {
  const GMP_MEMORY_FUNCTIONS gmp = gmp_memory_functions();
  // The direct form returns the pointer object by value, where the tuple form returns a reference
  // to a new object.
  KV_VOID_POINTER block = routine_on(gmp.allocate).call_function_with(uint64_t{40});
  ASSERT_NE(block.c_pointer(), nullptr);
  EXPECT_EQ(block.byte_count(), EXTENT_MARKER);
  std::memset(block.c_pointer(), 0x5A, 40);

  // The pointer object from the previous call is passed as it is and arrives as its address,
  // without a tuple around it.
  KV_VOID_POINTER grown = routine_on(gmp.reallocate).call_function_with(block, uint64_t{40}, uint64_t{4000});
  ASSERT_NE(grown.c_pointer(), nullptr);
  EXPECT_EQ(grown.byte_count(), EXTENT_MARKER);
  const auto* bytes = static_cast<const unsigned char*>(grown.c_pointer());
  for (int k = 0; k < 40; ++k) ASSERT_EQ(bytes[k], 0x5A) << k;
  std::memset(grown.c_pointer(), 0, 4000);

  // The size given to free must be the current 4000, not the 40 of the first allocation.
  routine_on(gmp.free).call_procedure_with(grown, uint64_t{4000});
}

TEST_F(KvRoutineNative, DirectCallPassesIntegersAtTheirWidth) {
  // The direct form has to keep all 64 bits as the tuple form does: a 32-bit pass would deliver
  // only 64.
  KV_VOID_POINTER result = routine_on(&kv_test_allocate).call_function_with(uint64_t{0x100000040});
  EXPECT_EQ(kv_test_received.n64, 0x100000040u);
  EXPECT_EQ(result.c_pointer(), &kv_test_received);
  EXPECT_EQ(result.byte_count(), EXTENT_MARKER);
}

// Items that no row of the native call takes; each follows a record and a number, whose data the
// refusal must release.
TEST_F(KvRoutineNative, ItemsThatCannotBePassedAreRefusedBeforeTheCall) {
  KV_TEST_RECORD_16 native{};
  auto record = create<TEST_RECORD<16>>(&TEST_RECORD<16>::make_from_pointer, &native);
  // The bad item stands last, so the refusal comes after the items before it have been prepared.
  // The expected name is that of the declared item type: a null or a string boxed as ANY is
  // reported as ANY.
  const struct {
    Ref<TUPLE> args;
    const char* type_name;
  } cases[] = {
      {TUPLE::of(record, uint64_t{1}, 'x'), "CHARACTER_8"},
      {TUPLE::of(record, uint64_t{1}, std::string("text")), "STRING_8"},
      {TUPLE::of(record, uint64_t{1}, U'x'), "CHARACTER_32"},
      {TUPLE::of(record, uint64_t{1}, static_cast<void*>(&native)), "POINTER"},
      {TUPLE::of(record, uint64_t{1}, nullptr), "ANY"},
      // The declared type names the item, not the object's own type.
      {TUPLE::of(record, uint64_t{1}, RefPtr<ANY>(runtime::box(std::string("text")))), "ANY"},
      {TUPLE::of(record, uint64_t{1}, create<KV_STRUCTURE>(&KV_STRUCTURE::make_struct, KV_STRUCTURE::FIELDS{})),
       "KV_STRUCTURE"},
  };
  for (const auto& c : cases) {
    KV_ROUTINE routine = routine_on(&kv_test_count);
    // Both kinds of call report ffi_execute, because both hand their arguments to it and the
    // refusal is raised there.
    EXPECT_EQ(message_of([&] { routine.call_procedure(*c.args); }), std::string("KV_ROUTINE.ffi_execute: ") + c.type_name);
    EXPECT_EQ(message_of([&] { (void)routine.call_function(*c.args); }),
              std::string("KV_ROUTINE.ffi_execute: ") + c.type_name);
  }
  // Two refused calls for each case leave the counter at 0, so no item is found unfit only after
  // the function has run.
  EXPECT_EQ(kv_test_received.calls, 0);
}

TEST(KvRoutine, RefusesElementAccessAndSizes) {
  int32_t word = 0;
  KV_ROUTINE routine = routine_on(&kv_test_count);
  KV_ROUTINE other = routine_on(&kv_test_marker);
  // The name in each pair is the operation whose refusal is expected, which is not always the one
  // called: count, minus_pointer and make_from_pointer_and_count all report element_size.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"plus", [&] { (void)routine.plus(1); }},
      {"set_i_th", [&] { routine.set_i_th(nullptr, 0); }},
      {"i_th", [&] { (void)routine.i_th(0); }},
      {"set_item", [&] { routine.set_item(nullptr); }},
      {"item", [&] { (void)routine.item(); }},
      {"element_size", [&] { (void)routine.element_size(); }},
      // What rests on the element size fails with its refusal.
      {"element_size", [&] { (void)routine.count(); }},
      {"element_size", [&] { (void)routine.minus_pointer(other); }},
      {"element_size", [&] { routine.make_from_pointer_and_count(&word, 4); }},
  };
  for (const auto& [operation, action] : cases)
    EXPECT_EQ(message_of(action), std::string("KV_ROUTINE.") + operation + " (from KV_POINTER) not yet implemented");
  // The refusals touch nothing.
  EXPECT_EQ(routine.c_pointer(), address_of(&kv_test_count));
  // A routine pointer has a byte count of 0. The refused creation with a count of 4 must leave
  // both this and the address as they were, so it has to ask for the element size before it stores
  // anything.
  EXPECT_EQ(routine.byte_count(), 0);
}

TEST(KvRoutine, Creation) {
  KV_ROUTINE routine = routine_on(&kv_test_count);
  EXPECT_EQ(routine.type_name(), "KV_ROUTINE");
  // Unlike the data pointers, which get the extent marker from make_from_pointer, a routine gets
  // 0.
  EXPECT_EQ(routine.byte_count(), 0);
  // Creation does not attach a callable, not even from the routine table; a call does that.
  EXPECT_EQ(routine.routine(), nullptr);
  EXPECT_TRUE(routine.conforms_to(runtime::type_id_of<KV_POINTER<ANY>>()));

  auto array = create<KV_INTEGER_32_ARRAY>(&KV_INTEGER_32_ARRAY::make, std::array{10});
  // The cast takes the source's address and extent as they are, so ten elements of 4 bytes give 40
  // bytes.
  KV_ROUTINE cast = created<KV_ROUTINE>(&KV_ROUTINE::make_from_other, *array);
  EXPECT_EQ(cast.byte_count(), 40);
  EXPECT_EQ(cast.c_pointer(), array->c_pointer());
  EXPECT_EQ(cast.routine(), nullptr);

  int32_t word = 0;
  auto pointer = create<KV_INTEGER_32_POINTER>(&KV_INTEGER_32_POINTER::make_from_pointer, &word);
  cast = created<KV_ROUTINE>(&KV_ROUTINE::make_from_other, *pointer);
  // The marker is carried over by the cast, so a routine made this way does not have the 0 of one
  // made on an address.
  EXPECT_EQ(cast.byte_count(), EXTENT_MARKER);
  EXPECT_EQ(cast.c_pointer(), &word);
}

TEST(KvRoutine, RoutineTableIsSharedAndStaysEmpty) {
  KV_ROUTINE::ROUTINE_TABLE& table = KV_ROUTINE::routine_table();
  // Both calls must give the same object, or an entry added through one reference would not be
  // seen through another.
  EXPECT_EQ(&table, &KV_ROUTINE::routine_table());
  EXPECT_GE(table.bucket_count(), 128u);
  // A call that finds no entry goes to the native function and must not leave an entry behind. The
  // table outlives each test, so the check below also relies on other tests removing what they
  // insert.
  routine_on(&kv_test_count).call_procedure(*TUPLE::of());
  EXPECT_TRUE(table.empty());
}

// A callable of any declared type that keeps the operands it was called with.
class RECORDING_ROUTINE final : public runtime::ROUTINE {
 public:
  // The type is passed in, so a test can declare any open operands and result without writing a
  // matching C++ signature. The given result is returned on every call and may be null.
  RECORDING_ROUTINE(TYPE_ID type, RefPtr<ANY> result) : ROUTINE(type), result_(std::move(result)) {}
  RefPtr<ANY> call(const TUPLE& operands) override {
    // Counts a reference to the very tuple it was given and copies nothing. This is why the caller
    // must hand over a counted tuple of its own and not one that lives on the stack.
    operands_ = runtime::counted_ptr(&operands);
    ++calls_;
    return result_;
  }
  [[nodiscard]] const RefPtr<const TUPLE>& operands() const { return operands_; }
  [[nodiscard]] int32_t calls() const { return calls_; }

 private:
  RefPtr<ANY> result_;
  RefPtr<const TUPLE> operands_;
  int32_t calls_ = 0;
};

// The type "FUNCTION [ANY, open, result]", or "PROCEDURE [ANY, open]" when `result` is empty.
TYPE_ID routine_type(const std::string& open, const std::string& result = "") {
  auto& registry = TYPE_REGISTRY::instance();
  std::vector<TYPE_ID> parameters{runtime::type_id_of<ANY>(), registry.id_of_name(open)};
  if (!result.empty()) parameters.push_back(registry.id_of_name(result));
  // Registering the type under the general routine class is what lets the callable be examined by
  // its parameters: the second holds the open operands and the third the result.
  return registry.add({result.empty() ? "PROCEDURE" : "FUNCTION", parameters, {runtime::type_id_of<runtime::ROUTINE>()},
                       nullptr, runtime::ITEM_CODE::REFERENCE});
}

// Routine objects on `kv_test_count`, for which the fixture's callable stands in through the
// routine table: a call that went native instead would be counted.
class KvRoutineStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    kv_test_received = KV_TEST_RECEIVED{};
    // Registers the classes that the type names below use.
    (void)runtime::type_id_of<KV_NATURAL_64_POINTER>();
    (void)runtime::type_id_of<KV_VOID_POINTER>();
    (void)runtime::type_id_of<KV_VA_LIST>();
    (void)runtime::type_id_of<std::string>();
  }
  void TearDown() override {
    // The table is shared by the whole process. An entry left here would divert later tests that
    // call the same native function. Erasing is harmless when a test has already cleared the
    // table.
    KV_ROUTINE::routine_table().erase(address_of(&kv_test_count));
    // The counter must still be 0, which shows for every test of this fixture that no call reached
    // the native function.
    EXPECT_EQ(kv_test_received.calls, 0);
  }
  // Makes `callable` stand in for the native function and gives a routine object on it.
  KV_ROUTINE stand_in(Ref<runtime::ROUTINE> callable) {
    // Tests call this several times for the same address, so the entry has to be replaced; a plain
    // insert would keep the first callable.
    KV_ROUTINE::routine_table().insert_or_assign(address_of(&kv_test_count), std::move(callable));
    // A new routine object is made each time, because one that has already been called keeps the
    // callable it found then.
    return routine_on(&kv_test_count);
  }
  Ref<RECORDING_ROUTINE> recording(const std::string& open, const std::string& result = "",
                                   RefPtr<ANY> given = nullptr) {
    // The new callable starts with one reference, which adopt_ref takes over without counting it
    // again.
    return runtime::adopt_ref(new RECORDING_ROUTINE(routine_type(open, result), std::move(given)));
  }

  uint64_t limbs_[4] = {10, 20, 30, 40};
  // The count of an untyped pointer is in bytes: 4 limbs of 8 bytes are 32.
  Ref<KV_VOID_POINTER> block_ = create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer_and_count, limbs_, 32);
};

TEST_F(KvRoutineStandIn, FunctionGetsAVoidPointerArgumentAsItsDeclaredPointerClass) {
  std::string seen_class;
  int32_t seen_count = 0;
  KV_ROUTINE routine = stand_in(runtime::function<Ref<KV_NATURAL_64_POINTER>, Ref<KV_NATURAL_64_POINTER>, uint64_t>(
      [&](const Ref<KV_NATURAL_64_POINTER>& limbs, uint64_t n) {
        seen_class = limbs->type_name();
        // The 32 bytes of the untyped block are seen as 32 / 8 = 4 limbs, so the conversion has
        // kept the extent.
        seen_count = limbs->count();
        // plus gives a pointer by value, so it is moved into a new object to be returned by
        // reference.
        return runtime::adopt_ref(new KV_NATURAL_64_POINTER(limbs->plus(static_cast<int32_t>(n))));
      }));

  Ref<KV_POINTER_ANY> result = routine.call_function(*TUPLE::of(block_, uint64_t{2}));
  EXPECT_EQ(seen_class, "KV_NATURAL_64_POINTER");
  EXPECT_EQ(seen_count, 4);
  EXPECT_EQ(result->type_name(), "KV_NATURAL_64_POINTER");
  // Moving by 2 elements must reach limbs_[2]. A step counted in bytes would land inside the first
  // limb.
  EXPECT_EQ(result->c_pointer(), &limbs_[2]);

  // The callable found in the table stays with the object.
  ASSERT_NE(routine.routine(), nullptr);
  // With the table emptied, the next call can only succeed through the callable stored in the
  // object by the first one.
  KV_ROUTINE::routine_table().clear();
  result = routine.call_function(*TUPLE::of(block_, uint64_t{3}));
  EXPECT_EQ(result->c_pointer(), &limbs_[3]);
  // The cast and a duplicate keep it too.
  EXPECT_EQ(created<KV_ROUTINE>(&KV_ROUTINE::make_from_other, routine).routine().ptr(), routine.routine().ptr());
  // Comparing the addresses of the callables shows that the duplicate shares the callable and does
  // not make another.
  auto twin = runtime::duplicate(routine);
  EXPECT_EQ(dynamic_cast<KV_ROUTINE&>(*twin).routine().ptr(), routine.routine().ptr());
}

// A callable standing in gets the arguments of a direct call as a tuple: the untyped pointer as an
// object of its own on the same block, the integer as it is; a function's result comes back cast.
TEST_F(KvRoutineStandIn, DirectCallsMakeTheTupleForTheCallable) {
  auto procedure = recording("TUPLE [KV_VOID_POINTER, NATURAL_64]");
  // The argument is a pointer object and not a counted reference, so the call has to make an item
  // that the callable may keep.
  stand_in(procedure).call_procedure_with(*block_, uint64_t{7});
  const TUPLE& operands = *procedure->operands();
  EXPECT_EQ(operands.type_name(), "TUPLE [KV_VOID_POINTER, NATURAL_64]");
  const auto& pointer = dynamic_cast<const KV_POINTER_ANY&>(*operands.reference_item(1));
  // The item is a different object with the same address and extent. Sharing the caller's object
  // would be unsound for one that lives on the stack.
  EXPECT_NE(&pointer, block_.ptr());
  EXPECT_EQ(pointer.c_pointer(), limbs_);
  EXPECT_EQ(pointer.byte_count(), 32);
  EXPECT_EQ(operands.value<uint64_t>(2), 7u);

  auto limbs = create<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer_and_count, &limbs_[1], 3);
  // Starts at the second limb and covers 3 elements, so both the address and the 24 bytes differ
  // from those of the whole block.
  auto function = recording("TUPLE [NATURAL_64]", "KV_NATURAL_64_POINTER", limbs);
  KV_VOID_POINTER result = stand_in(function).call_function_with(uint64_t{9});
  EXPECT_EQ(function->operands()->value<uint64_t>(1), 9u);
  // The typed result comes back as an untyped pointer by value, with its address and extent
  // unchanged.
  EXPECT_EQ(result.c_pointer(), &limbs_[1]);
  EXPECT_EQ(result.byte_count(), 24);
}

TEST_F(KvRoutineStandIn, ConformingArgumentsAreTheOperands) {
  auto callable = recording("TUPLE [KV_NATURAL_64_POINTER, NATURAL_64]");
  KV_ROUTINE routine = stand_in(callable);
  auto limbs = create<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer, limbs_);
  auto args = TUPLE::of(limbs, uint64_t{5});
  routine.call_procedure(*args);
  // The items unchanged, in a tuple of the callable's own.
  const TUPLE& operands = *callable->operands();
  // The operand tuple is a new one even when nothing needs converting, so the callable may keep
  // it.
  EXPECT_NE(&operands, args.ptr());
  EXPECT_EQ(operands.type_name(), "TUPLE [KV_NATURAL_64_POINTER, NATURAL_64]");
  // An item that already conforms is passed as the same object; only the tuple around it is new.
  EXPECT_EQ(operands.reference_item(1).ptr(), limbs.ptr());
  EXPECT_EQ(operands.value<uint64_t>(2), 5u);
  // create_args can be called on its own, and when no item needs converting its result equals the
  // arguments.
  EXPECT_TRUE(routine.create_args(*args)->is_equal(*args));
}

TEST_F(KvRoutineStandIn, ConvertsIntoTheOpenOperandTuple) {
  auto callable = recording("TUPLE [KV_NATURAL_64_POINTER, KV_VA_LIST, NATURAL_64]");
  KV_ROUTINE routine = stand_in(callable);
  auto list = create<KV_VA_LIST>(&KV_VA_LIST::make_from_args, TUPLE::of(int32_t{7}), 1);
  // Three rules meet in one call: the untyped pointer becomes the declared class, the list passes
  // as it is and the integer is copied.
  routine.call_procedure(*TUPLE::of(block_, list, uint64_t{5}));

  const TUPLE& operands = *callable->operands();
  EXPECT_EQ(operands.type_name(), "TUPLE [KV_NATURAL_64_POINTER, KV_VA_LIST, NATURAL_64]");
  const ANY* pointer = operands.reference_item(1).ptr();
  EXPECT_EQ(pointer->type_name(), "KV_NATURAL_64_POINTER");
  EXPECT_EQ(dynamic_cast<const KV_POINTER_ANY&>(*pointer).c_pointer(), limbs_);
  // The converted item keeps the 32 bytes of the untyped block, so the callable can still work out
  // how many limbs it has.
  EXPECT_EQ(dynamic_cast<const KV_POINTER_ANY&>(*pointer).byte_count(), 32);
  // A variable argument list is not rebuilt: the callable gets the caller's object.
  EXPECT_EQ(operands.reference_item(2).ptr(), list.ptr());
  EXPECT_EQ(operands.value<uint64_t>(3), 5u);

  // Operands beyond the arguments keep their defaults.
  routine.call_procedure(*TUPLE::of(block_));
  // With one argument for three operands, the missing list stays null and the missing number stays
  // 0. A callable must be ready for both.
  EXPECT_EQ(callable->operands()->reference_item(2), nullptr);
  EXPECT_EQ(callable->operands()->value<uint64_t>(3), 0u);
}

TEST_F(KvRoutineStandIn, CallableTakingOneTuple) {
  // Open operands TUPLE [TUPLE]: the arguments are handed over as they are, in a one-item tuple.
  auto any_tuple = recording("TUPLE [TUPLE]");
  auto args = TUPLE::of(block_, uint64_t{5});
  stand_in(any_tuple).call_procedure(*args);
  // The two arguments count as one operand here, because the callable declares a single tuple.
  EXPECT_EQ(any_tuple->operands()->count(), 1);
  const auto* handed_over = dynamic_cast<const TUPLE*>(any_tuple->operands()->reference_item(1).ptr());
  ASSERT_NE(handed_over, nullptr);
  // The inner tuple is a copy with equal items, so a callable that keeps it does not hold the
  // caller's tuple.
  EXPECT_NE(handed_over, args.ptr());
  EXPECT_TRUE(handed_over->is_equal(*args));

  // A declared tuple of items: they are converted, and the arguments beyond them are added.
  auto typed_tuple = recording("TUPLE [TUPLE [KV_NATURAL_64_POINTER]]");
  stand_in(typed_tuple).call_procedure(*args);
  const TUPLE& operands = *typed_tuple->operands();
  EXPECT_EQ(operands.type_name(), "TUPLE [TUPLE [KV_NATURAL_64_POINTER]]");
  const auto& inner = dynamic_cast<const TUPLE&>(*operands.reference_item(1));
  // The declared tuple has one item and two arguments were given. The first is converted to the
  // declared class and the second is added with its own type, so the inner type is wider than the
  // declared one.
  EXPECT_EQ(inner.type_name(), "TUPLE [KV_NATURAL_64_POINTER, NATURAL_64]");
  EXPECT_EQ(inner.reference_item(1)->type_name(), "KV_NATURAL_64_POINTER");
  EXPECT_EQ(dynamic_cast<const KV_POINTER_ANY&>(*inner.reference_item(1)).c_pointer(), limbs_);
  EXPECT_EQ(inner.value<uint64_t>(2), 5u);

  // A runtime::function taking a TUPLE gets the arguments themselves.
  RefPtr<const TUPLE> seen;
  // The typed wrapper unpacks the one-item tuple, so the function sees the arguments and not the
  // wrapper.
  stand_in(runtime::procedure<Ref<TUPLE>>([&](const Ref<TUPLE>& t) { seen = t; })).call_procedure(*args);
  ASSERT_TRUE(seen);
  EXPECT_TRUE(seen->is_equal(*args));
}

// A callable may keep its operands. Called with a tuple that lives on the stack, it must get a
// tuple of its own: one that counted the borrowed tuple would outlive it.
TEST_F(KvRoutineStandIn, KeptOperandsOutliveABorrowedArgumentTuple) {
  // Each form takes a different path to the operands: item by item, a plain tuple handed over
  // whole, and a tuple with declared items.
  const char* const open_operands[] = {"TUPLE [KV_NATURAL_64_POINTER, NATURAL_64]", "TUPLE [TUPLE]",
                                       "TUPLE [TUPLE [KV_VOID_POINTER, NATURAL_64]]"};
  for (const char* open : open_operands) {
    auto callable = recording(open);
    KV_ROUTINE routine = stand_in(callable);
    {
      // The pointer object and the tuple both end with this block, so what the callable kept must
      // hold its own reference to the item.
      auto limbs = create<KV_NATURAL_64_POINTER>(&KV_NATURAL_64_POINTER::make_from_pointer, limbs_);
      // local makes a tuple that lives on the stack, where a counted reference to it would not
      // keep it alive.
      const TUPLE args = TUPLE::local(limbs, uint64_t{5});
      routine.call_procedure(args);
      EXPECT_NE(callable->operands().ptr(), &args) << open;
    }
    // The arguments as the callable kept them, with or without the one-tuple wrapper.
    const TUPLE* kept = callable->operands().ptr();
    // Two arguments were passed, so a count of 1 means that they sit inside a wrapper tuple, which
    // is opened before the checks.
    if (kept->count() == 1) kept = dynamic_cast<const TUPLE*>(kept->reference_item(1).ptr());
    ASSERT_NE(kept, nullptr) << open;
    ASSERT_EQ(kept->count(), 2) << open;
    EXPECT_EQ(dynamic_cast<const KV_POINTER_ANY&>(*kept->reference_item(1)).c_pointer(), limbs_) << open;
    EXPECT_EQ(kept->value<uint64_t>(2), 5u) << open;
  }
}

TEST_F(KvRoutineStandIn, ConversionFailures) {
  // A declared reference type that is neither a pointer nor a variable argument list.
  KV_ROUTINE routine = stand_in(recording("TUPLE [STRING_8]"));
  EXPECT_EQ(message_of([&] { routine.call_procedure(*TUPLE::of(block_)); }), "KV_ROUTINE.create_args: STRING_8");

  // A void or non-pointer argument where a pointer is declared.
  auto callable = recording("TUPLE [KV_NATURAL_64_POINTER]");
  routine = stand_in(callable);
  // One argument is null and the other is an object of the wrong class; both end in the same
  // exception code, so a caller cannot tell them apart by it.
  for (const Ref<TUPLE>& args : {TUPLE::of(nullptr), TUPLE::of(RefPtr<ANY>(runtime::box(std::string("text"))))}) {
    try {
      routine.call_procedure(*args);
      // Reached only when the call returns normally, which would otherwise let the test pass
      // without checking anything.
      ADD_FAILURE() << "no exception";
    } catch (const EXCEPTION& e) {
      EXPECT_EQ(e.code(), EXCEPTION_CODE::VOID_TARGET);
    }
  }
  // The conversion fails before the callable is entered, so it never sees half-made operands.
  EXPECT_EQ(callable->calls(), 0);
}

TEST_F(KvRoutineStandIn, CallFunctionNeedsAFunctionWithAPointerResult) {
  // Answers false both when nothing is raised and when the exception has another code.
  const auto void_target = [](const std::function<void()>& action) {
    try {
      action();
    } catch (const EXCEPTION& e) {
      return e.code() == EXCEPTION_CODE::VOID_TARGET;
    }
    return false;
  };
  // The three callables fail for different reasons: a procedure has no result, a function declared
  // to give ANY does not promise a pointer even though it would return one, and the last declares
  // a pointer but returns null.
  auto procedure = recording("TUPLE [KV_NATURAL_64_POINTER]");
  auto function_of_any = recording("TUPLE [KV_NATURAL_64_POINTER]", "ANY", block_);
  auto function_giving_void = recording("TUPLE [KV_NATURAL_64_POINTER]", "KV_VOID_POINTER");
  for (const Ref<RECORDING_ROUTINE>& callable : {procedure, function_of_any, function_giving_void}) {
    KV_ROUTINE routine = stand_in(callable);
    EXPECT_TRUE(void_target([&] { (void)routine.call_function(*TUPLE::of(block_)); }));
  }
  // The first two are refused by their declared type and never run. The null result can only be
  // seen after the call, so the third has run once, and any effect it had remains.
  EXPECT_EQ(procedure->calls(), 0);
  EXPECT_EQ(function_of_any->calls(), 0);
  EXPECT_EQ(function_giving_void->calls(), 1);

  // The operands are made first: their failure is the one reported.
  KV_ROUTINE routine = stand_in(recording("TUPLE [STRING_8]"));
  // This callable is a procedure and also has an operand that cannot be made. The message names
  // create_args, which shows the order of the two checks.
  EXPECT_EQ(message_of([&] { (void)routine.call_function(*TUPLE::of(block_)); }), "KV_ROUTINE.create_args: STRING_8");

  // call_procedure calls a function and drops its result.
  auto function = recording("TUPLE [KV_NATURAL_64_POINTER]", "KV_VOID_POINTER", block_);
  // The declared result does not matter to call_procedure, so the same function can serve both
  // kinds of call.
  stand_in(function).call_procedure(*TUPLE::of(block_));
  EXPECT_EQ(function->calls(), 1);
}

TEST(KvRoutineDeathTest, CallInterfaceThatCannotBePreparedStopsTheProcess) {
  // A record of no bytes makes an empty struct type, which libffi refuses.
  unsigned char native[8] = {};
  auto empty = create<TEST_RECORD<0>>(&TEST_RECORD<0>::make_from_pointer, native);
  KV_ROUTINE routine = routine_on(&kv_test_count);
  // The statement runs in a child process, so the abort does not end the test run. The text is
  // matched against what the child wrote to its error output.
  EXPECT_DEATH(routine.call_procedure(*TUPLE::of(empty)), "ffi_prep_cif failed!");

  // So is a result type of an empty struct with no element list.
  ffi_type empty_struct{0, 0, FFI_TYPE_STRUCT, nullptr};
  // The array serves only as a result buffer. It is never filled, because the process stops while
  // the call is being prepared.
  EXPECT_DEATH(routine.ffi_execute(*TUPLE::of(), &empty_struct, native), "ffi_prep_cif failed!");
}

}  // namespace
