#include "memory/kv_routine.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "memory/ffi_glue.h"
#include "memory/ffi_record_call.h"
#include "memory/ffi_record_type.h"
#include "memory/kv_class.h"
#include "memory/kv_utilities.h"
#include "memory/kv_va_list.h"
#include "memory/real_96.h"
#include "runtime/casting.h"
#include "runtime/creation.h"

namespace memory {

using runtime::ITEM_CODE;
using runtime::TUPLE;
using runtime::TYPE_REGISTRY;

namespace {

// A value cell of one argument: an address for the pointer-like arguments, the native long double
// of a REAL_96.
union ARGUMENT_CELL {
  void* address;
  long double real;
};

// The native data of one call for n arguments: the type array, the value array and the cells, in
// one block (none when n is 0; the call's own storage for a few arguments, the heap for more),
// with the struct types made for records. All of it is released when the call is over, also when
// an argument is refused.
class CALL_DATA {
 public:
  explicit CALL_DATA(int32_t n) {
    if (n <= 0) return;
    const auto count = static_cast<size_t>(n);
    // The two arrays take 16 × n bytes and the block is 16-byte aligned, so every cell that
    // follows them is aligned for a long double.
    const size_t bytes = count * (2 * sizeof(void*) + sizeof(ARGUMENT_CELL));
    if (bytes <= sizeof local_) {
      std::memset(local_, 0, bytes);
      block_ = local_;
    } else {
      block_ = heap_ = std::calloc(count, 2 * sizeof(void*) + sizeof(ARGUMENT_CELL));
    }
    types = static_cast<ffi_type**>(block_);
    values = reinterpret_cast<void**>(types + count);
    cells_ = reinterpret_cast<ARGUMENT_CELL*>(values + count);
  }
  CALL_DATA(const CALL_DATA&) = delete;
  CALL_DATA& operator=(const CALL_DATA&) = delete;
  ~CALL_DATA() { std::free(heap_); }

  void put(int32_t i, ffi_type* type, void* value) { put_ffi_argument(types, values, i, type, value); }
  // Cell i (from 1).
  ARGUMENT_CELL& cell(int32_t i) { return cells_[i - 1]; }
  // Argument i: the bytes of `record` by value, with a struct type released with the call's data;
  // a refusal names `operation`.
  void put_record(int32_t i, const KV_CLASS& record, const std::string& operation) {
    void* bytes = record.c_pointer();
    put(i, record_types_.emplace_back(std::make_unique<FFI_RECORD_TYPE>(record, operation))->type(), bytes);
  }
  // The call of `function` with the n arguments put.
  void call(int32_t n, ffi_type* result_type, void* result_address, void* function) {
    ffi_call_with_records(n, result_type, result_address, function, types, values, record_types_);
  }

  ffi_type** types = nullptr;
  void** values = nullptr;

 private:
  static_assert(alignof(ARGUMENT_CELL) <= 2 * sizeof(void*) && alignof(ARGUMENT_CELL) <= alignof(std::max_align_t));
  alignas(ARGUMENT_CELL) unsigned char local_[4 * (2 * sizeof(void*) + sizeof(ARGUMENT_CELL))];
  void* heap_ = nullptr;
  void* block_ = nullptr;
  ARGUMENT_CELL* cells_ = nullptr;
  std::vector<std::unique_ptr<FFI_RECORD_TYPE>> record_types_;
};

// The name of the tuple type with the items of `d` followed by the items of `args` beyond them.
std::string extended_tuple_name(TYPE_ID d, const TUPLE& args) {
  const auto& registry = TYPE_REGISTRY::instance();
  const auto d_count = static_cast<int32_t>(registry.actual_parameters(d).size());
  std::string extra;
  for (int32_t k = d_count + 1; k <= args.count(); ++k) extra += ", " + registry.name(args.item_type(k));
  if (d_count > 0) {
    const std::string& name = registry.name(d);
    return name.substr(0, name.size() - 1) + extra + "]";
  }
  return extra.empty() ? "TUPLE" : "TUPLE [" + extra.substr(2) + "]";
}

// A new tuple of the type of `args` with its items; references are shared.
Ref<TUPLE> items_of(const TUPLE& args) {
  Ref<TUPLE> copy = TUPLE::make(args.dynamic_type_id());
  for (int32_t i = 1; i <= args.count(); ++i) copy->put_item_of(args, i, i);
  return copy;
}

}  // namespace

void KV_ROUTINE::make_from_pointer(void* p) { c_pointer_ = p; }

void KV_ROUTINE::make_from_other(const KV_POINTER_ANY& other) {
  KV_POINTER_ANY::make_from_other(other);
  // A class under the pointer family, without a kind of its own.
  const auto* routine_object = dynamic_cast<const KV_ROUTINE*>(&other);
  routine_ = routine_object ? routine_object->routine_ : nullptr;
}

void KV_ROUTINE::copy(const ANY& other) {
  const auto& source = runtime::copy_source<KV_ROUTINE>(*this, other);
  KV_POINTER_ANY::copy(source);
  routine_ = source.routine_;
}

KV_ROUTINE::ROUTINE_TABLE& KV_ROUTINE::routine_table() {
  // Entries may be added, so the table is a mutable static rather than a read-only ONCE value.
  static ROUTINE_TABLE table = [] {
    ROUTINE_TABLE made;
    made.reserve(128);
    return made;
  }();
  return table;
}

void KV_ROUTINE::look_up_routine() {
  if (routine_) return;
  const ROUTINE_TABLE& table = routine_table();
  if (table.empty()) return;
  if (auto found = table.find(c_pointer_); found != table.end()) routine_ = found->second;
}

Ref<KV_POINTER_ANY> KV_ROUTINE::call_function(const TUPLE& args) {
  look_up_routine();
  if (!routine_) {
    void* result = nullptr;
    ffi_execute(args, &ffi_type_pointer, &result);
    return runtime::create<KV_VOID_POINTER>(&KV_VOID_POINTER::make_from_pointer, result);
  }
  const auto& registry = TYPE_REGISTRY::instance();
  RefPtr<runtime::ROUTINE> f;
  if (routine_->is_function() && registry.conforms_to_class(routine_->result_type(), "KV_POINTER")) f = routine_;
  Ref<const TUPLE> operands = create_args(args);
  if (!f) runtime::raise_void_target();
  RefPtr<ANY> result = f->call(*operands);
  return runtime::counted_ref(runtime::cast_or_raise_void_target<KV_POINTER_ANY>(result.ptr()));
}

void KV_ROUTINE::call_procedure(const TUPLE& args) {
  look_up_routine();
  if (!routine_) {
    ffi_execute(args, &ffi_type_void, nullptr);
    return;
  }
  const RefPtr<runtime::ROUTINE> callable = routine_;
  Ref<const TUPLE> operands = create_args(args);
  (void)callable->call(*operands);
}

void KV_ROUTINE::ffi_execute(const TUPLE& args, ffi_type* result_type, void* result_address) {
  const int32_t n = args.count();
  CALL_DATA data(n);
  for (int32_t i = 1; i <= n; ++i) {
    // libffi only reads the values; basic items are passed from the tuple's own storage.
    void* storage = const_cast<void*>(args.item_address(i));
    switch (args.item_code(i)) {
      case ITEM_CODE::BOOLEAN:
      case ITEM_CODE::NATURAL_8: data.put(i, &ffi_type_uint8, storage); break;
      case ITEM_CODE::NATURAL_16: data.put(i, &ffi_type_uint16, storage); break;
      case ITEM_CODE::NATURAL_32: data.put(i, &ffi_type_uint32, storage); break;
      case ITEM_CODE::NATURAL_64: data.put(i, &ffi_type_uint64, storage); break;
      case ITEM_CODE::INTEGER_8: data.put(i, &ffi_type_sint8, storage); break;
      case ITEM_CODE::INTEGER_16: data.put(i, &ffi_type_sint16, storage); break;
      case ITEM_CODE::INTEGER_32: data.put(i, &ffi_type_sint32, storage); break;
      case ITEM_CODE::INTEGER_64: data.put(i, &ffi_type_sint64, storage); break;
      case ITEM_CODE::REAL_32: data.put(i, &ffi_type_float, storage); break;
      case ITEM_CODE::REAL_64: data.put(i, &ffi_type_double, storage); break;
      case ITEM_CODE::REFERENCE:
      // Characters and bare addresses are classified as boxed values, which no row takes.
      case ITEM_CODE::CHARACTER_8:
      case ITEM_CODE::POINTER:
      case ITEM_CODE::CHARACTER_32: {
        ANY* object = args.item_code(i) == ITEM_CODE::REFERENCE ? args.reference_item(i).ptr() : nullptr;
        if (auto* pointer = runtime::dyn_cast<KV_POINTER_ANY>(object)) {
          data.cell(i).address = pointer->c_pointer();
          data.put(i, &ffi_type_pointer, &data.cell(i).address);
        } else if (auto* record = runtime::dyn_cast<KV_CLASS>(object)) {
          data.put_record(i, *record, type_name() + ".ffi_execute");
        } else if (auto* list = runtime::dyn_cast<KV_VA_LIST>(object)) {
          data.cell(i).address = list->c_pointer();
          data.put(i, &ffi_type_pointer, &data.cell(i).address);
        } else if (auto* real = runtime::dyn_cast<runtime::BOX<REAL_96>>(object)) {
          data.cell(i).real = real->item().to_native();
          data.put(i, &ffi_type_longdouble, &data.cell(i).real);
        } else {
          runtime::raise(type_name() + ".ffi_execute: " + TYPE_REGISTRY::instance().name(args.item_type(i)));
        }
        break;
      }
    }
  }
  data.call(n, result_type, result_address, c_pointer_);
}

Ref<const TUPLE> KV_ROUTINE::create_args(const TUPLE& args) const {
  if (!routine_) runtime::raise_void_target();
  auto& registry = TYPE_REGISTRY::instance();
  const TYPE_ID o = routine_->open_operands_type();
  const std::vector<TYPE_ID>& o_items = registry.actual_parameters(o);
  // A callable that takes its arguments as one tuple: D is that tuple's type.
  const bool takes_tuple = !o_items.empty() && registry.description(o_items[0]).class_name == "TUPLE";
  const TYPE_ID d = takes_tuple ? o_items[0] : o;

  // The candidate: `args`, or a one-item tuple of it. `args` is only borrowed and the callable may
  // keep its operands, so a conforming candidate is made of a tuple of `args`' items of its own.
  const TYPE_ID candidate_type = takes_tuple ? registry.tuple_type({args.dynamic_type_id()}) : args.dynamic_type_id();
  if (registry.conforms(candidate_type, o)) {
    Ref<TUPLE> own = items_of(args);
    if (!takes_tuple) return own;
    Ref<TUPLE> wrapper = TUPLE::make(candidate_type);
    wrapper->put_reference(std::move(own), 1);
    return wrapper;
  }

  Ref<TUPLE> result = TUPLE::make(o);
  Ref<TUPLE> h = result;
  if (takes_tuple) {
    const std::string name = extended_tuple_name(d, args);
    const TYPE_ID h_type = registry.id_of_name(name);
    if (h_type == runtime::NO_TYPE) runtime::raise(type_name() + ".create_args: " + name);
    h = TUPLE::make(h_type);
    result->put_reference(RefPtr<ANY>(h), 1);
  }

  const std::vector<TYPE_ID>& d_items = registry.actual_parameters(d);
  const auto d_count = static_cast<int32_t>(d_items.size());
  // Operands beyond the items of `args` keep their defaults.
  const int32_t n = std::min(h->count(), args.count());
  for (int32_t i = 1; i <= n; ++i) {
    if (!h->is_reference_item(i) || i > d_count) {
      h->put_item_of(args, i, i);
      continue;
    }
    const TYPE_ID t = d_items[i - 1];
    if (t == runtime::type_id_of<KV_VA_LIST>()) {
      h->put_item_of(args, i, i);
    } else if (registry.conforms_to_class(t, "KV_POINTER")) {
      const TYPE_ID pointer_class = KV_UTILITIES::effective_type_id(true, registry.parameter_as(t, "KV_POINTER"));
      Ref<KV_POINTER_ANY> v = runtime::new_raw_object<KV_POINTER_ANY>(pointer_class);
      v->make_from_other(runtime::cast_or_raise_void_target<KV_POINTER_ANY>(args.reference_item(i).ptr()));
      h->put_reference(RefPtr<ANY>(v), i);
    } else {
      runtime::raise(type_name() + ".create_args: " + registry.name(t));
    }
  }
  return result;
}

int32_t KV_ROUTINE::element_size() const { refuse("element_size"); }

RefPtr<ANY> KV_ROUTINE::i_th(int32_t) const { refuse("i_th"); }

void KV_ROUTINE::set_i_th(const RefPtr<ANY>&, int32_t) { refuse("set_i_th"); }

RefPtr<ANY> KV_ROUTINE::item() const { refuse("item"); }

void KV_ROUTINE::set_item(const RefPtr<ANY>&) { refuse("set_item"); }

KV_ROUTINE KV_ROUTINE::plus(int32_t) const { refuse("plus"); }

void KV_ROUTINE::refuse(const char* operation) const {
  runtime::raise(type_name() + "." + operation + " (from KV_POINTER) not yet implemented");
}

}  // namespace memory
