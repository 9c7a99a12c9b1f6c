// LudoBot, at the table: colours, the turn flow and the result, with every
// message checked against the order the client screens rely on.
#include <algorithm>

#include "ludo/match/ludo_outbox.h"
#include "platform/json_wire.h"
#include "tools/bots/ludo_bot.h"
#include "wire/ludo/ludo_tags.h"

namespace zv::bots {

using ludo::LudoOutbox;

namespace {
using wire::ludo::kEmojiCount;
using wire::ludo::LudoTags;
constexpr int kHome = 56;
constexpr double kOfferWait = 1;  // for the rest of an offer when no "TIMER" closes it

int opposite(int color) {
  return (color + 1) % 4 + 1;  // Red 1 - Yellow 3, Green 2 - Blue 4
}

bool isGameTag(const std::string& tag) {
  static const std::set<std::string> tags(wire::ludo::kGameTags.begin(),
                                          wire::ludo::kGameTags.end());
  return tags.count(tag) != 0;
}
}  // namespace

void LudoBot::onChatReceived(const std::string& sender, const std::string& message) {
  if (state_ != State::Seated && state_ != State::Playing) return;  // from a table left
  WireReader m(message);
  if (!m.ok()) return unexpected("a room message that is not a JSON object");
  const std::string tag = m.textOr(LudoTags::TAG, "");
  const bool chat = tag == LudoTags::MESSAGE || tag == LudoTags::SMILEY;
  if (!sender.empty()) {
    // A player's own chat, relayed under the player's id, is all a player may say.
    if (!chat || m.textOr("PLAYER", "") != sender)
      return unexpected("\"" + tag + "\" under the player id " + sender);
    if (isMe(sender)) ++stats_.chatsRelayed;
    return;
  }
  if (chat) return unexpected("\"" + tag + "\" from the room itself, not under its player");
  if (!isGameTag(tag)) return unexpected("unknown tag \"" + tag + "\"");
  try {
    gameMessage(tag, m);
  } catch (const WireError& e) {
    unexpected("\"" + tag + "\" cannot be read: " + e.what());
  }
}

void LudoBot::gameMessage(const std::string& tag, const WireReader& m) {
  // After its result a bot only waits to leave; the losers' notices may follow.
  if (resultSeen_) {
    if (tag == LudoTags::LOSS_GAME || tag == LudoTags::LEAVE_TABLE || tag == LudoTags::MOVE_GOTI ||
        tag == LudoTags::STOP_TIMER)
      return;
    return unexpected("\"" + tag + "\" after the result");
  }
  if (tag == LudoTags::ROOM_PRICE) {
    if (!isMe(m.text("PLAYER_ID"))) return;
    priced_ = true;
    refusal("ROOM_PRICE: the table's fee " + m.text("VALUE") + " is more than the balance");
    return leave();
  }
  if (tag == LudoTags::REMOVE_PLAYER) {
    if (!isMe(m.text("PLAYER"))) return;
    refusal("REMOVE_PLAYER: removed from the table");
    if (state_ == State::Seated) leave();
    return;
  }
  if (tag == LudoTags::LEAVE_TABLE) {
    if (isMe(m.text("PLAYER"))) unexpected("LEAVE_TABLE for a bot that did not leave");
    return;
  }
  if (tag == LudoTags::ROOM_INFO) {
    if (state_ == State::Playing) return unexpected("ROOM_INFO during the match");
    return roomInfo(m);
  }
  if (tag == LudoTags::START_DEAL) {
    if (state_ == State::Playing) return unexpected("a second START_DEAL");
    return startDeal();
  }
  if (state_ != State::Playing) return unexpected("\"" + tag + "\" before START_DEAL");

  if (tag == LudoTags::TURN) {
    turn_ = m.text("PLAYER");
    return;
  }
  if (tag == LudoTags::DICE_ROLL) return diceRoll(m);
  if (tag == LudoTags::DICE_ROLL_DONE) {
    const std::string player = m.text("PLAYER");
    const int value = m.integer("VALUE");
    if (!isMe(player)) return;
    if (!rollSent_) {
      refusal("the server rolled for the bot (its turn timer ran out)");
      cancel(rollTimer_);
    } else if (value != rolled_) {
      unexpected("DICE_ROLL_DONE with " + std::to_string(value) + " after a roll of " +
                 std::to_string(rolled_));
    }
    rolled_ = 0;
    rollSent_ = false;
    return;
  }
  if (tag == LudoTags::TOTAL_DICE) {
    m.text("PLAYER");
    if (!m.at("VALUE").is_array()) unexpected("TOTAL_DICE without an array of values");
    return;
  }
  if (tag == LudoTags::READY_GOTI) return readyGoti(m);
  if (tag == LudoTags::MOVE_GOTI) return moveGoti(m);
  if (tag == LudoTags::GOTI_WIN) {
    if (isMe(m.text("PLAYER"))) ++stats_.tokensHome;
    m.integer("INDEX");
    return;
  }
  if (tag == LudoTags::TIMER) {
    if (m.integer("VALUE") < 0) unexpected("TIMER below zero");
    if (!offers_.empty())
      later(
          config_.thinkSeconds, [this] { choose(); }, chooseTimer_);
    return;
  }
  if (tag == LudoTags::STOP_TIMER) return;
  if (tag == LudoTags::WINNER_PLAYER) {
    const std::string winner = m.text("PLAYER_ID");
    m.text("PLAYER");
    if (isMe(winner)) {
      ++stats_.wins;
      if (auto prize = parseInt32(m.textOr("VALUE", ""))) me_.balance += *prize;
    }
    return result(winner);
  }
  if (tag == LudoTags::LOSS_GAME) {
    if (isMe(m.text("VALUE"))) result("");
    return;
  }
}

// ---- colours --------------------------------------------------------------------------

void LudoBot::roomInfo(const WireReader& m) {
  const Json& data = m.at("ROOM_DATA");
  if (!data.is_array()) throw WireError("ROOM_DATA is not an array");
  std::vector<Seat> seats;
  for (const Json& e : data) {
    const WireReader entry = WireReader::of(e);
    if (!entry.ok()) throw WireError("a ROOM_DATA entry is not an object");
    seats.push_back({entry.text("PLAYER_ID"), entry.integer("COLOR")});
  }
  seats_ = std::move(seats);
  if (static_cast<int>(seats_.size()) > table_.seats)
    unexpected("ROOM_INFO with " + std::to_string(seats_.size()) + " players at a table of " +
               std::to_string(table_.seats));

  if (config_.mode == BotConfig::Mode::Filler) {
    const bool person = std::any_of(seats_.begin(), seats_.end(), [&](const Seat& s) {
      return !isMe(s.player) && fleet_.count(s.player) == 0;
    });
    if (person)
      cancel(lonelyTimer_);
    else if (!lonelyTimer_)
      later(
          config_.lonelySeconds, [this] { leave(); }, lonelyTimer_);
  }
  if (stopping_ && static_cast<int>(seats_.size()) < table_.seats) return leave();
  chooseColor();
}

// A colour of its own: confirm the one the table gave it, else take a free
// one (on two seats the one opposite the other player's), and ask again only
// when the one asked for can no longer be had.
void LudoBot::chooseColor() {
  auto mine =
      std::find_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return isMe(s.player); });
  if (mine == seats_.end()) return;  // waiting for the next table
  if (mine->color >= 1) {
    if (mine->color != askedColor_ && mine->color != confirmedColor_)
      room_.sendChat(LudoOutbox::colorSelection(mine->color));
    confirmedColor_ = mine->color;
    askedColor_ = 0;
    return;
  }
  auto takenByOther = [&](int c) {
    return std::any_of(seats_.begin(), seats_.end(),
                       [&](const Seat& s) { return !isMe(s.player) && s.color == c; });
  };
  int other = 0;
  if (table_.seats == 2)
    for (const Seat& s : seats_)
      if (!isMe(s.player) && s.color >= 1) other = s.color;
  auto possible = [&](int c) { return !takenByOther(c) && (other == 0 || c == opposite(other)); };
  if (askedColor_ != 0) {
    if (possible(askedColor_)) return;  // still on its way
    ++stats_.colorRetries;
  }
  std::vector<int> free;
  for (int c = 1; c <= 4; ++c)
    if (possible(c)) free.push_back(c);
  if (free.empty()) return;  // the table assigns one
  // Players still without a colour choose at once from the same list: each
  // takes the one its place among them gives, so that they do not all reach
  // for the same (on two seats, the second the first one's opposite).
  std::size_t rank = 0;
  for (auto s = seats_.begin(); s != mine; ++s)
    if (s->color < 1) ++rank;
  if (table_.seats == 2 && other == 0)
    askedColor_ = rank % 2 == 0 ? free[0] : opposite(free[0]);
  else
    askedColor_ = free[rank % free.size()];
  room_.sendChat(LudoOutbox::colorSelection(askedColor_));
}

// ---- the match ------------------------------------------------------------------------

// Whether this bot counts the table's matches: the first of the fleet's bots
// seated there, which every bot at the table agrees on.
bool LudoBot::reporter() const {
  std::string first;
  for (const Seat& s : seats_)
    if (fleet_.count(s.player) && (first.empty() || s.player < first)) first = s.player;
  return first.empty() || isMe(first);
}

void LudoBot::startDeal() {
  state_ = State::Playing;
  cancel(tableTimer_);
  cancel(lonelyTimer_);
  if (reporter()) ++stats_.matchesStarted;
  me_.balance -= table_.fee;
  if (config_.chat && !emojiSent_) {
    emojiSent_ = true;
    const int n = std::uniform_int_distribution<int>(1, kEmojiCount)(rng_);
    room_.sendChat(LudoOutbox::smiley(me_.user, wire::ludo::emojiName(n)));
  }
}

void LudoBot::diceRoll(const WireReader& m) {
  const std::string player = m.text("PLAYER");
  const int value = m.integer("VALUE");
  if (value < 1 || value > 6) unexpected("DICE_ROLL of " + std::to_string(value));
  if (!isMe(player)) return;
  if (turn_ != player) unexpected("DICE_ROLL for the bot before its TURN");
  rolled_ = value;
  rollSent_ = false;
  later(
      config_.thinkSeconds,
      [this] {
        rollSent_ = true;
        ++stats_.rolls;
        room_.sendChat(LudoOutbox::diceRollDone(me_.user, rolled_));
      },
      rollTimer_);
}

void LudoBot::readyGoti(const WireReader& m) {
  const std::string player = m.text("PLAYER");
  const int token = m.integer("INDEX");
  const Json& steps = m.at("STEPS");
  if (!steps.is_array() || steps.empty()) throw WireError("STEPS is not a list of values");
  Offer offer{token, {}};
  for (const Json& s : steps) {
    auto v = parseInt32(WireReader::asText(s));
    if (!v || *v < 1 || *v > 6) throw WireError("a step that is not a die value");
    offer.steps.push_back(*v);
  }
  if (!isMe(player)) return;
  if (token < 1 || token > table_.tokens)
    return unexpected("READY_GOTI for token " + std::to_string(token));
  if (turn_ != player) unexpected("READY_GOTI for the bot outside its turn");
  if (rolled_ != 0) unexpected("READY_GOTI before the roll was shown");
  if (chosenToken_ != 0) unexpected("READY_GOTI before the chosen token moved");
  offers_.push_back(std::move(offer));
  // The tokens of one offer come one message each, and the decision's
  // "TIMER" after the last: the choice waits for it (or, should it not come,
  // a little longer than the think time).
  if (!chooseTimer_)
    later(
        config_.thinkSeconds + kOfferWait, [this] { choose(); }, chooseTimer_);
}

// The move that gets furthest: a token home first, then the one nearest home.
void LudoBot::choose() {
  if (offers_.empty()) return;
  int bestToken = 0, bestValue = 0, bestScore = -1;
  for (const Offer& o : offers_) {
    auto at = positions_.find(o.token);
    const int from = at == positions_.end() ? -1 : at->second;
    for (int v : o.steps) {
      const int to = from < 0 ? 0 : from + v;
      const int score = to == kHome ? 1000 : to;
      if (score > bestScore) bestScore = score, bestToken = o.token, bestValue = v;
    }
  }
  offers_.clear();
  chosenToken_ = bestToken;
  room_.sendChat(LudoOutbox::selectGoti(bestToken, bestValue, me_.user));
}

void LudoBot::moveGoti(const WireReader& m) {
  const std::string player = m.text("PLAYER");
  const int token = m.integer("INDEX");
  const int to = m.integer("TO_POSITION");
  m.integer("LAST_POSITION");
  if (to < -1 || to > kHome) unexpected("MOVE_GOTI to " + std::to_string(to));
  if (!isMe(player)) return;
  if (to == -1) {
    ++stats_.cuts;
  } else if (chosenToken_ == token) {
    ++stats_.moves;
    chosenToken_ = 0;
  } else if (!offers_.empty()) {
    refusal("the server moved for the bot (its turn timer ran out)");
    cancel(chooseTimer_);
    offers_.clear();
  } else {
    unexpected("MOVE_GOTI of token " + std::to_string(token) + ", which the bot did not choose");
  }
  positions_[token] = to;
}

void LudoBot::result(const std::string& winner) {
  resultSeen_ = true;
  for (BotLoop::TimerId* t : {&rollTimer_, &chooseTimer_}) cancel(*t);
  if (reporter()) ++stats_.matchesFinished;
  (void)winner;
  // A moment on the result panel, then back to the lobby.
  later(
      config_.thinkSeconds, [this] { leave(); }, retryTimer_);
}

}  // namespace zv::bots
