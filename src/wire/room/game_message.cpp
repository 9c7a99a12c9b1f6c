/*
 * Parses a player's text once and answers every later lookup from the stored object. integer()
 * reads through text(), so 7 and "7" give the same number, and a missing or unfit value gives
 * nullopt, not an exception.
 */
#include "wire/room/game_message.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace zv::wire {

std::optional<GameMessage> GameMessage::parse(std::string_view text, std::size_t maxBytes) {
  if (text.empty() || text.size() > maxBytes) return std::nullopt;
  GameMessage m;
  // With exceptions switched off, bad JSON comes back as a discarded value, which the next line
  // tests.
  m.j_ = nlohmann::json::parse(text, nullptr, false);
  if (m.j_.is_discarded() || !m.j_.is_object()) return std::nullopt;
  auto tag = m.text("TAG");
  if (!tag || tag->empty()) return std::nullopt;
  m.tag_ = *tag;
  return m;
}

std::optional<std::string> GameMessage::text(const std::string& key) const {
  auto it = j_.find(key);
  if (it == j_.end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number_integer()) return it->dump();
  return std::nullopt;
}

std::optional<std::int64_t> GameMessage::integer(const std::string& key) const {
  auto t = text(key);
  if (!t || t->empty()) return std::nullopt;
  std::int64_t v = 0;
  const char* end = t->data() + t->size();
  // from_chars takes no leading space or plus sign, and the end test refuses leftovers: " 5", "+5"
  // and "5x" all give nullopt.
  auto r = std::from_chars(t->data(), end, v);
  if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
  return v;
}

std::optional<bool> GameMessage::boolean(const std::string& key) const {
  auto it = j_.find(key);
  if (it == j_.end()) return std::nullopt;
  if (it->is_boolean()) return it->get<bool>();
  if (!it->is_string()) return std::nullopt;
  std::string t = it->get<std::string>();
  std::transform(t.begin(), t.end(), t.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (t == "true") return true;
  if (t == "false") return false;
  return std::nullopt;
}

}  // namespace zv::wire
