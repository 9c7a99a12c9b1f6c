/*
 * Turns a player's text into an Incoming and builds the JSON texts the room sends back. A builder
 * starts from tagged(), or from about() when the player id comes straight after the tag, adds its
 * keys and returns the text through dump(). The JSON type keeps keys in insertion order, so the
 * order of the assignments is the order on the wire. Numbers pass through n() and cards through
 * cardArray(), which keeps these values JSON strings. The builders hold no state and check
 * nothing: limits, turn order and hiding of cards are up to the caller.
 */
#include "server/games/teenpatti/teenpatti_wire.h"

namespace zv::server::teenpatti {

using Ordered = nlohmann::ordered_json;

// The length limit and the JSON checks are left to GameMessage::parse, and its failure is passed
// on as nullopt. The constructor is private, so outside code can get an Incoming from text only
// through here.
std::optional<Incoming> Incoming::parse(std::string_view text) {
  auto m = GameMessage::parse(text, kMaxMessageBytes);
  if (!m) return std::nullopt;
  return Incoming(std::move(*m));
}

// Writes the codes as bare numbers, unlike cardArray(), which quotes them for the room messages.
// The two forms are not interchangeable.
std::string cardsJson(const Cards& cards) {
  return "[" + std::to_string(cards[0]) + "," + std::to_string(cards[1]) + "," +
         std::to_string(cards[2]) + "]";
}

namespace out {

namespace {
// An indent of -1 gives compact output on one line, and false leaves non-ASCII text as UTF-8. With
// the replace handler, invalid UTF-8 in a name or line becomes U+FFFD; the default handler would
// throw instead, and the message would be lost.
std::string dump(const Ordered& j) {
  return j.dump(-1, ' ', false, Ordered::error_handler_t::replace);
}
// Sets the tag on a new object before anything else, which is what puts it first in the output.
Ordered tagged(const char* tag) {
  Ordered j;
  j[Tags::TAG] = tag;
  return j;
}
// Puts the player id second, right after the tag. Builders that need another key there, or that
// name two players, start from tagged() instead.
Ordered about(const char* tag, const std::string& player) {
  Ordered j = tagged(tag);
  j[PlayerTags::PLAYER_ID] = player;
  return j;
}
// Decimal text of a number, with a leading minus when negative: 1500 becomes "1500" and -1 becomes
// "-1".
std::string n(std::int64_t v) {
  return std::to_string(v);
}
// Each code becomes a string: {12, 25, -1} gives ["12","25","-1"]. The codes are written as given,
// so a caller must pass kHidden for a receiver who may not see the cards.
Ordered cardArray(const Cards& cards) {
  Ordered a = Ordered::array();
  for (int c : cards) a.push_back(std::to_string(c));
  return a;
}
}  // namespace

// MAX_BET_AMOUNT and POT_AMOUNT carry the table's limits here, not a current bet or pot. The seats
// keep the order of the vector.
std::string roomInfo(const std::string& line, std::int64_t chaalLimit, std::int64_t potLimit,
                     std::int64_t boot, const std::vector<SeatRecord>& seats) {
  Ordered j = tagged(Tags::ROOM_INFO);
  j[Tags::ROOM_MESSAGE] = line;
  j[Tags::MAX_BET_AMOUNT] = n(chaalLimit);
  j[Tags::POT_AMOUNT] = n(potLimit);
  j[Tags::BOOT_AMOUNT] = n(boot);
  // Created as an array explicitly, so that a room without seats sends [] and not null.
  Ordered data = Ordered::array();
  for (const auto& s : seats) {
    Ordered e;
    e[PlayerTags::PLAYER_ID] = s.player;
    e[PlayerTags::DISPLAY_NAME] = s.name;
    e[PlayerTags::PROFILE_PIC] = s.picture;
    e[PlayerTags::TABLE_POS] = n(s.chair);
    e[PlayerTags::TOTAL_COINS] = n(s.coins);
    e[PlayerTags::BET_COIN] = n(s.bet);
    e[PlayerTags::PLAYER_STATUS] = n(s.status);
    e[PlayerTags::LAST_ACTION] = s.lastAction;
    e[PlayerTags::CARD_PLAYER_ARRAY] = cardArray(s.cards);
    // The same text for each seat; SeatRecord has no field for it.
    e[PlayerTags::ON_SIDE_SHOW] = "False";
    data.push_back(std::move(e));
  }
  j[Tags::ROOM_DATA] = std::move(data);
  return dump(j);
}

// Uses tagged() and not about(), because here the name comes before the player id.
std::string gameRequest(const std::string& player, const std::string& name) {
  Ordered j = tagged(Tags::GAME_REQUEST);
  j[PlayerTags::DISPLAY_NAME] = name;
  j[PlayerTags::PLAYER_ID] = player;
  return dump(j);
}

// TOTAL_COINS is the balance passed as coinsBefore, so the boot is not subtracted here;
// TOTAL_BET_AMOUNT is the pot.
std::string collectBootAmount(const std::string& player, std::int64_t coinsBefore,
                              std::int64_t boot, std::int64_t pot, const std::string& line) {
  Ordered j = about(Tags::COLLECT_BOOT_AMOUNT, player);
  j[PlayerTags::TOTAL_COINS] = n(coinsBefore);
  j[Tags::BOOT_AMOUNT] = n(boot);
  j[Tags::TOTAL_BET_AMOUNT] = n(pot);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

// One record per entry of dealt. An entry left at its defaults is sent with joker "-1" and three
// "-1" cards, so hiding cards from a receiver means building a separate list for them.
std::string cardsInfo(const std::string& line, const std::vector<Dealt>& dealt) {
  Ordered j = tagged(Tags::CARDS_INFO);
  j[Tags::ROOM_MESSAGE] = line;
  Ordered data = Ordered::array();
  for (const auto& d : dealt) {
    Ordered e;
    e[PlayerTags::PLAYER_ID] = d.player;
    e[Tags::JOKER_CARD] = n(d.joker);
    e[PlayerTags::CARD_PLAYER_ARRAY] = cardArray(d.cards);
    data.push_back(std::move(e));
  }
  j[Tags::CARD_DATA] = std::move(data);
  return dump(j);
}

// The player id in the second place is the one passed as player; the player before is sent under
// separate keys with their status. BET_AMOUNT carries the stake.
std::string roomBetting(const std::string& player, std::int64_t stake, std::int64_t coins,
                        const std::string& previous, int previousStatus, int active,
                        const std::string& line) {
  Ordered j = about(Tags::ROOM_BETTING, player);
  j[Tags::BET_AMOUNT] = n(stake);
  j[PlayerTags::TOTAL_COINS] = n(coins);
  j[Tags::PREVIOUS_PLAYER_ID] = previous;
  j[Tags::PREVIOUS_PLAYER_STATUS] = n(previousStatus);
  j[Tags::TOTAL_ACTIVE_PLAYERS] = n(active);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

// Three amounts travel side by side: BET_AMOUNT is amount, BET_COIN is betCoin and
// TOTAL_BET_AMOUNT is the pot. Swapping two of them would still compile, as they are all 64-bit
// integers.
std::string playerResponded(const std::string& player, bool accepted, std::int64_t amount,
                            std::int64_t betCoin, std::int64_t coins, std::int64_t pot,
                            const std::string& line) {
  Ordered j = about(Tags::PLAYER_RESPONDED, player);
  // A string with a capital letter, not a JSON boolean, like ON_SIDE_SHOW in roomInfo().
  j[Tags::ACCEPTANCE] = accepted ? "True" : "False";
  j[Tags::BET_AMOUNT] = n(amount);
  j[PlayerTags::BET_COIN] = n(betCoin);
  j[PlayerTags::TOTAL_COINS] = n(coins);
  j[Tags::TOTAL_BET_AMOUNT] = n(pot);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

std::string lastAction(const std::string& player, const std::string& value) {
  Ordered j = about(Tags::LAST_ACTION, player);
  j[Tags::VALUE] = value;
  return dump(j);
}

std::string playerStatusChange(const std::string& player, int status, const std::string& line) {
  Ordered j = about(Tags::PLAYER_STATUS_CHANGE, player);
  j[PlayerTags::PLAYER_STATUS] = n(status);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

std::string cardSeen(const std::string& player, const std::string& line) {
  Ordered j = about(Tags::CARD_SEEN, player);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

// Has the same layout as cardsInfoNew(); only the tag tells the two messages apart.
std::string hand(const std::string& player, const Cards& cards) {
  Ordered j = about(Tags::HAND, player);
  j[PlayerTags::CARD_PLAYER_ARRAY] = cardArray(cards);
  return dump(j);
}

std::string cardsInfoNew(const std::string& player, const Cards& cards) {
  Ordered j = about(Tags::CARDS_INFO_NEW, player);
  j[PlayerTags::CARD_PLAYER_ARRAY] = cardArray(cards);
  return dump(j);
}

// Two players are involved, so there is no PLAYER_ID; the direction is given by the from and to
// keys, as in sideShowCardShow().
std::string sideShowTransfer(const std::string& from, const std::string& to,
                             const std::string& line) {
  Ordered j = tagged(Tags::SIDE_SHOW_TRANSFER);
  j[Tags::SIDE_SHOW_FROM_ID] = from;
  j[Tags::SIDE_SHOW_TO_ID] = to;
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

std::string sideShowCardShow(const std::string& from, const std::string& to,
                             const std::string& line) {
  Ordered j = tagged(Tags::SIDE_SHOW_CARD_SHOW);
  j[Tags::SIDE_SHOW_FROM_ID] = from;
  j[Tags::SIDE_SHOW_TO_ID] = to;
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

std::string playerDeclinedSideShow(const std::string& line) {
  Ordered j = tagged(Tags::PLAYER_DECLINED_SIDE_SHOW);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

std::string playerAskedForShow(const std::string& line) {
  Ordered j = tagged(Tags::PLAYER_ASKED_FOR_SHOW);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

std::string potLimitReached(const std::string& line) {
  Ordered j = tagged(Tags::POT_LIMIT_REACHED);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

// TOTAL_BET_AMOUNT, which carries the pot in the betting messages, holds the amount won here.
std::string winnerPlayer(const std::string& player, std::int64_t won, bool direct,
                         const std::string& line) {
  Ordered j = about(Tags::WINNER_PLAYER, player);
  j[Tags::TOTAL_BET_AMOUNT] = n(won);
  j[Tags::TYPE] = direct ? Tags::DIRECT : "SHOW";
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

std::string startNewGame(const std::string& line) {
  Ordered j = tagged(Tags::START_NEW_GAME);
  j[Tags::ROOM_MESSAGE] = line;
  return dump(j);
}

// The amount is fixed text, so a change of the tip has to be made here as well as wherever the
// coins are moved.
std::string tip(const std::string& player) {
  Ordered j = about(Tags::TIP, player);
  j[Tags::COIN] = "10";
  return dump(j);
}

std::string playerLeftRoom(const std::string& player) {
  return dump(about(Tags::PLAYER_LEFT_ROOM, player));
}

std::string askVariation(const std::string& player) {
  return dump(about(Tags::ASK_VARIATION, player));
}

std::string gameVariation(int variation) {
  Ordered j = tagged(Tags::GAME_VARIATION);
  j[Tags::VALUE] = n(variation);
  return dump(j);
}

// JOKER_CARD is the message tag here, with the code under VALUE; in cardsInfo() the same name is a
// key inside each record.
std::string jokerCard(int code) {
  Ordered j = tagged(Tags::JOKER_CARD);
  j[Tags::VALUE] = n(code);
  return dump(j);
}

// The sign is kept, so a loss of 250 passed as -250 is sent as "-250".
std::string profitLoss(const std::string& player, std::int64_t value) {
  Ordered j = about(Tags::PROFIT_LOSS, player);
  j[Tags::VALUE] = n(value);
  return dump(j);
}

}  // namespace out

}  // namespace zv::server::teenpatti
