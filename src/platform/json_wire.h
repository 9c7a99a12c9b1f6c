#pragma once
// JSON wire helpers.
//
// Writing: an insertion-ordered object; room messages put "TAG" first and every
// value as a string (integers in decimal, booleans "True"/"False").
// Reading: values are taken as text whatever their JSON type; integers parse as
// signed 32-bit decimal with nothing left over; booleans are "true"/"false" in
// any case. A missing key or a bad number throws WireError, which ends the
// handling of that message in that receiver.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zv {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

struct WireError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Parses text as a signed 32-bit decimal integer with nothing left over.
std::optional<std::int32_t> parseInt32(std::string_view text);
// Parses "true"/"false" in any case.
std::optional<bool> parseBool(std::string_view text);
// Parses a decimal fraction such as "1.2".
std::optional<double> parseDecimal(std::string_view text);

// Builds an outgoing message: {"TAG": tag, ...} with values in insertion order.
class WireWriter {
 public:
  explicit WireWriter(std::string_view tag) { obj_["TAG"] = std::string(tag); }
  WireWriter() : obj_(OrderedJson::object()) {}
  WireWriter& add(const std::string& key, std::string_view v) {
    obj_[key] = std::string(v);
    return *this;
  }
  WireWriter& add(const std::string& key, const char* v) { return add(key, std::string_view(v)); }
  WireWriter& add(const std::string& key, std::int32_t v) { return add(key, std::to_string(v)); }
  WireWriter& add(const std::string& key, bool v) { return add(key, v ? "True" : "False"); }
  WireWriter& addRaw(const std::string& key, OrderedJson v) {
    obj_[key] = std::move(v);
    return *this;
  }
  std::string str() const { return obj_.dump(); }
  const OrderedJson& json() const { return obj_; }

 private:
  OrderedJson obj_;
};

// Reads an incoming message leniently.
class WireReader {
 public:
  // Parses text; ok() is false when it is not a JSON object.
  explicit WireReader(std::string_view text);
  explicit WireReader(const char* text) : WireReader(std::string_view(text)) {}
  explicit WireReader(const std::string& text) : WireReader(std::string_view(text)) {}
  // Reads an already parsed value.
  static WireReader of(Json obj);
  bool ok() const { return obj_.is_object(); }
  bool has(const std::string& key) const { return ok() && obj_.contains(key); }
  // Value as text: strings as they are, numbers in decimal, booleans "true"/"false".
  std::string text(const std::string& key) const;  // throws when missing
  std::string textOr(const std::string& key, std::string fallback) const;
  std::int32_t integer(const std::string& key) const;  // throws when missing/bad
  bool boolean(const std::string& key) const;          // throws when missing/bad
  const Json& raw() const { return obj_; }
  const Json& at(const std::string& key) const;  // throws when missing

  static std::string asText(const Json& v);

 private:
  Json obj_;
};

}  // namespace zv
