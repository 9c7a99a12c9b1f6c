#pragma once
// The Ludo room messages as the room server reads and writes them: reading what a player sends
// (every value as text, integers strictly decimal) and building what the
// logic sends ("TAG" first, the keys in the order the client reads them,
// every value a JSON string except inside the arrays).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wire/ludo/ludo_tags.h"
#include "wire/room/game_message.h"

namespace zv::wire::ludo {

// The longest message a player may send; the Ludo messages are a few dozen
// bytes, a chat line at most kMaxChatBytes.
inline constexpr std::size_t kMaxMessageBytes = 2048;

// One message from a player.
class Incoming : public GameMessage {
 public:
  // nullopt for a text that is too long, not a JSON object or has no "TAG".
  static std::optional<Incoming> parse(std::string_view text);
  // A signed 32-bit decimal with nothing left over.
  std::optional<int> integer(const std::string& key) const;

 private:
  explicit Incoming(GameMessage m) : GameMessage(std::move(m)) {}
};

// Whether a chat line may be shown to the table: 1 to kMaxChatBytes bytes
// without control characters. (The JSON reader has refused ill-formed UTF-8.)
bool acceptableChat(std::string_view line);

// One seat of "ROOM_INFO".
struct RoomInfoEntry {
  int color = -1;  // -1: none yet
  std::string name, picture, player;
};

// Builders of the server's messages.
namespace out {
std::string roomInfo(const std::vector<RoomInfoEntry>& seats);
std::string startDeal();
std::string turn(const std::string& player);
std::string diceRoll(const std::string& player, int value);
std::string diceRollDone(const std::string& player, int value);
std::string totalDice(const std::string& player, const std::vector<int>& values);
std::string readyGoti(const std::string& player, int token, const std::vector<int>& steps);
std::string moveGoti(const std::string& player, int token, int from, int to);
std::string gotiWin(const std::string& player, int token);
std::string message(const std::string& player, const std::string& line);
std::string smiley(const std::string& player, const std::string& name);
std::string timer(int seconds);
std::string stopTimer();
std::string roomPrice(const std::string& player, std::int64_t fee);
std::string winnerPlayer(const std::string& name, const std::string& player, std::int64_t prize);
std::string lossGame(const std::string& name, const std::string& player);
std::string removePlayer(const std::string& player);
std::string leaveTable(const std::string& player);
}  // namespace out

}  // namespace zv::wire::ludo
