#pragma once
// A received Teen Patti room message as the table's receivers read it, and the
// checked readers the wire needs beyond the engine's JSON helpers.
//
// Every receiver of one raise gets the same text; the parse is done once per
// distinct text and shared. A reader that meets bad input throws WireError,
// which ends that receiver's handling of the message (logged by guarded());
// what it changed before stays.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/json_wire.h"

namespace zv::teenpatti {

class TableMessage {
 public:
  // Throws WireError when text is not a JSON object with a "TAG".
  TableMessage(const std::string& sender, const std::string& text);

  const std::string& tag() const { return tag_; }
  const std::string& sender() const { return sender_; }
  const WireReader& body() const { return *body_; }
  // The key's text, "" when it is absent (an absent "ROOM_MESSAGE" clears the line).
  std::string textOr(const std::string& key) const { return body_->textOr(key, ""); }
  std::string text(const std::string& key) const { return body_->text(key); }
  std::int32_t integer(const std::string& key) const { return body_->integer(key); }
  bool boolean(const std::string& key) const { return body_->boolean(key); }
  // The elements of an array value (throws when missing or not an array).
  std::vector<WireReader> records(const std::string& key) const;

  // Whether a player of this table sent it as room chat. Game messages come
  // from the room's game logic under its own name; one whose sender is a
  // seated player's id is another client's chat posing as the server.
  // "GAME_REQUEST" is relayed from the players themselves and is exempt.
  bool fromPlayer() const;

 private:
  std::string sender_;
  std::string tag_;
  std::shared_ptr<const WireReader> body_;
};

inline constexpr int kHandSize = 3;
inline constexpr int kNoCard = -1;
inline constexpr int kChairs = 6;

// A card array: no card yet (empty) or a hand of three codes, each -1 to 51,
// kept as the text the server sent.
std::vector<std::string> readCards(const Json& array);
std::vector<std::string> readCards(const WireReader& r, const std::string& key);
// A chair number 0 to 5.
int readChair(const WireReader& r, const std::string& key);
// 32-bit arithmetic on amounts that throws WireError instead of overflowing.
std::int32_t addAmount(std::int32_t a, std::int32_t b);
std::int32_t subAmount(std::int32_t a, std::int32_t b);
std::int32_t twice(std::int32_t a);
// The integer shown by a text (a coins label, an amount label); throws when it is not one.
std::int32_t shownInt(const std::string& text, const char* what);

}  // namespace zv::teenpatti
