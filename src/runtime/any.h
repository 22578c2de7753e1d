// ANY, the root of every object: its dynamic type, equality, duplication and field access by index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <variant>

#include "runtime/casting.h"
#include "runtime/exceptions.h"
#include "runtime/ref_counted.h"
#include "runtime/type_registry.h"

namespace runtime {

// A field's value as reflection reads and writes it: a basic value or a reference.
using FIELD_VALUE = std::variant<bool, int8_t, int16_t, int32_t, int64_t, uint8_t, uint16_t, uint32_t,
                                 uint64_t, float, double, RefPtr<ANY>>;

class ANY : public REF_COUNTED {
 public:
  ANY() = default;
  // Copying an object copies its fields into a new object with a count of its own.
  ANY(const ANY& other) : REF_COUNTED(), kind_bits_(other.kind_bits_) {}
  ANY& operator=(const ANY&) { return *this; }

  static TYPE_DESCRIPTION describe_type() { return {"ANY", {}, {}, nullptr, ITEM_CODE::REFERENCE}; }
  [[nodiscard]] virtual TYPE_ID dynamic_type_id() const;
  [[nodiscard]] const std::string& type_name() const;
  [[nodiscard]] bool conforms_to(TYPE_ID type) const;

  // Object equality; the system's classes redefine it. Here: the same object.
  [[nodiscard]] virtual bool is_equal(const ANY& other) const { return this == &other; }
  // Makes this object, a new one of the same type, a duplicate of `other`.
  // Classes that can be duplicated redefine it.
  virtual void copy(const ANY& other);

  // Field i (from 1) of the object, read and written as a basic value or a reference.
  [[nodiscard]] virtual int32_t field_count() const { return 0; }
  [[nodiscard]] virtual FIELD_VALUE field(int32_t i) const;
  virtual void set_field(int32_t i, const FIELD_VALUE& value);

  ~ANY() override = default;

  // Objects are made with `new`; when no memory is left for one, the run time's "No more memory"
  // is raised (the nothrow form gives null, as usual). A constructor that raises gives the block
  // back through the delete that matches the form.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept;
  static void operator delete(void* object, std::size_t size) noexcept;
  static void operator delete(void* object, const std::nothrow_t& tag) noexcept;

  // Bits that the layers above give the objects of their families, for fast type tests
  // (see casting.h); each family's base class sets its own bit.
  [[nodiscard]] uint32_t kind_bits() const { return kind_bits_; }

 protected:
  void add_kind_bits(uint32_t bits) { kind_bits_ |= bits; }

 private:
  uint32_t kind_bits_ = 0;
};

// Defines the type functions of a class: `describe_type` is the class's own.
#define RUNTIME_TYPE(SELF) \
  [[nodiscard]] runtime::TYPE_ID dynamic_type_id() const override { return runtime::type_id_of<SELF>(); }

// A description of class T with its parents; raw objects of T can be made when T is concrete.
template <class T>
TYPE_DESCRIPTION describe_class(std::string class_name, std::vector<TYPE_ID> parents,
                                std::vector<TYPE_ID> actual_parameters = {}) {
  TYPE_DESCRIPTION d{std::move(class_name), std::move(actual_parameters), std::move(parents), nullptr,
                     ITEM_CODE::REFERENCE};
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    d.make_raw = []() -> ANY* { return new T; };
  }
  return d;
}

// A new object of the type of `source`, made a duplicate of it by its `copy`.
Ref<ANY> duplicate(const ANY& source);

// `other` as the source of the `copy` of `target`, which copies from T objects only: any other
// object is refused with an exception that names both classes.
[[noreturn]] void refuse_copy(const ANY& target, const ANY& other);
template <class T>
const T& copy_source(const ANY& target, const ANY& other) {
  const T* source = kind_cast<T>(&other);
  if (!source) refuse_copy(target, other);
  return *source;
}

// Object equality of two references: both void, or the left operand's `is_equal`.
bool equal(const ANY* a, const ANY* b);

// A new raw object of `type` (see TYPE_REGISTRY::new_raw) that must conform to T;
// the void-target exception when there is no such object.
template <class T>
Ref<T> new_raw_object(TYPE_ID type) {
  ANY* object = TYPE_REGISTRY::instance().new_raw(type);
  T* typed = kind_cast<T>(object);
  if (!typed) {
    if (object) object->unref();
    raise_void_target();
  }
  return adopt_ref(typed);
}

#define RUNTIME_BASIC_TYPE(CXX_TYPE, NAME, CODE)                                                   \
  template <>                                                                                      \
  struct TYPE_OF<CXX_TYPE> {                                                                       \
    static TYPE_DESCRIPTION describe() { return {NAME, {}, {type_id_of<ANY>()}, nullptr, CODE}; } \
  };

RUNTIME_BASIC_TYPE(bool, "BOOLEAN", ITEM_CODE::BOOLEAN)
RUNTIME_BASIC_TYPE(char, "CHARACTER_8", ITEM_CODE::CHARACTER_8)
RUNTIME_BASIC_TYPE(char32_t, "CHARACTER_32", ITEM_CODE::CHARACTER_32)
RUNTIME_BASIC_TYPE(double, "REAL_64", ITEM_CODE::REAL_64)
RUNTIME_BASIC_TYPE(float, "REAL_32", ITEM_CODE::REAL_32)
RUNTIME_BASIC_TYPE(void*, "POINTER", ITEM_CODE::POINTER)
RUNTIME_BASIC_TYPE(int8_t, "INTEGER_8", ITEM_CODE::INTEGER_8)
RUNTIME_BASIC_TYPE(int16_t, "INTEGER_16", ITEM_CODE::INTEGER_16)
RUNTIME_BASIC_TYPE(int32_t, "INTEGER_32", ITEM_CODE::INTEGER_32)
RUNTIME_BASIC_TYPE(int64_t, "INTEGER_64", ITEM_CODE::INTEGER_64)
RUNTIME_BASIC_TYPE(uint8_t, "NATURAL_8", ITEM_CODE::NATURAL_8)
RUNTIME_BASIC_TYPE(uint16_t, "NATURAL_16", ITEM_CODE::NATURAL_16)
RUNTIME_BASIC_TYPE(uint32_t, "NATURAL_32", ITEM_CODE::NATURAL_32)
RUNTIME_BASIC_TYPE(uint64_t, "NATURAL_64", ITEM_CODE::NATURAL_64)
RUNTIME_BASIC_TYPE(std::string, "STRING_8", ITEM_CODE::REFERENCE)

#undef RUNTIME_BASIC_TYPE

}  // namespace runtime
