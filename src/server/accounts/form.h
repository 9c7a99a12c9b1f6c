#pragma once
// URL-encoded form bodies as the backends receive them, and the text checks
// every field goes through before it reaches the database.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zv::server {

class Form {
 public:
  // Parses "a=1&b=x%20y"; '+' is a space. A malformed escape makes the whole
  // body invalid (nullopt) rather than guessing what was meant.
  static std::optional<Form> parse(std::string_view body);

  // First value of name, nullopt when the field is absent.
  std::optional<std::string> get(std::string_view name) const;
  // First value of name, "" when absent.
  std::string value(std::string_view name) const { return get(name).value_or(std::string()); }

  void add(std::string name, std::string value) {
    fields_.emplace_back(std::move(name), std::move(value));
  }
  const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// True when text is well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool isValidUtf8(std::string_view text);
// True when text holds a control character (below U+0020, or DEL).
bool hasControlChar(std::string_view text);

}  // namespace zv::server
