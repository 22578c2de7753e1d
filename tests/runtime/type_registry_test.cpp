// Type ids, names of parameterised and tuple types, conformance and raw objects.
#include "runtime/type_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/any.h"

using runtime::ANY;
using runtime::EXCEPTION;
using runtime::EXCEPTION_CODE;
using runtime::NO_TYPE;
using runtime::Ref;
using runtime::TYPE_DESCRIPTION;
using runtime::TYPE_ID;
using runtime::TYPE_REGISTRY;
using runtime::type_id_of;

namespace {

// A generic class CELL [G] and its heir WIDE_CELL [G]; SHAPE and its heir CIRCLE.
template <class G>
class CELL : public ANY {
 public:
  // The parameter's id is needed to describe the type, so describing CELL [CELL [BOOLEAN]] first
  // asks for the id of CELL [BOOLEAN].
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<CELL>("CELL", {type_id_of<ANY>()}, {type_id_of<G>()});
  }
  RUNTIME_TYPE(CELL)
};

template <class G>
class WIDE_CELL final : public CELL<G> {
 public:
  // The parent is CELL with the same parameter, so WIDE_CELL [NATURAL_64] descends from CELL
  // [NATURAL_64] and from no other CELL directly.
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<WIDE_CELL>("WIDE_CELL", {type_id_of<CELL<G>>()}, {type_id_of<G>()});
  }
  RUNTIME_TYPE(WIDE_CELL)
};

template <class K, class V>
class PAIR final : public ANY {
 public:
  // The order of the parameter ids is the order in the type's name, and the one in which
  // conformance pairs them up.
  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<PAIR>("PAIR", {type_id_of<ANY>()}, {type_id_of<K>(), type_id_of<V>()});
  }
  RUNTIME_TYPE(PAIR)
};

// Abstract: it has no raw objects of its own.
class SHAPE : public ANY {
 public:
  static TYPE_DESCRIPTION describe_type() { return runtime::describe_class<SHAPE>("SHAPE", {type_id_of<ANY>()}); }
  RUNTIME_TYPE(SHAPE)
  [[nodiscard]] virtual double area() const = 0;
};

// Counts its objects, so that a test sees raw objects made and released.
class CIRCLE final : public SHAPE {
 public:
  static inline int alive = 0;
  // Making a raw object runs this constructor though not `make`, so `alive` rises for raw objects
  // as well and the destructor brings it back.
  CIRCLE() { ++alive; }
  ~CIRCLE() override { --alive; }
  static TYPE_DESCRIPTION describe_type() { return runtime::describe_class<CIRCLE>("CIRCLE", {type_id_of<SHAPE>()}); }
  RUNTIME_TYPE(CIRCLE)

  // The creation procedure; a raw object has not run it.
  void make(double radius) {
    radius_ = radius;
    // A flag of its own tells whether creation ran; the radius could not, since `make` may be
    // given 0.
    made_ = true;
  }
  [[nodiscard]] double area() const override { return radius_ * radius_; }
  [[nodiscard]] double radius() const { return radius_; }
  [[nodiscard]] bool made() const { return made_; }
  [[nodiscard]] const void* link() const { return link_; }

 private:
  double radius_ = 0;
  bool made_ = false;
  // Nothing sets this field after its initialiser, so it shows the state of a pointer field in a
  // raw object.
  const void* link_ = nullptr;
};

TEST(TypeRegistry, NamesOfBasicParameterisedAndTupleTypes) {
  auto& registry = TYPE_REGISTRY::instance();
  EXPECT_EQ(runtime::type_name_of<uint64_t>(), "NATURAL_64");
  EXPECT_EQ(runtime::type_name_of<int8_t>(), "INTEGER_8");
  EXPECT_EQ(runtime::type_name_of<char32_t>(), "CHARACTER_32");
  EXPECT_EQ(runtime::type_name_of<void*>(), "POINTER");
  EXPECT_EQ(runtime::type_name_of<std::string>(), "STRING_8");
  EXPECT_EQ(runtime::type_name_of<CELL<uint64_t>>(), "CELL [NATURAL_64]");
  EXPECT_EQ(runtime::type_name_of<CELL<CELL<bool>>>(), "CELL [CELL [BOOLEAN]]");
  EXPECT_EQ((runtime::type_name_of<PAIR<int32_t, SHAPE>>()), "PAIR [INTEGER_32, SHAPE]");
  // A tuple type is looked up by the ids of its items, with no C++ class for each combination.
  // Without items the name has no brackets at all.
  EXPECT_EQ(registry.name(registry.tuple_type({type_id_of<uint32_t>(), type_id_of<bool>()})),
            "TUPLE [NATURAL_32, BOOLEAN]");
  EXPECT_EQ(registry.name(registry.tuple_type({})), "TUPLE");

  const WIDE_CELL<double> cell;
  EXPECT_EQ(cell.type_name(), "WIDE_CELL [REAL_64]");
  // The parameters belong to the object's dynamic type, so the id comes from the object and not
  // from a C++ type.
  EXPECT_EQ(registry.actual_parameters(cell.dynamic_type_id()), std::vector<TYPE_ID>{type_id_of<double>()});
}

TEST(TypeRegistry, TypeIdOfAName) {
  auto& registry = TYPE_REGISTRY::instance();
  const TYPE_ID cell = type_id_of<CELL<uint64_t>>();
  // Read before the three lookups that follow, so the difference counts them; the check is a lower
  // bound and leaves room for further lookups made inside.
  const uint64_t lookups = registry.name_lookups();
  EXPECT_EQ(registry.id_of_name("CELL [NATURAL_64]"), cell);
  EXPECT_EQ(registry.id_of_name("NATURAL_64"), type_id_of<uint64_t>());
  EXPECT_EQ(registry.id_of_name("NO_SUCH_CLASS"), NO_TYPE);
  EXPECT_GE(registry.name_lookups(), lookups + 3);

  // Tuple types are made on demand from their item names, nested brackets included.
  const TYPE_ID pair = registry.id_of_name("TUPLE [NATURAL_32, BOOLEAN]");
  EXPECT_EQ(pair, registry.tuple_type({type_id_of<uint32_t>(), type_id_of<bool>()}));
  // The comma between the items must be told from what stands inside the inner brackets. CELL
  // [NATURAL_64] can be found because its id was asked for at the top of the test; only tuple
  // types are made from a name alone.
  const TYPE_ID nested = registry.id_of_name("TUPLE [CELL [NATURAL_64], INTEGER_8]");
  ASSERT_NE(nested, NO_TYPE);
  EXPECT_EQ(registry.actual_parameters(nested), (std::vector<TYPE_ID>{cell, type_id_of<int8_t>()}));
  EXPECT_EQ(registry.id_of_name("TUPLE"), registry.tuple_type({}));
  // One unknown item makes the whole name unknown, and so does a missing closing bracket; both
  // give NO_TYPE and raise nothing.
  EXPECT_EQ(registry.id_of_name("TUPLE [NATURAL_32, NO_SUCH_CLASS]"), NO_TYPE);
  EXPECT_EQ(registry.id_of_name("TUPLE [NATURAL_32"), NO_TYPE);
}

TEST(TypeRegistry, ConformanceThroughParentsAndActualParameters) {
  auto& registry = TYPE_REGISTRY::instance();
  struct CASE {
    TYPE_ID type, target;
    bool conforms;
  };
  const TYPE_ID any = type_id_of<ANY>();
  // Actual parameters conform in the same direction as their types: CELL [CIRCLE] to CELL [SHAPE],
  // but not back. WIDE_CELL [NATURAL_64] to CELL [ANY] needs both rules, a step up to CELL
  // [NATURAL_64] and then NATURAL_64 to ANY. NO_TYPE conforms to nothing and nothing conforms to
  // it, not even where ANY is the other side.
  const CASE cases[] = {
      {type_id_of<CIRCLE>(), type_id_of<SHAPE>(), true},
      {type_id_of<SHAPE>(), type_id_of<CIRCLE>(), false},
      {type_id_of<CIRCLE>(), any, true},
      {type_id_of<uint64_t>(), any, true},
      {type_id_of<WIDE_CELL<uint64_t>>(), type_id_of<CELL<uint64_t>>(), true},
      {type_id_of<WIDE_CELL<uint64_t>>(), type_id_of<CELL<ANY>>(), true},
      {type_id_of<WIDE_CELL<uint64_t>>(), type_id_of<CELL<bool>>(), false},
      {type_id_of<CELL<CIRCLE>>(), type_id_of<CELL<SHAPE>>(), true},
      {type_id_of<CELL<SHAPE>>(), type_id_of<CELL<CIRCLE>>(), false},
      {type_id_of<CELL<uint64_t>>(), type_id_of<WIDE_CELL<uint64_t>>(), false},
      {type_id_of<PAIR<int32_t, CIRCLE>>(), type_id_of<PAIR<int32_t, SHAPE>>(), true},
      {type_id_of<PAIR<int32_t, SHAPE>>(), type_id_of<PAIR<int32_t, CIRCLE>>(), false},
      {type_id_of<bool>(), type_id_of<uint8_t>(), false},
      {NO_TYPE, any, false},
      {any, NO_TYPE, false},
  };
  for (const CASE& c : cases) {
    // NO_TYPE stands for no registered type, so the trace writes -1 for it and does not ask the
    // registry for a name.
    SCOPED_TRACE((c.type == NO_TYPE ? "-1" : registry.name(c.type)) + " -> " +
                 (c.target == NO_TYPE ? "-1" : registry.name(c.target)));
    EXPECT_EQ(registry.conforms(c.type, c.target), c.conforms);
  }
  const CIRCLE circle;
  // Asked of an object, the question starts from its dynamic type and must agree with the
  // registry's answer for CIRCLE.
  EXPECT_TRUE(circle.conforms_to(type_id_of<SHAPE>()));
  EXPECT_FALSE(circle.conforms_to(type_id_of<CELL<bool>>()));
}

TEST(TypeRegistry, TupleConformsToAShorterPrefixType) {
  auto& registry = TYPE_REGISTRY::instance();
  const TYPE_ID n32 = type_id_of<uint32_t>();
  const TYPE_ID boolean = type_id_of<bool>();
  const TYPE_ID long_tuple = registry.tuple_type({n32, boolean, type_id_of<CIRCLE>()});
  // Surplus items at the end are ignored, so each prefix of the three items is a valid target,
  // down to the empty tuple type.
  EXPECT_TRUE(registry.conforms(long_tuple, registry.tuple_type({n32, boolean})));
  EXPECT_TRUE(registry.conforms(long_tuple, registry.tuple_type({n32})));
  EXPECT_TRUE(registry.conforms(long_tuple, registry.tuple_type({})));
  // With equal lengths the items need only conform, not match: the third pair is CIRCLE to SHAPE.
  EXPECT_TRUE(registry.conforms(long_tuple, registry.tuple_type({n32, boolean, type_id_of<SHAPE>()})));
  EXPECT_TRUE(registry.conforms(long_tuple, type_id_of<ANY>()));
  // Not the other way round, and only item by item from the first.
  EXPECT_FALSE(registry.conforms(registry.tuple_type({n32}), long_tuple));
  // BOOLEAN does occur in the long tuple, but as its second item; the first pair compared is
  // NATURAL_32 to BOOLEAN, which fails.
  EXPECT_FALSE(registry.conforms(long_tuple, registry.tuple_type({boolean})));
  EXPECT_FALSE(registry.conforms(long_tuple, registry.tuple_type({n32, boolean, type_id_of<CELL<bool>>()})));
}

TEST(TypeRegistry, ConformsToClassWithAnyActualParameters) {
  auto& registry = TYPE_REGISTRY::instance();
  // The class is given by its bare name without brackets, so any actual parameters will do, and
  // WIDE_CELL [INTEGER_16] is accepted through its parent.
  EXPECT_TRUE(registry.conforms_to_class(type_id_of<WIDE_CELL<int16_t>>(), "CELL"));
  EXPECT_TRUE(registry.conforms_to_class(type_id_of<CELL<CIRCLE>>(), "CELL"));
  EXPECT_TRUE(registry.conforms_to_class(type_id_of<CIRCLE>(), "SHAPE"));
  EXPECT_TRUE(registry.conforms_to_class(type_id_of<CIRCLE>(), "ANY"));
  EXPECT_FALSE(registry.conforms_to_class(type_id_of<CELL<CIRCLE>>(), "WIDE_CELL"));
  // CIRCLE is only an actual parameter here; the check looks at the class and its ancestors, not
  // at what the brackets contain.
  EXPECT_FALSE(registry.conforms_to_class(type_id_of<CELL<CIRCLE>>(), "CIRCLE"));
  EXPECT_FALSE(registry.conforms_to_class(NO_TYPE, "ANY"));
}

TEST(TypeRegistry, RawObjectHasZeroFieldsAndNoCreationRun) {
  auto& registry = TYPE_REGISTRY::instance();
  // Taken as a baseline because the counter is shared by every CIRCLE in the program; the checks
  // below compare against it, not against zero.
  const int alive = CIRCLE::alive;
  {
    // The id chooses the class that is made, and the template argument only the type of the
    // reference, so an abstract SHAPE can serve as the static type of a CIRCLE.
    Ref<SHAPE> shape = runtime::new_raw_object<SHAPE>(type_id_of<CIRCLE>());
    EXPECT_EQ(shape->type_name(), "CIRCLE");
    EXPECT_EQ(shape->ref_count(), 1u);
    const auto& circle = dynamic_cast<const CIRCLE&>(*shape);
    EXPECT_FALSE(circle.made());
    EXPECT_EQ(circle.radius(), 0.0);
    EXPECT_EQ(circle.link(), nullptr);
    EXPECT_EQ(CIRCLE::alive, alive + 1);
  }
  // The block above ended the only reference, so an unchanged count shows that a raw object is
  // released like any other.
  EXPECT_EQ(CIRCLE::alive, alive);

  // No objects of their own: abstract, basic and tuple types, and no type.
  EXPECT_EQ(registry.new_raw(type_id_of<SHAPE>()), nullptr);
  EXPECT_EQ(registry.new_raw(type_id_of<uint64_t>()), nullptr);
  EXPECT_EQ(registry.new_raw(registry.tuple_type({type_id_of<bool>()})), nullptr);
  EXPECT_EQ(registry.new_raw(NO_TYPE), nullptr);
}

TEST(TypeRegistry, RawObjectOfAnotherTypeRaisesVoidTargetAndIsReleased) {
  const int alive = CIRCLE::alive;
  try {
    (void)runtime::new_raw_object<CELL<bool>>(type_id_of<CIRCLE>());
    ADD_FAILURE() << "no exception was raised";
  } catch (const EXCEPTION& e) {
    EXPECT_EQ(e.code(), EXCEPTION_CODE::VOID_TARGET);
  }
  // A CIRCLE made before the mismatch with CELL [BOOLEAN] is noticed has to be released on the way
  // out; a leak would leave the count one higher.
  EXPECT_EQ(CIRCLE::alive, alive);
  // The second way to fail: SHAPE is abstract, so there is no object to convert, yet the caller
  // gets the same exception code.
  try {
    (void)runtime::new_raw_object<CIRCLE>(type_id_of<SHAPE>());
    ADD_FAILURE() << "no exception was raised";
  } catch (const EXCEPTION& e) {
    EXPECT_EQ(e.code(), EXCEPTION_CODE::VOID_TARGET);
  }
}

// A name handed out stays valid while later types are registered.
// Every type that the program names is known from the start, before any code asks for its id:
// a lookup by name does not depend on what ran before it.
TEST(TypeRegistry, TypesOfTheProgramAreKnownByNameFromTheStart) {
  auto& registry = TYPE_REGISTRY::instance();
  const TYPE_ID before = registry.id_of_name("CELL [NATURAL_16]");
  EXPECT_NE(before, NO_TYPE);
  EXPECT_EQ(before, type_id_of<CELL<uint16_t>>());
}

// A name handed out stays valid while later types are registered.
TEST(TypeRegistry, NamesStayValidWhenTypesAreAdded) {
  auto& registry = TYPE_REGISTRY::instance();
  const CIRCLE circle;
  // Both names are bound as references and not copied, so the final checks read the registry's own
  // storage after it has grown.
  const std::string& name = circle.type_name();
  const TYPE_DESCRIPTION& description = registry.description(circle.dynamic_type_id());
  std::vector<TYPE_ID> items;
  // Each pass lengthens `items` by one, so the passes ask for 300 different tuple types, with 1 to
  // 300 items. That is enough growth to expose entries that move when storage is enlarged.
  for (int i = 0; i < 300; ++i) {
    items.push_back(type_id_of<int16_t>());
    registry.tuple_type(items);
  }
  EXPECT_EQ(name, "CIRCLE");
  EXPECT_EQ(description.class_name, "CIRCLE");
}

}  // namespace
