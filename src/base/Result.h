#pragma once

// Outcomes of operations that can fail: a value or a readable error text. Every folder of the
// program and its tools reports failures this way.

#include <optional>
#include <string>
#include <utility>

namespace base {

class [[nodiscard]] Status {
 public:
  static Status Ok() { return Status(); }
  static Status Error(std::string message) { return Status(std::move(message)); }

  bool ok() const { return !failed_; }
  const std::string& error() const { return message_; }

 private:
  Status() = default;
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on success is the point
  static Result Error(std::string message) { return Result(std::nullopt, std::move(message)); }

  bool ok() const { return value_.has_value(); }
  const std::string& error() const { return message_; }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  Result(std::nullopt_t, std::string message) : message_(std::move(message)) {}

  std::optional<T> value_;
  std::string message_;
};

}  // namespace base
