#pragma once
// The Teen Patti room messages as the room server reads and writes them,
// with the key names of the wire library (wire/teenpatti/). What a player
// sends is read as text: integers strictly decimal, booleans "true" or
// "false" in any letter case. What the logic sends has "TAG" first and every
// value a JSON string, card codes inside the arrays included ("-1" for a
// card the receiver may not see).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "wire/room/game_message.h"
#include "wire/teenpatti/card_codes.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::server::teenpatti {

using Tags = wire::teenpatti::ServerTagsTeenpatti;
using PlayerTags = wire::teenpatti::PlayerTagsTeenPatti;
using Cards = std::array<int, 3>;
inline constexpr Cards kHidden{-1, -1, -1};

// The longest message a player may send (the longest, "MY_CARD", is a few
// dozen bytes).
inline constexpr std::size_t kMaxMessageBytes = 2048;

// One message from a player.
class Incoming : public wire::GameMessage {
 public:
  // nullopt for a text that is too long, not a JSON object or has no "TAG".
  static std::optional<Incoming> parse(std::string_view text);

 private:
  explicit Incoming(GameMessage m) : GameMessage(std::move(m)) {}
};

// One player record of "ROOM_DATA".
struct SeatRecord {
  std::string player, name, picture;
  int chair = 0;
  std::int64_t coins = 0, bet = 0;
  int status = 0;
  std::string lastAction;
  Cards cards = kHidden;
};

// The card codes as the history shows them: "[12,25,-1]".
std::string cardsJson(const Cards& cards);

// Builders of the server's messages.
namespace out {
std::string roomInfo(const std::string& line, std::int64_t chaalLimit, std::int64_t potLimit,
                     std::int64_t boot, const std::vector<SeatRecord>& seats);
std::string gameRequest(const std::string& player, const std::string& name);
std::string collectBootAmount(const std::string& player, std::int64_t coinsBefore,
                              std::int64_t boot, std::int64_t pot, const std::string& line);
struct Dealt {
  std::string player;
  int joker = -1;
  Cards cards = kHidden;
};
std::string cardsInfo(const std::string& line, const std::vector<Dealt>& dealt);
std::string roomBetting(const std::string& player, std::int64_t stake, std::int64_t coins,
                        const std::string& previous, int previousStatus, int active,
                        const std::string& line);
std::string playerResponded(const std::string& player, bool accepted, std::int64_t amount,
                            std::int64_t betCoin, std::int64_t coins, std::int64_t pot,
                            const std::string& line);
std::string lastAction(const std::string& player, const std::string& value);
std::string playerStatusChange(const std::string& player, int status, const std::string& line);
std::string cardSeen(const std::string& player, const std::string& line);
std::string hand(const std::string& player, const Cards& cards);
std::string cardsInfoNew(const std::string& player, const Cards& cards);
std::string sideShowTransfer(const std::string& from, const std::string& to,
                             const std::string& line);
std::string sideShowCardShow(const std::string& from, const std::string& to,
                             const std::string& line);
std::string playerDeclinedSideShow(const std::string& line);
std::string playerAskedForShow(const std::string& line);
std::string potLimitReached(const std::string& line);
std::string winnerPlayer(const std::string& player, std::int64_t won, bool direct,
                         const std::string& line);
std::string startNewGame(const std::string& line);
std::string tip(const std::string& player);
std::string playerLeftRoom(const std::string& player);
std::string askVariation(const std::string& player);
std::string gameVariation(int variation);
std::string jokerCard(int code);
std::string profitLoss(const std::string& player, std::int64_t value);
}  // namespace out

}  // namespace zv::server::teenpatti
