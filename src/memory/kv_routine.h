// KV_ROUTINE: a C function pointer made an object. It is called with a tuple of typed values:
// either the native function at `c_pointer` is called through libffi, or, when a callable object
// stands in for it, the tuple is converted into that callable's operands and the callable is called.
// A routine object owns nothing; its address belongs to native code.
#pragma once

#include <ffi.h>

#include <type_traits>
#include <unordered_map>

#include "memory/ffi_glue.h"
#include "memory/kv_void_pointer.h"
#include "runtime/creation.h"
#include "runtime/routine.h"
#include "runtime/tuple.h"

namespace memory {

class KV_ROUTINE final : public KV_POINTER<ANY> {
 public:
  // Callables standing in for native functions, by address.
  using ROUTINE_TABLE = std::unordered_map<void*, Ref<runtime::ROUTINE>>;

  static TYPE_DESCRIPTION describe_type() {
    return runtime::describe_class<KV_ROUTINE>("KV_ROUTINE", {runtime::type_id_of<KV_POINTER<ANY>>()});
  }
  RUNTIME_TYPE(KV_ROUTINE)

  // The callable that stands in for the native function; void: the native function is called.
  [[nodiscard]] const RefPtr<runtime::ROUTINE>& routine() const { return routine_; }

  // Creation on the function at `p`; `byte_count` and `routine` are left as they are.
  void make_from_pointer(void* p) override;
  // The cast: the extent as KV_POINTER_ANY gives it, and `routine` of another KV_ROUTINE (else void).
  void make_from_other(const KV_POINTER_ANY& other) override;
  // A duplicate stands for the same function with the same callable.
  void copy(const ANY& other) override;

  // Calls the function for an address result: a new KV_VOID_POINTER on the address returned
  // natively (extent not given), or the result of a standing-in function whose result is a
  // KV_POINTER. Raises the void-target exception, after the operands were made, when the callable
  // is not such a function, and when it gives void.
  Ref<KV_POINTER_ANY> call_function(const runtime::TUPLE& args);
  // Calls the function for no result; a standing-in function's result is dropped.
  void call_procedure(const runtime::TUPLE& args);

  // The same two calls with the arguments given one by one: integers and untyped pointers, each
  // passed as the item of its type would be. The native call reads them where they are; a tuple is
  // made only when a callable stands in for the function. The function's result comes back cast to
  // an untyped pointer.
  template <class... ITEMS>
  KV_VOID_POINTER call_function_with(const ITEMS&... items);
  template <class... ITEMS>
  void call_procedure_with(const ITEMS&... items);

  // The native call of the function at `c_pointer` with the items of `args` as arguments; the result
  // of type `result_type` goes to `result_address` (see ffi_prepare_and_call). An item that cannot
  // be passed raises "KV_ROUTINE.ffi_execute: " and its declared type name, before any native call;
  // a record that no C record of this build mirrors is refused so too, with why (FFI_RECORD_TYPE).
  // A struct result type is one that comes back in registers (ffi_call_with_records).
  void ffi_execute(const runtime::TUPLE& args, ffi_type* result_type, void* result_address);
  // `args` as the operands of `routine` (not void), in a tuple of their own that the callable may
  // keep: `args`' items as they are when they conform, else a tuple of the open operand type whose
  // pointer items are converted into the declared pointer classes. A declared reference
  // type that is neither a KV_POINTER nor KV_VA_LIST raises "KV_ROUTINE.create_args: " and its name;
  // a void or non-pointer item where a pointer is declared raises the void-target exception.
  [[nodiscard]] Ref<const runtime::TUPLE> create_args(const runtime::TUPLE& args) const;

  // The table shared by all routine objects, made on first use; both calls look their address up
  // in it first. The system adds no entries.
  static ROUTINE_TABLE& routine_table();

  // Refused: a function pointer has no elements.
  [[nodiscard]] int32_t element_size() const override;
  [[nodiscard]] RefPtr<ANY> i_th(int32_t i) const override;
  void set_i_th(const RefPtr<ANY>& v, int32_t i) override;
  [[nodiscard]] RefPtr<ANY> item() const;
  void set_item(const RefPtr<ANY>& v);
  [[nodiscard]] KV_ROUTINE plus(int32_t n) const;

 private:
  // `routine` := the table's entry for `c_pointer` when `routine` is void.
  void look_up_routine();
  // Raises the refusal of the inherited `operation`.
  [[noreturn]] void refuse(const char* operation) const;

  // The native call with `items` as arguments, from arrays of the caller's frame.
  template <class... ITEMS>
  void native_call(ffi_type* result_type, void* result_address, const ITEMS&... items) const;

  RefPtr<runtime::ROUTINE> routine_;
};

namespace detail {

// An item of a direct call: an integer of a tuple item's width, or an untyped pointer, which goes to
// a tuple as an object of its own.
template <class T>
concept DIRECT_ITEM = FIXED_WIDTH_INTEGER<T> || std::is_same_v<T, KV_VOID_POINTER>;

template <DIRECT_ITEM T>
decltype(auto) tuple_item(const T& item) {
  if constexpr (std::is_same_v<T, KV_VOID_POINTER>) {
    return runtime::create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_other, item);
  } else {
    return item;
  }
}

// The libffi type and the value address of one direct argument; `cell` holds a pointer's address.
template <DIRECT_ITEM T>
void put_direct_argument(ffi_type*& type, void*& value, void*& cell, const T& item) {
  if constexpr (std::is_same_v<T, KV_VOID_POINTER>) {
    cell = item.c_pointer();
    type = &ffi_type_pointer;
    value = &cell;
  } else {
    type = ffi_integer_type<T>();
    // libffi only reads the value.
    value = const_cast<T*>(&item);
  }
}

}  // namespace detail

template <class... ITEMS>
void KV_ROUTINE::native_call(ffi_type* result_type, void* result_address, const ITEMS&... items) const {
  constexpr size_t n = sizeof...(ITEMS);
  ffi_type* types[n + 1] = {};
  void* values[n + 1] = {};
  void* cells[n + 1] = {};
  size_t i = 0;
  ((detail::put_direct_argument(types[i], values[i], cells[i], items), ++i), ...);
  ffi_prepare_and_call(static_cast<int32_t>(n), result_type, result_address, c_pointer_, types, values);
}

template <class... ITEMS>
KV_VOID_POINTER KV_ROUTINE::call_function_with(const ITEMS&... items) {
  look_up_routine();
  KV_VOID_POINTER result;
  if (!routine_) {
    void* address = nullptr;
    native_call(&ffi_type_pointer, &address, items...);
    result.make_from_pointer(address);
  } else {
    result.make_from_other(*call_function(runtime::TUPLE::local(detail::tuple_item(items)...)));
  }
  return result;
}

template <class... ITEMS>
void KV_ROUTINE::call_procedure_with(const ITEMS&... items) {
  look_up_routine();
  if (!routine_) {
    native_call(&ffi_type_void, nullptr, items...);
  } else {
    call_procedure(runtime::TUPLE::local(detail::tuple_item(items)...));
  }
}

}  // namespace memory
