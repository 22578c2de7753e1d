// KV_ROUTINE: a C function pointer made an object. It is called with a tuple of typed values:
// either the native function at `c_pointer` is called through libffi, or, when a callable object
// stands in for it, the tuple is converted into that callable's operands and the callable is called.
// A routine object owns nothing; its address belongs to native code.
#pragma once

#include <ffi.h>

#include <unordered_map>

#include "memory/kv_void_pointer.h"
#include "runtime/routine.h"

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

  // The native call of the function at `c_pointer` with the items of `args` as arguments; the result
  // of type `result_type` goes to `result_address` (see ffi_prepare_and_call). An item that cannot
  // be passed raises "KV_ROUTINE.ffi_execute: " and its declared type name, before any native call.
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

  RefPtr<runtime::ROUTINE> routine_;
};

}  // namespace memory
