#pragma once
#include <string>
#include <utility>
#include <variant>

namespace nimbrel {

// The error side of a Result: the text a command rejects with.
struct Failure {
  std::string message;
};

// A value or the sentence that explains why there is none.
template <class T>
class Result {
 public:
  Result(T value) : state_(std::move(value)) {}
  Result(Failure failure) : state_(std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const std::string& error() const { return std::get<1>(state_).message; }

 private:
  std::variant<T, Failure> state_;
};

}  // namespace nimbrel
