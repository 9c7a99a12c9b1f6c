// TeenPattiBot, at the table: the round's messages, checked against the
// order the table screen relies on, and the bot's choices.
#include <algorithm>

#include "platform/json_wire.h"
#include "teenpatti/rules/betting.h"
#include "teenpatti/rules/hand_rank.h"
#include "teenpatti/table/teenpatti_outbox.h"
#include "tools/bots/teenpatti_bot.h"

namespace zv::bots {

using teenpatti::TeenPattiOutbox;
namespace rules = teenpatti::rules;

namespace {
using S = wire::teenpatti::ServerTagsTeenpatti;
using P = wire::teenpatti::PlayerTagsTeenPatti;

// Seat status codes as the seat shows them.
constexpr int kBlind = 1, kSeen = 2, kPacked = 4, kTimedOut = 7, kWatching = 8;

// Both sides of onChatReceived() lean on this set: a tag in it under a player's id is an error,
// and so is a tag outside it from the room itself. A tag handled in gameMessage() but left out
// here would never get that far.
bool isGameTag(const std::string& tag) {
  static const std::set<std::string> tags = {
      S::GAME_REQUEST,
      S::ROOM_INFO,
      S::COLLECT_BOOT_AMOUNT,
      S::CARDS_INFO,
      S::ROOM_BETTING,
      S::PLAYER_RESPONDED,
      S::LAST_ACTION,
      S::PLAYER_STATUS_CHANGE,
      S::CARD_SHOW_REQUEST,
      S::CARD_SEEN,
      S::BET_ACCEPTANCE,
      S::SIDE_SHOW_TRANSFER,
      S::SIDE_SHOW_CARD_SHOW,
      S::PLAYER_DECLINED_SIDE_SHOW,
      S::PLAYER_ASKED_FOR_SHOW,
      S::POT_LIMIT_REACHED,
      S::WINNER_PLAYER,
      S::START_NEW_GAME,
      S::HAND,
      S::CARDS_INFO_NEW,
      S::TIP,
      S::PLAYER_LEFT_ROOM,
      S::ASK_VARIATION,
      S::GAME_VARIATION,
      S::JOKER_CARD,
      S::PROFIT_LOSS,
  };
  return tags.count(tag) != 0;
}

// The codes of a card array, as text.
std::vector<int> codesOf(const WireReader& m) {
  // Stands for a card either way: -1 is a card without a face, 0 up to kDeckSize - 1 names one. A
  // code that is no number or lies outside that range throws, and onChatReceived() counts the
  // message as unreadable.
  const Json& a = m.at(P::CARD_PLAYER_ARRAY);
  if (!a.is_array()) throw WireError("CARD_PLAYER_ARRAY is not an array");
  std::vector<int> out;
  for (const Json& c : a) {
    auto v = parseInt32(WireReader::asText(c));
    if (!v || *v < -1 || *v >= rules::kDeckSize) throw WireError("a card code out of range");
    out.push_back(*v);
  }
  return out;
}

// True as soon as one face shows: {-1, 12, -1} gives true, {-1, -1, -1} and an empty list give
// false.
bool anyCard(const std::vector<int>& codes) {
  return std::any_of(codes.begin(), codes.end(), [](int c) { return c >= 0; });
}
}  // namespace

// Entry point for room traffic. The checks run from the outside in: state, JSON object, sender,
// known tag, and only then the fields, which the handler for the tag reads.
void TeenPattiBot::onChatReceived(const std::string& sender, const std::string& message) {
  if (state_ != State::Seated && state_ != State::Playing) return;  // from a table left
  WireReader m(message);
  if (!m.ok()) return unexpected("a room message that is not a JSON object");
  const std::string tag = m.textOr(S::TAG, "");
  if (!sender.empty()) {
    // A player's own chat is relayed under the player's id; a game message never is.
    if (isGameTag(tag)) unexpected("\"" + tag + "\" under the player id " + sender);
    return;
  }
  if (!isGameTag(tag)) return unexpected("unknown tag \"" + tag + "\"");
  // A WireError ends the handler at the field it could not read. What the handler had already
  // changed stays changed, so handlers read their fields first and set members afterwards.
  try {
    gameMessage(tag, m);
  } catch (const WireError& e) {
    unexpected("\"" + tag + "\" cannot be read: " + e.what());
  }
}

// Hands a message to its handler. ROOM_INFO must come before the check for Playing, because it is
// the message that takes the bot from Seated to Playing.
void TeenPattiBot::gameMessage(const std::string& tag, const WireReader& m) {
  if (tag == S::ROOM_INFO) return roomInfo(m);
  if (tag == S::PLAYER_LEFT_ROOM) {
    // Another player's leaving changes nothing here, since seated_ is rebuilt by the next
    // ROOM_INFO.
    if (isMe(m.text(P::PLAYER_ID))) unexpected("PLAYER_LEFT_ROOM for a bot that did not leave");
    return;
  }
  if (tag == S::ASK_VARIATION) {
    // Answered at once, without the pause before other actions, and also while the bot is only
    // Seated.
    if (isMe(m.text(P::PLAYER_ID))) send(TeenPattiOutbox::sendGameType(me_.user, 1));
    return;
  }
  if (state_ != State::Playing) return;  // the round under way is not the bot's yet
  if (tag == S::COLLECT_BOOT_AMOUNT) return bootCollected(m);
  if (tag == S::CARDS_INFO) return cardsInfo(m);
  if (tag == S::ROOM_BETTING) return betting(m);
  if (tag == S::PLAYER_RESPONDED) return responded(m);
  if (tag == S::PLAYER_STATUS_CHANGE) return statusChanged(m);
  if (tag == S::CARD_SEEN) {
    // Marks the bot as seen before its cards are known. Until HAND sets handKnown_, decide()
    // returns without acting.
    if (isMe(m.text(P::PLAYER_ID))) status_ = kSeen;
    return;
  }
  if (tag == S::HAND) return hand(m);
  if (tag == S::CARDS_INFO_NEW) {
    const std::string player = m.text(P::PLAYER_ID);
    const auto codes = codesOf(m);
    // The cards are checked and dropped. The bot's own hand is taken from HAND alone.
    if (codes.size() != 3 || !anyCard(codes)) unexpected("CARDS_INFO_NEW without a hand");
    (void)player;
    return;
  }
  if (tag == S::SIDE_SHOW_TRANSFER) return sideShowAsked(m);
  if (tag == S::WINNER_PLAYER) return winner(m);
  if (tag == S::START_NEW_GAME) return newRound();
  if (tag == S::CARD_SHOW_REQUEST) {
    // The value is not used. Reading it is the check, as a field that cannot be read raises a
    // WireError.
    m.text(P::PLAYER_ID);
    return;
  }
  if (tag == S::LAST_ACTION) {
    m.text(P::PLAYER_ID);
    m.text(S::VALUE);
    return;
  }
  if (tag == S::GAME_VARIATION || tag == S::JOKER_CARD) {
    m.integer(S::VALUE);
    return;
  }
  // The rest only set the message line or animate: GAME_REQUEST, BET_ACCEPTANCE,
  // SIDE_SHOW_CARD_SHOW, PLAYER_DECLINED_SIDE_SHOW, PLAYER_ASKED_FOR_SHOW,
  // POT_LIMIT_REACHED, TIP, PROFIT_LOSS.
}

// ---- the table ------------------------------------------------------------------------

void TeenPattiBot::roomInfo(const WireReader& m) {
  // These three amounts are read only to check that they are there; the bot takes its stake and
  // boot from ROOM_BETTING and COLLECT_BOOT_AMOUNT.
  m.integer(S::MAX_BET_AMOUNT);
  m.integer(S::POT_AMOUNT);
  m.integer(S::BOOT_AMOUNT);
  const Json& data = m.at(S::ROOM_DATA);
  if (!data.is_array()) throw WireError("ROOM_DATA is not an array");
  std::vector<std::string> seated;
  // Stays empty when the bot is not in the list, which is different from being listed as a
  // watcher.
  std::optional<int> myStatus;
  std::int64_t myChips = 0;
  for (const Json& e : data) {
    const WireReader r = WireReader::of(e);
    if (!r.ok()) throw WireError("a ROOM_DATA entry is not an object");
    const std::string player = r.text(P::PLAYER_ID);
    const int status = r.integer(P::PLAYER_STATUS);
    const int pos = r.integer(P::TABLE_POS);
    if (pos < 0 || pos > 5) unexpected("TABLE_POS " + std::to_string(pos));
    const auto codes = codesOf(r);
    // Watchers hold no seat, so they count neither towards the limit of six nor as company for a
    // Filler.
    if (status != kWatching) seated.push_back(player);
    if (isMe(player)) {
      myStatus = status;
      myChips = r.integer(P::TOTAL_COINS);
      // Its own cards may show here once HAND has delivered them in this round; newRound() and the
      // next boot clear handKnown_ again.
      if (anyCard(codes) && !handKnown_) unexpected("the bot's own cards before it saw them");
    } else if (anyCard(codes) && inRound_ && !roundOver_) {
      // Another player's cards travel only in a show, never in "ROOM_INFO".
      unexpected("another player's cards in ROOM_INFO");
    }
  }
  // Replaced only after the whole list was read, so an entry that throws leaves the earlier list
  // in place.
  seated_ = std::move(seated);
  if (seated_.size() > 6) unexpected("ROOM_INFO with " + std::to_string(seated_.size()) + " seats");

  if (state_ == State::Seated) {
    if (!myStatus) return;  // before the seat was taken
    if (*myStatus == kWatching) {
      // The buy-in was refused: the reason is on the message line.
      priced_ = m.textOr(S::ROOM_MESSAGE, "").find("alance") != std::string::npos;
      refusal("buy-in refused: " + m.textOr(S::ROOM_MESSAGE, ""));
      return leave();
    }
    state_ = State::Playing;
    chips_ = myChips;
    // Taken off once, on the step from Seated to Playing: a balance of 5000 and 1280 chips at the
    // table leave 3720. Later ROOM_INFO messages only refresh chips_.
    me_.balance -= myChips;  // held at the table now
  } else if (myStatus) {
    // A watcher's status during a round the bot paid for is let pass; between rounds it means the
    // seat is gone.
    if (*myStatus == kWatching && !inRound_) {
      refusal("stood up by the table");
      return leave();
    }
    chips_ = myChips;
  }

  if (config_.mode == TeenPattiBotConfig::Mode::Filler) {
    // A person is a seated player who is neither this bot nor named in the fleet.
    const bool person = std::any_of(seated_.begin(), seated_.end(), [&](const std::string& p) {
      return !isMe(p) && fleet_.count(p) == 0;
    });
    // One person at the table stops the countdown. Otherwise it starts only when none is running,
    // so a stream of ROOM_INFO messages does not keep putting the leave off.
    if (person)
      cancel(lonelyTimer_);
    else if (!lonelyTimer_)
      later(
          config_.lonelySeconds, [this] { leave(); }, lonelyTimer_);
  }
}

// Opens a round for the bot. Other players' boots are read for their fields and then ignored.
void TeenPattiBot::bootCollected(const WireReader& m) {
  const std::string player = m.text(P::PLAYER_ID);
  const std::int64_t before = m.integer(P::TOTAL_COINS);
  const std::int32_t boot = m.integer(S::BOOT_AMOUNT);
  m.integer(S::TOTAL_BET_AMOUNT);
  if (!isMe(player)) return;
  // inRound_ stays true after the winner, until newRound(). Testing roundOver_ as well lets a boot
  // that follows a winner directly start the next round.
  if (inRound_ && !roundOver_) return unexpected("a second boot in one round");
  // A round has begun, so the limit on waiting for the first one no longer applies.
  cancel(tableTimer_);
  inRound_ = true;
  roundOver_ = false;
  status_ = kBlind;
  handKnown_ = seeAsked_ = false;
  blindTurns_ = 0;
  // Both ends are included: 0 asks for the cards on the first turn, 2 bets blind twice before
  // that.
  seeAfter_ = std::uniform_int_distribution<int>(0, 2)(rng_);
  myTurn_ = acted_ = false;
  boot_ = boot;
  betCoin_ = boot;
  if (before < boot)
    unexpected("a boot of " + std::to_string(boot) + " from " + std::to_string(before) + " chips");
  chips_ = before - boot;  // the chips before the boot, which the client takes off
  // The fleet's bots at one table share this tally, kept under its own key beside the one for
  // finished rounds. In the first round the first bot finds 1 > 0, raises the tally to 1 and
  // counts the match; the second finds 1 > 1 false and does not.
  auto& tally = tableRounds_[roomId_ + "/started"];
  if (roundsHere_ + 1 > tally) {
    tally = roundsHere_ + 1;
    ++stats_.matchesStarted;
  }
}

// The deal tells who holds cards but not which, so a face in any entry is an error, the bot's own
// entry included.
void TeenPattiBot::cardsInfo(const WireReader& m) {
  const Json& data = m.at(S::CARD_DATA);
  if (!data.is_array()) throw WireError("CARD_DATA is not an array");
  for (const Json& e : data) {
    const WireReader r = WireReader::of(e);
    if (!r.ok()) throw WireError("a CARD_DATA entry is not an object");
    const std::string player = r.text(P::PLAYER_ID);
    r.integer(S::JOKER);
    if (anyCard(codesOf(r)))
      unexpected("CARDS_INFO with the cards of " + std::string(isMe(player) ? "the bot" : player));
  }
}

// Announces whose turn it is. For the bot it stores what decide() needs and starts the pause
// before it; for another player it closes any turn of the bot still open.
void TeenPattiBot::betting(const WireReader& m) {
  const std::string player = m.text(P::PLAYER_ID);
  const std::int32_t stake = m.integer(S::BET_AMOUNT);
  const std::int64_t coins = m.integer(P::TOTAL_COINS);
  m.text(S::PREVIOUS_PLAYER_ID);
  const int previous = m.integer(S::PREVIOUS_PLAYER_STATUS);
  const int active = m.integer(S::TOTAL_ACTIVE_PLAYERS);
  cancel(answerTimer_);  // a side show not answered by now is closed
  if (!isMe(player)) {
    // With acted_ set, the bot's answer had been sent and the turn moved on as it should.
    if (myTurn_ && !acted_) refusal("the turn moved on before the bot acted");
    myTurn_ = false;
    return;
  }
  if (!inRound_ || status_ == kPacked) return unexpected("ROOM_BETTING for a bot out of the round");
  if (active < 2) unexpected("ROOM_BETTING with " + std::to_string(active) + " active players");
  myTurn_ = true;
  acted_ = false;
  stake_ = stake;
  previousStatus_ = previous;
  active_ = active;
  chips_ = coins;
  // decide() checks the turn again when the timer fires, since the round may have moved on during
  // the pause.
  later(
      config_.thinkSeconds, [this] { decide(); }, actTimer_);
}

// The server's result of an action, which closes the bot's turn. The chips and the bet are taken
// from here and not worked out when the bot sends its action.
void TeenPattiBot::responded(const WireReader& m) {
  const std::string player = m.text(P::PLAYER_ID);
  const bool accepted = m.boolean(S::ACCEPTANCE);
  m.integer(S::BET_AMOUNT);
  const std::int64_t betCoin = m.integer(P::BET_COIN);
  const std::int64_t coins = m.integer(P::TOTAL_COINS);
  m.integer(S::TOTAL_BET_AMOUNT);
  if (!isMe(player)) return;
  if (!acted_) refusal("the server acted for the bot (its turn ran out)");
  chips_ = coins;
  betCoin_ = betCoin;
  myTurn_ = acted_ = false;
  // When the server acted during the pause, decide() is still due and must not run for a turn that
  // is over.
  cancel(actTimer_);
  // An action that was not accepted is a pack, and from then on a ROOM_BETTING for the bot is an
  // error.
  if (!accepted) status_ = kPacked;
}

void TeenPattiBot::statusChanged(const WireReader& m) {
  const std::string player = m.text(P::PLAYER_ID);
  const int status = m.integer(P::PLAYER_STATUS);
  if (status < 1 || status > 8) unexpected("PLAYER_STATUS " + std::to_string(status));
  if (!isMe(player)) return;
  if (status == kTimedOut) refusal("timed out");
  if (status == kSeen && !seeAsked_ && !handKnown_) {
    // The blind limit: the server sees for the bot; its "HAND" follows.
  }
  // Taken over after the checks even when out of range. A change to seen does not make the bot
  // act; that waits for HAND.
  status_ = status;
}

void TeenPattiBot::hand(const WireReader& m) {
  if (!isMe(m.text(P::PLAYER_ID))) return unexpected("another player's HAND");
  const auto codes = codesOf(m);
  // A usable hand is three different cards, all with their faces; anything else is dropped before
  // hand_ is touched.
  if (codes.size() != 3 || std::any_of(codes.begin(), codes.end(), [](int c) { return c < 0; }) ||
      codes[0] == codes[1] || codes[1] == codes[2] || codes[0] == codes[2])
    return unexpected("HAND that is not three cards");
  if (!inRound_) return unexpected("HAND outside a round");
  // Counted as an error, but the hand is still used. As the bot bets blind at most twice, the
  // blind limit can explain an unasked hand only at a table whose maxBlind is 2 or less.
  if (!seeAsked_ && blindTurns_ < table_.maxBlind) unexpected("HAND that the bot did not ask for");
  const bool wasAsked = seeAsked_;
  std::copy(codes.begin(), codes.end(), hand_.begin());
  handKnown_ = true;
  status_ = kSeen;
  if (wasAsked) ++stats_.sees;
  // Seen on its turn: it now chooses as a seen player.
  if (myTurn_ && !acted_)
    later(
        config_.thinkSeconds, [this] { decide(); }, actTimer_);
}

void TeenPattiBot::sideShowAsked(const WireReader& m) {
  const std::string from = m.text(S::SIDE_SHOW_FROM_ID);
  const std::string to = m.text(S::SIDE_SHOW_TO_ID);
  if (!isMe(to)) return;
  if (isMe(from)) return unexpected("a side show asked of the bot by itself");
  if (!handKnown_) unexpected("a side show asked of a bot that has not seen");
  bool accept = false;
  // Without a known hand accept stays false, so the side show is declined.
  if (handKnown_)
    accept = rules::evaluate(hand_, rules::RoundRules{}).category >= rules::Category::Pair;
  // The sender and the choice are copied into the callback, which runs after this handler has
  // returned. The timer is not the one for turns, so ROOM_BETTING can cancel a late answer before
  // it starts the next turn.
  later(
      config_.thinkSeconds,
      [this, from, accept] {
        ++stats_.sideShowAnswers;
        send(TeenPattiOutbox::sideShowAcceptance(me_.user, from, accept));
      },
      answerTimer_);
}

// Can come more than once in a round when the pot is shared. Each share of the bot's is added,
// while the round itself is counted once, under roundOver_.
void TeenPattiBot::winner(const WireReader& m) {
  const std::string player = m.text(P::PLAYER_ID);
  const std::int64_t won = m.integer(S::TOTAL_BET_AMOUNT);
  m.text(S::TYPE);
  if (won < 0) unexpected("WINNER_PLAYER with a share below 0");
  if (isMe(player)) {
    if (!inRound_) unexpected("a bot that was not in the round won it");
    ++stats_.wins;
    chips_ += won;  // the client adds the share to its chips
  }
  if (!roundOver_) {
    // Counts for a bot that sat out this round too, so that its count keeps step with the others
    // at the table.
    ++roundsHere_;
    auto& tally = tableRounds_[roomId_];
    if (roundsHere_ > tally) {
      tally = roundsHere_;
      ++stats_.matchesFinished;
    }
  }
  roundOver_ = true;
  myTurn_ = acted_ = false;
  cancel(actTimer_);
  cancel(answerTimer_);
  // The round is played out, so a bot told to stop can go now, after a short pause.
  if (stopping_)
    later(
        config_.thinkSeconds, [this] { leave(); }, retryTimer_);
}

// Clears the round and then settles whether the bot can stay for the next one.
void TeenPattiBot::newRound() {
  inRound_ = roundOver_ = false;
  betCoin_ = 0;
  handKnown_ = seeAsked_ = false;
  myTurn_ = acted_ = false;
  status_ = kBlind;
  // Comes before the top-up, so that a bot about to leave moves no more of its balance to the
  // table.
  if (stopping_) return leave();
  // Chips for the next boot: a top-up from the balance as the top-up panel
  // offers it (the chaal limit), else the bot leaves.
  if (chips_ < table_.boot && !topUpSent_) {
    // The balance must be more than the limit: at a boot of 10 the limit is 1280, so 1281 tops up
    // and 1280 leaves.
    if (me_.balance > table_.chaalLimit()) {
      // Holds back a second request until the chips cover a boot again.
      topUpSent_ = true;
      ++stats_.topUps;
      me_.balance -= table_.chaalLimit();
      send(TeenPattiOutbox::addCoinToGame(me_.user, table_.chaalLimit()));
    } else {
      priced_ = true;
      leave();
    }
  } else if (chips_ >= table_.boot) {
    topUpSent_ = false;
  }
}

// ---- choices --------------------------------------------------------------------------

// A simple player: blind for up to two turns (drawn each round), then it
// sees; a high card below the queen packs; a pair or better asks for the
// show (two left) or a side show (after a seen player); with two left a
// lesser hand shows once the stake has passed eight boots; a colour or
// better raises.
void TeenPattiBot::decide() {
  // A timer may fire after the turn has closed or the table was left; then nothing is sent.
  if (!myTurn_ || acted_ || state_ != State::Playing) return;
  const bool seen = status_ == kSeen;
  auto offers =
      rules::betOffers(stake_, previousStatus_, seen ? kSeen : kBlind, boot_, table_.chaalLimit());
  if (!offers) return unexpected("a stake whose offers do not fit in 32 bits");
  // acted_ is set before the message goes out, so that responded() takes the reply as the bot's
  // own action.
  auto act = [&](std::string message, std::int64_t& counter) {
    acted_ = true;
    ++counter;
    send(message);
  };
  auto bet = [&](std::int32_t amount) {
    // A bet the chips do not cover becomes a pack: 30 chips against an amount of 40 send a pack
    // that carries 40.
    if (amount > chips_)
      return act(TeenPattiOutbox::SendPackAmount(me_.user, amount), stats_.packs);
    act(TeenPattiOutbox::SendChaalAmount(me_.user, amount), stats_.bets);
  };
  if (!seen) {
    if (seeAsked_) return;  // the hand is on its way
    // With seeAfter_ at 2 the first two turns bet blind and the third asks for the cards. acted_
    // stays false here, which is what lets hand() call for a new decision.
    if (blindTurns_ >= seeAfter_) {
      seeAsked_ = true;
      return send(TeenPattiOutbox::CardSeeRequest(me_.user));  // its "HAND" decides again
    }
    ++blindTurns_;
    return bet(offers->smaller);
  }
  if (!handKnown_) return;  // seen by the server: its "HAND" decides again
  const rules::HandRank rank = rules::evaluate(hand_, rules::RoundRules{});
  const int high =
      std::max({rules::rankOf(hand_[0]), rules::rankOf(hand_[1]), rules::rankOf(hand_[2])});
  if (rank.category == rules::Category::HighCard && high < rules::kQueen)
    return act(TeenPattiOutbox::SendPackAmount(me_.user, offers->smaller), stats_.packs);
  const bool good = rank.category >= rules::Category::Pair;
  // The same request serves as a show with two players left and as a side show with more. At a
  // boot of 10 a high card with two left shows from a stake of 81; with three left it takes a pair
  // or better and a seen player before the bot.
  const bool show = active_ <= 2 ? good || stake_ > 8 * boot_ : good && previousStatus_ == kSeen;
  // If the chips do not cover the smaller offer, the code falls through to bet(), which packs.
  if (show && offers->smaller <= chips_)
    return act(TeenPattiOutbox::SendShowRequest(me_.user, offers->smaller), stats_.shows);
  // Raises only when the larger offer can be paid; otherwise a strong hand stays in with the
  // smaller one.
  const bool raise = rank.category >= rules::Category::Colour && offers->larger <= chips_;
  bet(raise ? offers->larger : offers->smaller);
}

}  // namespace zv::bots
