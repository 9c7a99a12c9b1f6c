// LudoBot, finding a table: connecting, matchmaking as the Ludo room client
// does, leaving after a match and looking for the next.
#include "tools/bots/ludo_bot.h"

#include <chrono>

#include "ludo/match/ludo_outbox.h"

namespace zv::bots {

using ludo::LudoOutbox;

namespace {
constexpr int kRecoverySeconds = 120;    // as the match screen asks
constexpr double kRetrySeconds = 1;      // after a failed ask for a table
constexpr double kReconnectSeconds = 2;  // after a failed connect
}  // namespace

// Anything but two seats counts as the four-player type, so seats has to be 2 or 4. A table of
// four gives GAME_TYPE 2 and USER_LIMIT 4.
RoomProperties BotTable::properties() const {
  // GAME_TYPE: 1 for two players, 2 for four, as the lobby stores it.
  return LudoOutbox::tableProperties(seats == 2 ? 1 : 2, fee, 1, seats, tokens, domain);
}

LudoBot::LudoBot(BotLoop& loop, BotStats& stats, const std::set<std::string>& fleet,
                 BotConfig config, BotIdentity identity, RoomService& room)
    : loop_(loop),
      stats_(stats),
      fleet_(fleet),
      config_(std::move(config)),
      table_(config_.table),
      me_(std::move(identity)),
      room_(room),
      rng_(config_.seed) {
  // Done last, when the members the callbacks use have been set up.
  listening_ = room_.listen(*this);
}

// The timer callbacks hold this and a reference to their slot, so none may stay armed once the bot
// is gone.
LudoBot::~LudoBot() {
  for (BotLoop::TimerId* t :
       {&startTimer_, &tableTimer_, &rollTimer_, &chooseTimer_, &retryTimer_, &lonelyTimer_})
    cancel(*t);
}

std::string LudoBot::who() const {
  return "bot " + me_.user + (roomId_.empty() ? "" : " in room " + roomId_);
}

// For messages that break the protocol. refusal() below is for answers the protocol allows but
// that turn the bot down or act in its place.
void LudoBot::unexpected(const std::string& what) {
  stats_.error(BotStats::Error::Unexpected, who() + ": " + what);
}

void LudoBot::refusal(const std::string& what) {
  stats_.error(BotStats::Error::Refusal, who() + ": " + what);
}

// Each slot holds one timer at most: arming it again replaces the one before. A negative delay
// counts as zero.
void LudoBot::later(double seconds, std::function<void()> fn, BotLoop::TimerId& slot) {
  cancel(slot);
  auto delay = std::chrono::duration_cast<BotLoop::Clock::duration>(
      std::chrono::duration<double>(seconds < 0 ? 0 : seconds));
  slot = loop_.after(delay, [this, &slot, fn = std::move(fn)] {
    // Cleared before fn runs, so that fn can arm the same slot again, as the search and retry
    // steps do, without its new id being wiped afterwards.
    slot = 0;
    fn();
  });
}

// A slot of 0 means nothing is armed, which roomInfo() and readyGoti() test. This is also called
// on slots that are already 0.
void LudoBot::cancel(BotLoop::TimerId& slot) {
  loop_.cancel(slot);
  slot = 0;
}

// ---- lifecycle ------------------------------------------------------------------------

void LudoBot::start(BotLoop::Clock::duration delay) {
  stopping_ = false;
  const double seconds = std::chrono::duration<double>(delay).count();
  later(
      seconds, [this] { connect(); }, startTimer_);
}

// Where a session may exist the bot goes through leave(), and afterTable() sets Stopped once the
// disconnect is confirmed. During a match only stopping_ is set; result() leads to the same path
// later.
void LudoBot::stop() {
  stopping_ = true;
  switch (state_) {
    case State::Idle:
      cancel(startTimer_);
      cancel(retryTimer_);
      state_ = State::Stopped;
      return;
    case State::Connecting:
    case State::Finding:
    case State::Waiting:
      return leave();
    case State::Seated:
      // A full table is about to start: play it rather than leave it short.
      if (static_cast<int>(seats_.size()) < table_.seats) leave();
      return;
    case State::Playing:
    case State::Leaving:
    case State::Stopped:
      return;
  }
}

void LudoBot::abandon() {
  stopping_ = true;
  // An idle bot has no session to disconnect, so it takes the short way through stop().
  if (state_ == State::Idle) return stop();
  if (state_ != State::Leaving && state_ != State::Stopped) leave();
}

void LudoBot::connect() {
  if (stopping_) {
    state_ = State::Stopped;
    return;
  }
  state_ = State::Connecting;
  step_ = Step::None;
  // Belongs to the previous table; afterTable() has read it by now.
  priced_ = false;
  room_.initialize(config_.appKey, config_.host, config_.port);
  room_.setRecoveryAllowance(kRecoverySeconds);
  room_.connect(me_.user, me_.token);
}

// Serves the first connect and later changes to the session alike. A recovered connection keeps
// state, table and timers as they were, so the match goes on.
void LudoBot::onConnectDone(int result) {
  lost_ = result == RoomResult::LostRecoverable;
  switch (result) {
    case RoomResult::Success:
      // A success that arrives after leave() has begun must not start a new search.
      if (state_ != State::Connecting) return;
      if (!everConnected_) ++stats_.connected;
      everConnected_ = true;
      if (stopping_) return leave();
      if (config_.mode == BotConfig::Mode::Filler) return askForTable();
      return search();
    case RoomResult::Recovered:
      ++stats_.reconnects;
      return;
    case RoomResult::LostRecoverable:
      room_.recoverConnection();
      return;
    default:
      break;
  }
  // Here the end of the session is expected or already dealt with, so it is neither counted nor
  // retried.
  if (state_ == State::Idle || state_ == State::Stopped || state_ == State::Leaving) return;
  refusal("connect result " + std::to_string(result));
  // Whatever was under way died with the session.
  for (BotLoop::TimerId* t : {&tableTimer_, &rollTimer_, &chooseTimer_, &lonelyTimer_}) cancel(*t);
  state_ = State::Idle;
  step_ = Step::None;
  roomId_.clear();
  if (stopping_) {
    state_ = State::Stopped;
    return;
  }
  // The retry goes through connect(), which starts afresh with a new table, not the lost one.
  later(
      kReconnectSeconds, [this] { connect(); }, retryTimer_);
}

void LudoBot::onDisconnectDone(int) {
  // Only a disconnect the bot asked for moves it on.
  if (state_ == State::Leaving) afterTable();
}

// Clearing step_ makes replies still on their way to join or subscribe calls fall through their
// guards. The state stays Leaving until onDisconnectDone().
void LudoBot::leave() {
  for (BotLoop::TimerId* t :
       {&tableTimer_, &rollTimer_, &chooseTimer_, &retryTimer_, &lonelyTimer_})
    cancel(*t);
  state_ = State::Leaving;
  step_ = Step::None;
  room_.disconnect();
}

void LudoBot::afterTable() {
  roomId_.clear();
  seats_.clear();
  state_ = State::Idle;
  if (stopping_) {
    state_ = State::Stopped;
    return;
  }
  // The hook runs before the next connect(), which reads me_, so an identity set there is used at
  // once. Without a hook the bot ends here.
  if (priced_) {
    if (!outOfCoins) {
      state_ = State::Stopped;  // it cannot pay for another table
      return;
    }
    outOfCoins(*this);
  }
  // A short pause, as a person going back to the lobby and choosing again.
  std::uniform_real_distribution<double> jitter(0, 0.2);
  later(
      config_.thinkSeconds + jitter(rng_), [this] { connect(); }, retryTimer_);
}

// ---- finding a table ------------------------------------------------------------------

void LudoBot::search() {
  // The step says which reply is awaited: Search leads to Subscribe and then to seated(). Each
  // callback ignores a reply that does not match it.
  state_ = State::Finding;
  step_ = Step::Search;
  room_.joinOrCreateRoom("New Room", "ludo", table_.seats, table_.properties());
}

// A filler takes a free seat at any public table; only people create them.
void LudoBot::askForTable() {
  state_ = State::Finding;
  step_ = Step::JoinAny;
  room_.joinRoomWithProperties({{"ROOM_TYPE", "1"}});
}

void LudoBot::onJoinOrCreateDone(int result, const std::string& roomId, bool) {
  if (step_ != Step::Search) return;
  step_ = Step::None;
  if (result != RoomResult::Success) {
    refusal("joinOrCreate result " + std::to_string(result));
    return later(
        kRetrySeconds, [this] { search(); }, retryTimer_);
  }
  step_ = Step::Subscribe;
  room_.subscribeRoom(roomId);
}

void LudoBot::onJoinRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::JoinAny) return;
  step_ = Step::None;
  if (result == RoomResult::Success) {
    step_ = Step::Subscribe;
    room_.subscribeRoom(roomId);
    return;
  }
  // No table waiting is the normal answer to a filler's ask.
  if (result != RoomResult::BadRequest) refusal("joinRoom result " + std::to_string(result));
  // Waiting, not Finding, marks the pause; retryTimer_ then asks again after fillerPollSeconds.
  state_ = State::Waiting;
  later(
      config_.fillerPollSeconds, [this] { askForTable(); }, retryTimer_);
}

void LudoBot::onSubscribeRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::Subscribe) return;
  step_ = Step::None;
  if (result != RoomResult::Success) {
    refusal("subscribeRoom result " + std::to_string(result));
    // A Filler goes back to polling, because search() could create a table.
    if (config_.mode == BotConfig::Mode::Filler) {
      state_ = State::Waiting;
      return later(
          config_.fillerPollSeconds, [this] { askForTable(); }, retryTimer_);
    }
    return later(
        kRetrySeconds, [this] { search(); }, retryTimer_);
  }
  seated(roomId);
}

// Wipes all that is left of the last match before the GAME_REQUEST goes out, since the answers to
// it are checked against these fields.
void LudoBot::seated(const std::string& roomId) {
  roomId_ = roomId;
  state_ = State::Seated;
  seats_.clear();
  askedColor_ = confirmedColor_ = 0;
  turn_.clear();
  rolled_ = 0;
  rollSent_ = false;
  offers_.clear();
  chosenToken_ = 0;
  positions_.clear();
  resultSeen_ = emojiSent_ = false;
  room_.sendChat(
      LudoOutbox::gameRequest(std::to_string(me_.balance), me_.name, me_.picture, me_.user));
  // startDeal() cancels this timer; if it fires first, the table counts as abandoned and the bot
  // looks for another.
  later(
      config_.tableWaitSeconds,
      [this] {
        ++stats_.tablesAbandoned;
        leave();
      },
      tableTimer_);
  if (stopping_) leave();
}

}  // namespace zv::bots
