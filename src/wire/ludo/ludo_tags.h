#pragma once
// The Ludo room messages' names, shared by the match screen, the room
// server's Ludo logic, the bots and the art: the "TAG" of every message, the
// emoji a player may send and the longest chat line.
#include <array>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace zv::wire::ludo {

// The game's name where services are listed by game (the client's settings).
inline constexpr const char* kGame = "ludo";
// The port of the Ludo rooms of a zenvora-server started with its defaults.
inline constexpr int kDefaultRoomPort = 12349;

struct LudoTags {
  static constexpr const char* TAG = "TAG";
  // client to server
  static constexpr const char* GAME_REQUEST = "GAME_REQUEST";
  static constexpr const char* COLOR_SELECTION = "COLOR_SELECTION";
  static constexpr const char* SELECT_GOTI = "SELECT_GOTI";
  static constexpr const char* LEAVE_GAME = "LEAVE_GAME";
  // both ways: a player's roll, chat line and emoji
  static constexpr const char* DICE_ROLL_DONE = "DICE_ROLL_DONE";
  static constexpr const char* MESSAGE = "MESSAGE";
  static constexpr const char* SMILEY = "SMILEY";
  // server to client
  static constexpr const char* ROOM_INFO = "ROOM_INFO";
  static constexpr const char* START_DEAL = "START_DEAL";
  static constexpr const char* TURN = "TURN";
  static constexpr const char* DICE_ROLL = "DICE_ROLL";
  static constexpr const char* TOTAL_DICE = "TOTAL_DICE";
  static constexpr const char* READY_GOTI = "READY_GOTI";
  static constexpr const char* MOVE_GOTI = "MOVE_GOTI";
  static constexpr const char* GOTI_WIN = "GOTI_WIN";
  static constexpr const char* TIMER = "TIMER";
  static constexpr const char* STOP_TIMER = "STOP_TIMER";
  static constexpr const char* ROOM_PRICE = "ROOM_PRICE";
  static constexpr const char* WINNER_PLAYER = "WINNER_PLAYER";
  static constexpr const char* LOSS_GAME = "LOSS_GAME";
  static constexpr const char* REMOVE_PLAYER = "REMOVE_PLAYER";
  static constexpr const char* LEAVE_TABLE = "LEAVE_TABLE";
};

// Every tag the room server sends about the game itself (not the chat).
inline constexpr std::array<const char*, 16> kGameTags = {
    LudoTags::ROOM_INFO,      LudoTags::START_DEAL, LudoTags::TURN,          LudoTags::DICE_ROLL,
    LudoTags::DICE_ROLL_DONE, LudoTags::TOTAL_DICE, LudoTags::READY_GOTI,    LudoTags::MOVE_GOTI,
    LudoTags::GOTI_WIN,       LudoTags::TIMER,      LudoTags::STOP_TIMER,    LudoTags::ROOM_PRICE,
    LudoTags::WINNER_PLAYER,  LudoTags::LOSS_GAME,  LudoTags::REMOVE_PLAYER, LudoTags::LEAVE_TABLE};

// The longest chat line a player may send.
inline constexpr std::size_t kMaxChatBytes = 200;

// The emoji are "Emoji/E_1" to "Emoji/E_46", written exactly so.
inline constexpr int kEmojiCount = 46;
inline constexpr std::string_view kEmojiPrefix = "Emoji/E_";

// The name of emoji n (1 to kEmojiCount).
inline std::string emojiName(int n) {
  return std::string(kEmojiPrefix) + std::to_string(n);
}

// Whether name is one of the emoji, with no sign, leading zero or anything after.
inline bool knownEmoji(std::string_view name) {
  if (name.substr(0, kEmojiPrefix.size()) != kEmojiPrefix) return false;
  const std::string_view digits = name.substr(kEmojiPrefix.size());
  int n = 0;
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  return r.ec == std::errc() && r.ptr == digits.data() + digits.size() && n >= 1 &&
         n <= kEmojiCount && digits == std::to_string(n);
}

}  // namespace zv::wire::ludo
