#pragma once
// Error: the outcome of an operation that either succeeds or fails with a
// message. Converts to true when it holds an error, so the usual form is
//   if (auto err = engine.click(node)) report(err.message());
// It must be looked at: a dropped result does not compile quietly.
#include <string>
#include <utility>

namespace zv {

class [[nodiscard]] Error {
 public:
  Error() = default;  // success
  static Error none() { return {}; }
  static Error because(std::string message) {
    Error e;
    e.failed_ = true;
    e.message_ = std::move(message);
    return e;
  }

  explicit operator bool() const { return failed_; }
  bool failed() const { return failed_; }
  const std::string& message() const { return message_; }
  const std::string& operator*() const { return message_; }

 private:
  bool failed_ = false;
  std::string message_;
};

}  // namespace zv
