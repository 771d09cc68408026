#pragma once
#include <string>
#include <system_error>
#include <utility>
#include <variant>

namespace nimbrel {

// Why something failed: the sentence the user reads (empty while no caller has worded it yet),
// the cause that goes only to the diagnostic log, and the system error when there was one.
struct Failure {
  std::string sentence{};
  std::string cause{};
  std::error_code code{};
};

// A failure not yet worded for the user: only its cause, for the diagnostic log.
inline Failure failure_because(std::string cause) { return Failure{{}, std::move(cause), {}}; }

// A value or the failure that explains why there is none.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const Failure& failure() const { return std::get<1>(state_); }
  const std::string& error() const { return failure().sentence; }

 private:
  std::variant<T, Failure> state_;
};

// Success, or the failure.
template <>
class Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failure_(std::move(failure)), ok_(false) {}

  bool ok() const { return ok_; }
  const Failure& failure() const { return failure_; }
  const std::string& error() const { return failure_.sentence; }

 private:
  Failure failure_;
  bool ok_ = true;
};

}  // namespace nimbrel
