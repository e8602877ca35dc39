// The outcome of a call that can fail: a value, or an error with its kind and its text.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

namespace platform {

// What kind of failure it was, so that a caller decides on the kind and never on the wording.
enum class ErrorKind {
  Failed,       // any other failure
  Invalid,      // the call's own input was unusable (nothing was tried)
  Timeout,      // a time limit passed
  Refused,      // the peer refused the connection
  Unreachable,  // no route to the peer, or its name did not resolve
  Closed,       // the connection ended, or a write to it failed
  Cancelled,    // the caller stopped it
  BadReply,     // an answer came that cannot be understood
  Rejected,     // the peer understood and said no (an error code, a refusal)
};

struct Error {
  ErrorKind kind = ErrorKind::Failed;
  std::string text;   // the message for logs and peers
  std::string reply;  // what the peer answered, when an answer came
};

inline Error Fail(ErrorKind kind, std::string text, std::string reply = {}) {
  return Error{kind, std::move(text), std::move(reply)};
}

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : _value(std::move(value)) {}      // NOLINT: a value converts
  Result(Error error) : _error(std::move(error)) {}  // NOLINT: an error converts

  bool Ok() const { return _value.has_value(); }
  explicit operator bool() const { return Ok(); }

  T& Value() & {
    assert(Ok());
    return *_value;
  }
  const T& Value() const& {
    assert(Ok());
    return *_value;
  }
  T&& Value() && {
    assert(Ok());
    return std::move(*_value);
  }
  T ValueOr(T fallback) const& { return Ok() ? *_value : std::move(fallback); }
  T* operator->() { return &Value(); }
  const T* operator->() const { return &Value(); }
  T& operator*() & { return Value(); }
  const T& operator*() const& { return Value(); }

  // The failure; a default (empty) error on success.
  const Error& Err() const { return _error; }
  bool Is(ErrorKind kind) const { return !Ok() && _error.kind == kind; }

 private:
  std::optional<T> _value;
  Error _error;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : _failed(true), _error(std::move(error)) {}  // NOLINT: an error converts

  bool Ok() const { return !_failed; }
  explicit operator bool() const { return Ok(); }
  const Error& Err() const { return _error; }
  bool Is(ErrorKind kind) const { return _failed && _error.kind == kind; }

 private:
  bool _failed = false;
  Error _error;
};

}  // namespace platform
