// Exceptions of the run time: each carries a code and a message.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace runtime {

enum class EXCEPTION_CODE : int32_t {
  VOID_TARGET = 1,         // a call on a missing object
  NO_MORE_MEMORY = 2,
  INTEGER_DIVISION = 5,    // "Integer division by Zero"
  UNMATCHED_VALUE = 9,     // a value outside a closed multi-branch choice
  SIGNAL = 12,             // an operating-system signal
  DEVELOPER = 24,          // raised by the system itself with a message of its own
};

class EXCEPTION : public std::exception {
 public:
  EXCEPTION(EXCEPTION_CODE code, std::string message) : code_(code), message_(std::move(message)) {}

  [[nodiscard]] EXCEPTION_CODE code() const { return code_; }
  [[nodiscard]] const std::string& message() const { return message_; }
  // The name of the kind of exception, for reports.
  [[nodiscard]] const char* name() const;
  [[nodiscard]] const char* what() const noexcept override { return message_.c_str(); }

  // What went wrong in plain words for the user, where the one who raised it knows more than the
  // kind and message tell; empty otherwise.
  [[nodiscard]] const std::string& explanation() const { return explanation_; }
  void set_explanation(std::string explanation) { explanation_ = std::move(explanation); }

 private:
  EXCEPTION_CODE code_;
  std::string message_;
  std::string explanation_;
};

// Raises an exception that carries `message`.
[[noreturn]] void raise(const std::string& message);
[[noreturn]] void raise_void_target();
[[noreturn]] void raise_no_more_memory();
[[noreturn]] void raise_integer_division();
[[noreturn]] void raise_unmatched_value();
// `signal_name` as the run time names the signal ("Abort" for abort).
[[noreturn]] void raise_signal(const std::string& signal_name);

// Writes `message` on standard error and ends the process.
[[noreturn]] void fatal(const std::string& message);

}  // namespace runtime
