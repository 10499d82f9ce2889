// A value or an error. The runtime's fallible operations return these; nothing throws across the toolkit.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

// Xlib defines Status as a macro; a file that includes it first still gets this class.
#pragma push_macro("Status")
#undef Status

namespace rt {

struct Error {
  std::string message;
};

// A value or an error: the one result type of every layer. The runtime's errors are texts (Error); a layer may name
// its own error type (the HTTP client's Failure, the commands' plain text). A value and an error of different types
// convert implicitly, so a function returns either as it stands.
template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}  // NOLINT(google-explicit-constructor)
  static Result failure(std::string message) requires std::is_same_v<E, Error> {
    return Result(Error{std::move(message)});
  }

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  // The runtime's errors read as their text.
  decltype(auto) error() const& {
    if constexpr (std::is_same_v<E, Error>)
      return (std::get<1>(v_).message);
    else
      return (std::get<1>(v_));
  }
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }

 private:
  std::variant<T, E> v_;
};

// Success without a value, or an error text.
class [[nodiscard]] Status {
 public:
  Status() = default;
  Status(Error error) : error_(std::move(error.message)), failed_(true) {}  // NOLINT(google-explicit-constructor)
  static Status success() { return Status(); }
  static Status failure(std::string message) { return Status(Error{std::move(message)}); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  std::string error_;
  bool failed_ = false;
};

}  // namespace rt

#pragma pop_macro("Status")
