#pragma once
// A game's message as a player sends it in room chat: a JSON object whose
// "TAG" names it, every value read as text (integers strictly decimal). Each
// game's reader (wire/ludo, the Teen Patti logic) is this with its own size
// limit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zv::wire {

class GameMessage {
 public:
  // nullopt for a text longer than maxBytes, not a JSON object or without a "TAG".
  static std::optional<GameMessage> parse(std::string_view text, std::size_t maxBytes);

  const std::string& tag() const { return tag_; }
  bool has(const std::string& key) const { return j_.contains(key); }
  // A string or an integer, as text; nullopt when absent or of another kind.
  std::optional<std::string> text(const std::string& key) const;
  // A signed 64-bit decimal with nothing left over.
  std::optional<std::int64_t> integer(const std::string& key) const;
  // "true" or "false" in any letter case (a JSON boolean too).
  std::optional<bool> boolean(const std::string& key) const;

 private:
  nlohmann::json j_;
  std::string tag_;
};

}  // namespace zv::wire
