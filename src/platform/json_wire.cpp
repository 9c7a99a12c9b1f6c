/*
 * Turns JSON text into values that message handlers ask for by key. A WireReader holds either a
 * JSON object or null, so has() covers both bad input and an absent key. The typed getters go
 * through text() and then parseInt32 or parseBool, so the number 5 and the string "5" read alike.
 */
#include "platform/json_wire.h"

#include <cctype>
#include <charconv>

namespace zv {

std::optional<std::int32_t> parseInt32(std::string_view t) {
  if (t.empty()) return std::nullopt;
  if (t.front() == '+') t.remove_prefix(1);  // "+5" is decimal too
  std::int32_t v = 0;
  // from_chars stops at the first character it cannot use, so p short of the end rejects "12a";
  // 2147483648 sets ec because it does not fit.
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<bool> parseBool(std::string_view t) {
  auto eq = [&](std::string_view w) {
    if (t.size() != w.size()) return false;
    for (size_t i = 0; i < t.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(t[i])) != w[i]) return false;
    return true;
  };
  if (eq("true")) return true;
  if (eq("false")) return false;
  return std::nullopt;
}

std::optional<double> parseDecimal(std::string_view t) {
  if (t.empty()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

WireReader::WireReader(std::string_view text) {
  // With exceptions off, a syntax error gives a discarded value, which is not an object and so
  // becomes null below.
  obj_ = Json::parse(text.begin(), text.end(), nullptr, false);
  if (!obj_.is_object()) obj_ = Json();
}

WireReader WireReader::of(Json obj) {
  WireReader r("");
  r.obj_ = obj.is_object() ? std::move(obj) : Json();
  return r;
}

std::string WireReader::asText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_null()) return "";
  // A float keeps its point: 5.0 becomes "5.0", which integer() then refuses.
  return v.dump();
}

const Json& WireReader::at(const std::string& key) const {
  if (!has(key)) throw WireError("missing key \"" + key + "\"");
  return obj_.at(key);
}

std::string WireReader::text(const std::string& key) const {
  return asText(at(key));
}

// The fallback serves an absent key only; a key holding null yields empty text.
std::string WireReader::textOr(const std::string& key, std::string fallback) const {
  return has(key) ? asText(obj_.at(key)) : std::move(fallback);
}

std::int32_t WireReader::integer(const std::string& key) const {
  const std::string t = text(key);
  auto v = parseInt32(t);
  if (!v) throw WireError("\"" + key + "\" is not a 32-bit integer: \"" + t + "\"");
  return *v;
}

bool WireReader::boolean(const std::string& key) const {
  const std::string t = text(key);
  auto v = parseBool(t);
  if (!v) throw WireError("\"" + key + "\" is not a boolean: \"" + t + "\"");
  return *v;
}

}  // namespace zv
