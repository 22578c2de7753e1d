// Tuples of typed values and callable objects called with a tuple of their open operands.
#include "runtime/tuple.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/comparable.h"
#include "runtime/routine.h"

using runtime::ANY;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::ITEM_CODE;
using runtime::Ref;
using runtime::RefPtr;
using runtime::TUPLE;
using runtime::TYPE_DESCRIPTION;
using runtime::TYPE_REGISTRY;
using runtime::type_id_of;

namespace {

class ACCOUNT final : public ANY {
 public:
  // Gives the registry the class name and the parent ids; type names such as "TUPLE [ACCOUNT,
  // ...]" and conformance to ANY rest on this description.
  static TYPE_DESCRIPTION describe_type() { return runtime::describe_class<ACCOUNT>("ACCOUNT", {type_id_of<ANY>()}); }
  RUNTIME_TYPE(ACCOUNT)
  int64_t balance = 0;
};

TEST(Tuple, ItemCodesOfEveryKind) {
  Ref<ACCOUNT> account = runtime::adopt_ref(new ACCOUNT);
  int anchor = 0;
  // The values stand in the order of the item codes, so an item's code is its position minus one:
  // the reference at 1 has code 0 and the CHARACTER_32 at 15 has code 14. Adding or moving a value
  // here breaks the loop below.
  Ref<TUPLE> t = TUPLE::of(account, true, 'c', 2.5, 1.5f, static_cast<void*>(&anchor), int8_t{-8}, int16_t{-16},
                           int32_t{-32}, int64_t{-64}, uint8_t{8}, uint16_t{16}, uint32_t{32}, uint64_t{64}, U'\u00e9');
  ASSERT_EQ(t->count(), 15);
  for (int32_t i = 1; i <= 15; ++i) EXPECT_EQ(static_cast<int>(t->item_code(i)), i - 1) << "item " << i;
  EXPECT_EQ(t->type_name(),
            "TUPLE [ACCOUNT, BOOLEAN, CHARACTER_8, REAL_64, REAL_32, POINTER, INTEGER_8, INTEGER_16, INTEGER_32, "
            "INTEGER_64, NATURAL_8, NATURAL_16, NATURAL_32, NATURAL_64, CHARACTER_32]");

  EXPECT_TRUE(t->is_reference_item(1));
  EXPECT_EQ(t->reference_item(1).ptr(), account.ptr());
  // One reference is held by `account` and one by the tuple; the temporary from `reference_item`
  // in the line before is already gone.
  EXPECT_EQ(account->ref_count(), 2u);
  EXPECT_TRUE(t->value<bool>(2));
  EXPECT_EQ(t->value<char>(3), 'c');
  EXPECT_EQ(t->value<double>(4), 2.5);
  EXPECT_EQ(t->value<float>(5), 1.5f);
  // A POINTER item holds the address itself, so it must come back as `&anchor`, not as what
  // `anchor` contains.
  EXPECT_EQ(t->value<void*>(6), &anchor);
  EXPECT_EQ(t->value<int8_t>(7), -8);
  EXPECT_EQ(t->value<int16_t>(8), -16);
  EXPECT_EQ(t->value<int32_t>(9), -32);
  EXPECT_EQ(t->value<int64_t>(10), -64);
  EXPECT_EQ(t->value<uint8_t>(11), 8u);
  EXPECT_EQ(t->value<uint16_t>(12), 16u);
  EXPECT_EQ(t->value<uint32_t>(13), 32u);
  EXPECT_EQ(t->value<uint64_t>(14), 64u);
  EXPECT_EQ(t->value<char32_t>(15), U'\u00e9');
  EXPECT_EQ(t->item_type(14), type_id_of<uint64_t>());
}

TEST(Tuple, ValueTypesAreBoxedReferenceItems) {
  // A string is no basic item, so the tuple stores a reference to a box around it. The type name
  // still shows the value's type, STRING_8, while a bare `nullptr` counts as a void item of type
  // ANY.
  Ref<TUPLE> t = TUPLE::of(std::string("text"), nullptr);
  EXPECT_EQ(t->type_name(), "TUPLE [STRING_8, ANY]");
  EXPECT_EQ(t->item_code(1), ITEM_CODE::REFERENCE);
  // Items come back as ANY, so the cast both reaches the value and proves that the box is of the
  // string type.
  const auto* text = dynamic_cast<const runtime::BOX<std::string>*>(t->reference_item(1).ptr());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->item(), "text");
  EXPECT_FALSE(t->reference_item(2));
}

TEST(Tuple, BasicItemStorageStaysPutAndHoldsTheValueNatively) {
  Ref<TUPLE> t = TUPLE::of(uint64_t{1}, int32_t{2}, 0.5);
  void* first = t->item_address(1);
  void* second = t->item_address(2);
  EXPECT_NE(first, second);
  // The last pass puts 19 into both items, which is the value read through the old address below.
  for (uint64_t v = 10; v < 20; ++v) {
    t->put(v, 1);
    t->put(static_cast<int32_t>(v), 2);
    (void)TUPLE::of(v, v, v);  // other tuples do not move these items
  }
  EXPECT_EQ(t->item_address(1), first);
  EXPECT_EQ(t->item_address(2), second);
  uint64_t in_place = 0;
  // Copying the bytes reads the untyped storage without assuming a pointer type, and shows that
  // the value lies there in its native form.
  std::memcpy(&in_place, first, sizeof in_place);
  EXPECT_EQ(in_place, 19u);
  // A native callee writing through the address changes the item.
  const int32_t written = -7;
  // The source has the item's exact type, so exactly its four bytes are overwritten and the
  // neighbouring items stay untouched.
  std::memcpy(second, &written, sizeof written);
  EXPECT_EQ(t->value<int32_t>(2), -7);
}

TEST(Tuple, MadeFromATupleTypeWithDefaultItems) {
  auto& registry = TYPE_REGISTRY::instance();
  runtime::type_id_of<ACCOUNT>();  // a class is known by name once it has been used
  // Nobody supplies values here, so each item starts with its type's default: zero, False or void.
  // A void item keeps the code REFERENCE.
  Ref<TUPLE> t = TUPLE::make(registry.id_of_name("TUPLE [NATURAL_32, BOOLEAN, ACCOUNT]"));
  ASSERT_EQ(t->count(), 3);
  EXPECT_EQ(t->value<uint32_t>(1), 0u);
  EXPECT_FALSE(t->value<bool>(2));
  EXPECT_FALSE(t->reference_item(3));
  EXPECT_EQ(t->item_code(3), ITEM_CODE::REFERENCE);

  Ref<TUPLE> source = TUPLE::of(uint32_t{9}, true, runtime::adopt_ref(new ACCOUNT));
  // Copies by position without naming the item types in C++; both tuples have the same three item
  // types, so each item finds a matching place.
  for (int32_t i = 1; i <= 3; ++i) t->put_item_of(*source, i, i);
  EXPECT_EQ(t->value<uint32_t>(1), 9u);
  EXPECT_TRUE(t->value<bool>(2));
  // The reference is shared, not cloned. Equality of the tuples depends on this, since two
  // distinct ACCOUNT objects are unequal.
  EXPECT_EQ(t->reference_item(3).ptr(), source->reference_item(3).ptr());
  EXPECT_TRUE(t->is_equal(*source));
}

TEST(Tuple, EqualityComparesItemByItem) {
  Ref<ACCOUNT> account = runtime::adopt_ref(new ACCOUNT);
  Ref<TUPLE> a = TUPLE::of(uint32_t{1}, account);
  EXPECT_TRUE(a->is_equal(*TUPLE::of(uint32_t{1}, account)));
  EXPECT_FALSE(a->is_equal(*TUPLE::of(uint32_t{2}, account)));
  // References compare by object equality: another ACCOUNT is another object.
  EXPECT_FALSE(a->is_equal(*TUPLE::of(uint32_t{1}, runtime::adopt_ref(new ACCOUNT))));
  // The same number in another type is not equal: INTEGER_32 1 differs from NATURAL_32 1. Nor does
  // a shorter tuple with an equal first item match, or an object that is no tuple.
  EXPECT_FALSE(a->is_equal(*TUPLE::of(int32_t{1}, account)));
  EXPECT_FALSE(a->is_equal(*TUPLE::of(uint32_t{1})));
  EXPECT_FALSE(a->is_equal(*account));
}

// A value type whose equality is not that of its bits: angles equal modulo a full turn.
class ANGLE : public runtime::COMPARABLE<ANGLE> {
 public:
  explicit ANGLE(int32_t degrees = 0) : degrees_(degrees) {}
  static TYPE_DESCRIPTION describe_type() {
    // The code REFERENCE makes a tuple hold an ANGLE as a boxed item, as it does a string.
    return {"ANGLE", {}, {type_id_of<ANY>()}, nullptr, ITEM_CODE::REFERENCE};
  }
  [[nodiscard]] bool is_equal(const ANGLE& other) const { return turned(degrees_) == turned(other.degrees_); }
  [[nodiscard]] bool is_less(const ANGLE& other) const { return turned(degrees_) < turned(other.degrees_); }

 private:
  // The remainder in C++ keeps the sign of the dividend, so a full turn is added before the second
  // remainder. For -10 this gives -10, then 350, then 350; for 370 it gives 10, then 370, then 10.
  // The result lies in 0..359.
  static int32_t turned(int32_t degrees) { return ((degrees % 360) + 360) % 360; }
  int32_t degrees_;
};

TEST(Tuple, BoxedValuesCompareByTheirValues) {
  const struct {
    const char* what;
    Ref<TUPLE> a;
    Ref<TUPLE> b;
    bool equal;
  } cases[] = {
      {"equal strings", TUPLE::of(std::string("text"), uint32_t{1}), TUPLE::of(std::string("text"), uint32_t{1}), true},
      {"empty strings", TUPLE::of(std::string()), TUPLE::of(std::string()), true},
      {"other strings", TUPLE::of(std::string("text")), TUPLE::of(std::string("Text")), false},
      {"string and void", TUPLE::of(std::string("text")), TUPLE::of(RefPtr<runtime::BOX<std::string>>()), false},
      {"the type's own equality", TUPLE::of(ANGLE(10)), TUPLE::of(ANGLE(370)), true},
      {"unequal by the type's equality", TUPLE::of(ANGLE(10)), TUPLE::of(ANGLE(20)), false},
      // A box of another value type is never equal, whatever it holds.
      {"string and angle", TUPLE::of(RefPtr<ANY>(runtime::box(std::string("10")))),
       TUPLE::of(RefPtr<ANY>(runtime::box(ANGLE(10)))), false},
  };
  // Each pair is compared both ways, because a void item or a box of another type may stand on
  // either side and the answer must not depend on which.
  for (const auto& c : cases) {
    EXPECT_EQ(c.a->is_equal(*c.b), c.equal) << c.what;
    EXPECT_EQ(c.b->is_equal(*c.a), c.equal) << c.what;
  }
}

TEST(Routine, ProcedureWithBoundValueAndOpenOperands) {
  Ref<ACCOUNT> account = runtime::adopt_ref(new ACCOUNT);
  const int64_t fee = 3;  // bound when the procedure is made
  // The template arguments are the open operands, in the order of the tuple passed to `call`. The
  // captured `fee` is no operand, so it does not show in the type name.
  Ref<runtime::ROUTINE> deposit =
      runtime::procedure<int64_t, Ref<ACCOUNT>>([fee](int64_t amount, Ref<ACCOUNT> target) {
        target->balance += amount - fee;
      });
  EXPECT_EQ(deposit->type_name(), "PROCEDURE [ANY, TUPLE [INTEGER_64, ACCOUNT]]");
  EXPECT_FALSE(deposit->is_function());
  EXPECT_EQ(deposit->result_type(), runtime::NO_TYPE);
  EXPECT_EQ(TYPE_REGISTRY::instance().name(deposit->open_operands_type()), "TUPLE [INTEGER_64, ACCOUNT]");
  EXPECT_TRUE(deposit->conforms_to(type_id_of<runtime::ROUTINE>()));

  // A procedure has no result, so `call` returns a void reference. The two calls add 10 - 3 = 7
  // and 5 - 3 = 2, which makes the balance 9.
  EXPECT_FALSE(deposit->call(*TUPLE::of(int64_t{10}, account)));
  EXPECT_FALSE(deposit->call(*TUPLE::of(int64_t{5}, account)));
  EXPECT_EQ(account->balance, 9);
  EXPECT_EQ(account->ref_count(), 1u);  // the call kept no reference
}

TEST(Routine, FunctionGivesItsResult) {
  const std::string prefix = "n=";
  // The first template argument is the result type and the rest are open operands. The result is a
  // box in C++ but is reported by the type of its value, STRING_8.
  Ref<runtime::ROUTINE> describe = runtime::function<Ref<runtime::BOX<std::string>>, int32_t, int32_t>(
      [prefix](int32_t a, int32_t b) { return runtime::box(prefix + std::to_string(a * b)); });
  EXPECT_TRUE(describe->is_function());
  EXPECT_EQ(describe->type_name(), "FUNCTION [ANY, TUPLE [INTEGER_32, INTEGER_32], STRING_8]");
  EXPECT_EQ(describe->result_type(), type_id_of<std::string>());

  // The product 6 * -7 is -42, joined to the captured prefix. The argument tuple dies with this
  // statement, while the result lives on with `result` as its only holder.
  RefPtr<ANY> result = describe->call(*TUPLE::of(int32_t{6}, int32_t{-7}));
  const auto* text = dynamic_cast<const runtime::BOX<std::string>*>(result.ptr());
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->item(), "n=-42");
  EXPECT_EQ(result->ref_count(), 1u);
}

TEST(Routine, VoidOperandForANonVoidReferenceRaisesVoidTarget) {
  int calls = 0;
  // A `Ref` operand cannot be void and a `RefPtr` operand can. That difference in the signature
  // alone decides whether a void item is refused or passed on.
  Ref<runtime::ROUTINE> strict = runtime::procedure<Ref<ACCOUNT>>([&](Ref<ACCOUNT>) { ++calls; });
  Ref<runtime::ROUTINE> lenient = runtime::procedure<RefPtr<ACCOUNT>>([&](RefPtr<ACCOUNT> a) { calls += a ? 10 : 100; });
  // Making the tuple from the operand type yields a void item of type ACCOUNT, so the failure
  // comes from the void value and not from a wrong item type.
  Ref<TUPLE> none = TUPLE::make(strict->open_operands_type());
  try {
    strict->call(*none);
    ADD_FAILURE() << "no exception was raised";
  } catch (const EXCEPTION& e) {
    EXPECT_EQ(e.code(), EXCEPTION_CODE::VOID_TARGET);
  }
  lenient->call(*none);
  // Exactly 100 means that the strict body never ran, which would have added 1, and that the
  // lenient one ran once and saw a void operand, not 10 for an object.
  EXPECT_EQ(calls, 100);
}

}  // namespace
