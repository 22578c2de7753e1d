#include "memory/ffi_record_call.h"

#include <algorithm>
#include <optional>
#include <span>

#include "memory/ffi_glue.h"

namespace memory {

namespace {

// The argument registers of the convention, taken by the arguments in order. An argument takes all
// the registers it needs or, when they are not all free, none: it goes in memory.
class ARGUMENT_REGISTERS {
 public:
  static constexpr int32_t integer_registers = 6;
  static constexpr int32_t sse_registers = 8;

  // False when the registers are not all free.
  bool take(int32_t integer, int32_t sse) {
    if (integer_ + integer > integer_registers || sse_ + sse > sse_registers) return false;
    integer_ += integer;
    sse_ += sse;
    return true;
  }
  // The registers of a record's eightbytes.
  bool take(const FFI_RECORD_TYPE& record) {
    const std::span<const EIGHTBYTE_CLASS> classes = record.eightbytes();
    const auto sse = static_cast<int32_t>(std::count(classes.begin(), classes.end(), EIGHTBYTE_CLASS::SSE));
    return take(static_cast<int32_t>(classes.size()) - sse, sse);
  }
  [[nodiscard]] int32_t integer_taken() const { return integer_; }

 private:
  int32_t integer_ = 0;
  int32_t sse_ = 0;
};

// Whether the record goes in an integer register, then an SSE register, when they are free.
bool integer_then_sse(const std::unique_ptr<FFI_RECORD_TYPE>& record) {
  const std::span<const EIGHTBYTE_CLASS> classes = record->eightbytes();
  return classes.size() == register_eightbytes && classes[0] == EIGHTBYTE_CLASS::INTEGER &&
         classes[1] == EIGHTBYTE_CLASS::SSE;
}

// A record passed in registers whose first eightbyte, integer data, takes the last integer
// register, and whose second, SSE, an SSE register: its argument and its type.
struct RECORD_AT_THE_LAST_INTEGER_REGISTER {
  size_t argument;
  const FFI_RECORD_TYPE& record;
};

std::optional<RECORD_AT_THE_LAST_INTEGER_REGISTER> record_at_the_last_integer_register(
    int32_t n, ffi_type** types, const std::vector<std::unique_ptr<FFI_RECORD_TYPE>>& records) {
  if (std::none_of(records.begin(), records.end(), integer_then_sse)) return std::nullopt;
  ARGUMENT_REGISTERS registers;
  auto record = records.begin();
  for (size_t k = 0; k < static_cast<size_t>(n); ++k) {
    switch (types[k]->type) {
      case FFI_TYPE_FLOAT:
      case FFI_TYPE_DOUBLE: (void)registers.take(0, 1); break;
      case FFI_TYPE_LONGDOUBLE: break;  // in memory
      case FFI_TYPE_STRUCT: {
        const bool last = registers.integer_taken() == ARGUMENT_REGISTERS::integer_registers - 1;
        if (registers.take(**record) && last && integer_then_sse(*record))
          return RECORD_AT_THE_LAST_INTEGER_REGISTER{k, **record};
        ++record;
        break;
      }
      default: (void)registers.take(1, 0); break;
    }
  }
  return std::nullopt;
}

}  // namespace

// libffi 3.4.4 copies an eightbyte of integer data of a record in registers together with all the
// record's bytes after it into the register's slot, and the slots of the SSE registers follow the
// sixth integer register's: a record whose first eightbyte takes that register overwrites the first
// SSE register with its second eightbyte. Such a record goes as its two eightbytes, a 64-bit integer
// and the SSE eightbyte's double or float, which the convention passes in the registers the record
// takes; a libffi that copies 8 bytes alone passes them so too.
void ffi_call_with_records(int32_t n, ffi_type* result_type, void* result_address, void* function,
                           ffi_type** types, void** values,
                           const std::vector<std::unique_ptr<FFI_RECORD_TYPE>>& records) {
  const std::optional<RECORD_AT_THE_LAST_INTEGER_REGISTER> split = record_at_the_last_integer_register(n, types, records);
  if (!split) {
    ffi_prepare_and_call(n, result_type, result_address, function, types, values);
    return;
  }
  const auto second = static_cast<ptrdiff_t>(split->argument) + 1;
  std::vector<ffi_type*> split_types(types, types + n);
  std::vector<void*> split_values(values, values + n);
  split_types[split->argument] = split->record.eightbyte_type(0);
  split_types.insert(split_types.begin() + second, split->record.eightbyte_type(1));
  split_values.insert(split_values.begin() + second, static_cast<char*>(values[split->argument]) + eightbyte);
  ffi_prepare_and_call(n + 1, result_type, result_address, function, split_types.data(), split_values.data());
}

}  // namespace memory
