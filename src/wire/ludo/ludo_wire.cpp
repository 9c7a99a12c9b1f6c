/*
 * Reads a player's Ludo message and builds the texts the server sends. Incoming::parse leaves the
 * JSON checks to GameMessage and adds the Ludo size limit. Each builder starts from tagged() or
 * withPlayer(), adds its own fields and ends in dump(). The JSON type keeps keys in the order they
 * are assigned, so the order of the assignments is the order on the wire. Nothing is shared
 * between calls.
 */
#include "wire/ludo/ludo_wire.h"

#include <limits>

namespace zv::wire::ludo {

using Ordered = nlohmann::ordered_json;

// The constructor is private, so a new Incoming can be made only from a text that passed these
// checks.
std::optional<Incoming> Incoming::parse(std::string_view text) {
  auto m = GameMessage::parse(text, kMaxMessageBytes);
  if (!m) return std::nullopt;
  return Incoming(std::move(*m));
}

// Hides the 64-bit reader of the base class, so a call through a GameMessage reference still gets
// that one. "2147483648" is a good 64-bit number but gives nullopt here instead of wrapping to a
// negative int.
std::optional<int> Incoming::integer(const std::string& key) const {
  const auto v = GameMessage::integer(key);
  if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
    return std::nullopt;
  return static_cast<int>(*v);
}

// The limit counts bytes, so a line in a script with three-byte characters holds at most 66 of
// them. Tab and newline are refused along with the other control characters.
bool acceptableChat(std::string_view line) {
  if (line.empty() || line.size() > kMaxChatBytes) return false;
  for (char ch : line) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall below 0x20; the
    // cast keeps accented letters acceptable.
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

namespace out {

namespace {
// Writes one line without spaces and leaves UTF-8 unescaped. The replace handler puts U+FFFD in
// place of ill-formed bytes, where the default would throw.
std::string dump(const Ordered& j) {
  return j.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}
Ordered tagged(const char* tag) {
  Ordered j;
  j[LudoTags::TAG] = tag;
  return j;
}
Ordered withPlayer(const char* tag, const std::string& player) {
  Ordered j = tagged(tag);
  j["PLAYER"] = player;
  return j;
}
}  // namespace

std::string roomInfo(const std::vector<RoomInfoEntry>& seats) {
  Ordered j = tagged(LudoTags::ROOM_INFO);
  // Made an array at once, so that a room without seats sends [] and not null.
  Ordered data = Ordered::array();
  for (const auto& s : seats) {
    Ordered e;
    // A seat without a colour goes out as "-1".
    e["COLOR"] = std::to_string(s.color);
    e["DISPLAY_NAME"] = s.name;
    e["PIC"] = s.picture;
    e["PLAYER_ID"] = s.player;
    data.push_back(std::move(e));
  }
  j["ROOM_DATA"] = std::move(data);
  return dump(j);
}

std::string startDeal() {
  return dump(tagged(LudoTags::START_DEAL));
}

std::string turn(const std::string& player) {
  return dump(withPlayer(LudoTags::TURN, player));
}

std::string diceRoll(const std::string& player, int value) {
  Ordered j = withPlayer(LudoTags::DICE_ROLL, player);
  j["VALUE"] = std::to_string(value);
  return dump(j);
}

std::string diceRollDone(const std::string& player, int value) {
  Ordered j = withPlayer(LudoTags::DICE_ROLL_DONE, player);
  j["VALUE"] = std::to_string(value);
  return dump(j);
}

// The dice go out as text in an array: 6, 6 and 3 become ["6","6","3"].
std::string totalDice(const std::string& player, const std::vector<int>& values) {
  Ordered j = withPlayer(LudoTags::TOTAL_DICE, player);
  Ordered a = Ordered::array();
  for (int v : values) a.push_back(std::to_string(v));
  j["VALUE"] = std::move(a);
  return dump(j);
}

std::string readyGoti(const std::string& player, int token, const std::vector<int>& steps) {
  Ordered j = withPlayer(LudoTags::READY_GOTI, player);
  j["INDEX"] = std::to_string(token);
  // Unlike the dice of totalDice(), the steps stay JSON numbers, as in [6,3].
  j["STEPS"] = steps;
  return dump(j);
}

std::string moveGoti(const std::string& player, int token, int from, int to) {
  Ordered j = withPlayer(LudoTags::MOVE_GOTI, player);
  j["INDEX"] = std::to_string(token);
  j["LAST_POSITION"] = std::to_string(from);
  j["TO_POSITION"] = std::to_string(to);
  return dump(j);
}

std::string gotiWin(const std::string& player, int token) {
  Ordered j = withPlayer(LudoTags::GOTI_WIN, player);
  j["INDEX"] = std::to_string(token);
  return dump(j);
}

std::string message(const std::string& player, const std::string& line) {
  Ordered j = withPlayer(LudoTags::MESSAGE, player);
  j["VALUE"] = line;
  return dump(j);
}

std::string smiley(const std::string& player, const std::string& name) {
  Ordered j = withPlayer(LudoTags::SMILEY, player);
  j["VALUE"] = name;
  return dump(j);
}

std::string timer(int seconds) {
  Ordered j = tagged(LudoTags::TIMER);
  j["VALUE"] = std::to_string(seconds);
  return dump(j);
}

std::string stopTimer() {
  return dump(tagged(LudoTags::STOP_TIMER));
}

std::string roomPrice(const std::string& player, std::int64_t fee) {
  Ordered j = tagged(LudoTags::ROOM_PRICE);
  j["PLAYER_ID"] = player;
  j["VALUE"] = std::to_string(fee);
  return dump(j);
}

std::string winnerPlayer(const std::string& name, const std::string& player, std::int64_t prize) {
  Ordered j = tagged(LudoTags::WINNER_PLAYER);
  // Here "PLAYER" carries the display name and the id has its own key, while withPlayer() puts the
  // player argument under "PLAYER".
  j["PLAYER"] = name;
  j["PLAYER_ID"] = player;
  j["VALUE"] = std::to_string(prize);
  return dump(j);
}

std::string lossGame(const std::string& name, const std::string& player) {
  Ordered j = tagged(LudoTags::LOSS_GAME);
  j["PLAYER"] = name;
  // The id goes under "VALUE" in this message, not under "PLAYER_ID" as in winnerPlayer().
  j["VALUE"] = player;
  return dump(j);
}

std::string removePlayer(const std::string& player) {
  return dump(withPlayer(LudoTags::REMOVE_PLAYER, player));
}

std::string leaveTable(const std::string& player) {
  return dump(withPlayer(LudoTags::LEAVE_TABLE, player));
}

}  // namespace out

}  // namespace zv::wire::ludo
