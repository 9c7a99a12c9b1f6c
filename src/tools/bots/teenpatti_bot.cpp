// TeenPattiBot, finding a table: connecting, matchmaking as the table's room
// client does, the buy-in, leaving and looking for the next table.
#include "tools/bots/teenpatti_bot.h"

#include <chrono>

#include "platform/json_wire.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::bots {

using teenpatti::TeenPattiOutbox;

namespace {
constexpr int kRecoverySeconds = 100;    // as the table's room client asks
constexpr double kRetrySeconds = 1;      // after a failed ask for a table
constexpr double kReconnectSeconds = 2;  // after a failed connect
constexpr const char* kRoomName = "teenPatti";
constexpr const char* kOwner = "game";
constexpr int kSeats = 6;
}  // namespace

// Numbers travel as decimal text; onLiveRoomInfo() parses the boot and blind values back from the
// same keys.
RoomProperties TeenPattiTable::properties() const {
  // A classic public table: no "VARIATION_TYPE"; "USER_TYPE" is the stored
  // real-money flag, 0.
  return {{"GAME_TYPE", "2"},
          {"BOOT_AMOUNT", std::to_string(boot)},
          {"PORT_LIMIT", std::to_string(potLimit())},
          {"MAX_BET_AMOUNT", std::to_string(chaalLimit())},
          {"DOMAIN", domain},
          {"MAX_BLIND", std::to_string(maxBlind)},
          {"USER_TYPE", "0"}};
}

// table_ and rng_ are set from config_, not from the parameter, which has been moved from by then.
TeenPattiBot::TeenPattiBot(BotLoop& loop, BotStats& stats, const std::set<std::string>& fleet,
                           std::map<std::string, std::int64_t>& tableRounds,
                           TeenPattiBotConfig config, BotIdentity identity, RoomService& room)
    : loop_(loop),
      stats_(stats),
      fleet_(fleet),
      tableRounds_(tableRounds),
      config_(std::move(config)),
      table_(config_.table),
      me_(std::move(identity)),
      room_(room),
      rng_(config_.seed) {
  listening_ = room_.listen(*this);
}

// The timers' callbacks hold this bot and references to its slots, so none may fire after it is
// gone.
TeenPattiBot::~TeenPattiBot() {
  for (BotLoop::TimerId* t :
       {&startTimer_, &tableTimer_, &actTimer_, &answerTimer_, &retryTimer_, &lonelyTimer_})
    cancel(*t);
}

std::string TeenPattiBot::who() const {
  return "bot " + me_.user + (roomId_.empty() ? "" : " in room " + roomId_);
}

void TeenPattiBot::unexpected(const std::string& what) {
  stats_.error(BotStats::Error::Unexpected, who() + ": " + what);
}

void TeenPattiBot::refusal(const std::string& what) {
  stats_.error(BotStats::Error::Refusal, who() + ": " + what);
}

// A slot holds one timer: setting it again replaces the pending one. The callback keeps a
// reference to the slot, so the slot must be a member and not a local variable.
void TeenPattiBot::later(double seconds, std::function<void()> fn, BotLoop::TimerId& slot) {
  cancel(slot);
  auto delay = std::chrono::duration_cast<BotLoop::Clock::duration>(
      std::chrono::duration<double>(seconds < 0 ? 0 : seconds));
  slot = loop_.after(delay, [&slot, fn = std::move(fn)] {
    // Cleared before fn() runs, because fn() may set the same slot again, as a failed connect()
    // does with retryTimer_; clearing afterwards would lose the new timer's id.
    slot = 0;
    fn();
  });
}

void TeenPattiBot::cancel(BotLoop::TimerId& slot) {
  loop_.cancel(slot);
  slot = 0;
}

void TeenPattiBot::send(const std::string& message) {
  room_.sendChat(message);
}

// ---- lifecycle ------------------------------------------------------------------------

void TeenPattiBot::start(BotLoop::Clock::duration delay) {
  stopping_ = false;
  later(
      std::chrono::duration<double>(delay).count(), [this] { connect(); }, startTimer_);
}

void TeenPattiBot::stop() {
  stopping_ = true;
  switch (state_) {
    case State::Idle:
      // Idle has no connection to close, only a start or a retry that is pending.
      cancel(startTimer_);
      cancel(retryTimer_);
      state_ = State::Stopped;
      return;
    case State::Connecting:
    case State::Finding:
    case State::Waiting:
    case State::Seated:
      return leave();
    // Between rounds, or when it sits out the current one, the bot leaves at once.
    case State::Playing:
      // A round under way with the bot in it is played out (winner() leaves).
      if (!inRound_ || roundOver_) leave();
      return;
    case State::Leaving:
    case State::Stopped:
      return;
  }
}

void TeenPattiBot::abandon() {
  stopping_ = true;
  // An idle bot has no disconnect to wait for, so stop() settles it directly. In the other live
  // states this leaves even in the middle of a round, which stop() does not.
  if (state_ == State::Idle) return stop();
  if (state_ != State::Leaving && state_ != State::Stopped) leave();
}

void TeenPattiBot::connect() {
  // Catches a stop that came while the start timer of a restarted bot was pending: state_ is still
  // Stopped then, so stop() only sets the flag.
  if (stopping_) {
    state_ = State::Stopped;
    return;
  }
  state_ = State::Connecting;
  step_ = Step::None;
  // Whether the bot can pay is judged anew for each table; afterTable() reads the flag once this
  // connection has ended.
  priced_ = false;
  room_.initialize(config_.appKey, config_.host, config_.port);
  room_.setRecoveryAllowance(kRecoverySeconds);
  room_.connect(me_.user, me_.token);
}

void TeenPattiBot::onConnectDone(int result) {
  // Each further result, good or bad, ends the lost state.
  lost_ = result == RoomResult::LostRecoverable;
  switch (result) {
    case RoomResult::Success:
      // A success that arrives after leave() has moved on to Leaving must not start a new search.
      if (state_ != State::Connecting) return;
      // Counts a bot once, although it connects again for every table.
      if (!everConnected_) ++stats_.connected;
      everConnected_ = true;
      if (stopping_) return leave();
      if (config_.mode == TeenPattiBotConfig::Mode::Filler) return askForTable();
      return search();
    case RoomResult::Recovered:
      // State, step and timers stay as they were, so the bot carries on where the connection
      // broke.
      ++stats_.reconnects;
      return;
    case RoomResult::LostRecoverable:
      room_.recoverConnection();
      return;
    default:
      break;
  }
  // While leaving, onDisconnectDone() takes the bot onward; a retry from here would connect it a
  // second time.
  if (state_ == State::Idle || state_ == State::Stopped || state_ == State::Leaving) return;
  refusal("connect result " + std::to_string(result));
  for (BotLoop::TimerId* t : {&tableTimer_, &actTimer_, &answerTimer_, &lonelyTimer_}) cancel(*t);
  state_ = State::Idle;
  step_ = Step::None;
  // The connection is gone for good, so the table is forgotten without a leave message and the bot
  // starts over after two seconds.
  roomId_.clear();
  inRound_ = false;
  if (stopping_) {
    state_ = State::Stopped;
    return;
  }
  later(
      kReconnectSeconds, [this] { connect(); }, retryTimer_);
}

void TeenPattiBot::onDisconnectDone(int) {
  // Only a disconnect that leave() asked for leads on to the next table.
  if (state_ == State::Leaving) afterTable();
}

void TeenPattiBot::leave() {
  for (BotLoop::TimerId* t : {&tableTimer_, &actTimer_, &answerTimer_, &retryTimer_, &lonelyTimer_})
    cancel(*t);
  // As the leave dialog: the message, then the connection.
  if (state_ == State::Seated || state_ == State::Playing)
    send(TeenPattiOutbox::LeftRoom(me_.user));
  // Set before disconnect(), so that its answer finds the bot in Leaving however soon it comes.
  // Clearing step_ makes late join, subscribe and info answers fall through their guards.
  state_ = State::Leaving;
  step_ = Step::None;
  room_.disconnect();
}

void TeenPattiBot::afterTable() {
  roomId_.clear();
  seated_.clear();
  inRound_ = false;
  state_ = State::Idle;
  if (stopping_) {
    state_ = State::Stopped;
    return;
  }
  if (priced_) {
    // With nobody to supply another account, trying again with the same balance would be
    // pointless.
    if (!outOfCoins) {
      state_ = State::Stopped;  // it cannot pay for another table
      return;
    }
    // One new account per table it could not pay; should that one not pay
    // either, the bot only goes on looking.
    if (!freshTried_) outOfCoins(*this);
    // If account A cannot pay, B is requested; if B cannot pay either, the bot reconnects as B
    // without asking again. Only a buy-in that succeeds, in buyIn(), clears the flag.
    freshTried_ = true;
  }
  // Up to 0.2 seconds extra, so bots that left a table together do not all reconnect at the same
  // instant.
  std::uniform_real_distribution<double> jitter(0, 0.2);
  later(
      config_.thinkSeconds + jitter(rng_), [this] { connect(); }, retryTimer_);
}

// ---- finding a table ------------------------------------------------------------------

void TeenPattiBot::search() {
  state_ = State::Finding;
  step_ = Step::Search;
  table_ = config_.table;
  room_.joinOrCreateRoom(kRoomName, kOwner, kSeats, table_.properties());
}

// A filler takes a free seat at any public table; only people create them.
void TeenPattiBot::askForTable() {
  state_ = State::Finding;
  step_ = Step::JoinAny;
  // Only the game type is given, so a table of any stakes matches; its stakes are read after
  // subscribing.
  room_.joinRoomWithProperties({{"GAME_TYPE", "2"}});
}

void TeenPattiBot::onJoinOrCreateDone(int result, const std::string& roomId, bool) {
  // step_ names the one answer awaited. A late answer, for instance after leave(), finds another
  // step and is dropped.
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

void TeenPattiBot::onJoinRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::JoinAny) return;
  step_ = Step::None;
  if (result == RoomResult::Success) {
    step_ = Step::Subscribe;
    room_.subscribeRoom(roomId);
    return;
  }
  // BadRequest is not counted as a refusal: the filler stays connected and asks again after the
  // poll pause.
  if (result != RoomResult::BadRequest) refusal("joinRoom result " + std::to_string(result));
  state_ = State::Waiting;
  later(
      config_.fillerPollSeconds, [this] { askForTable(); }, retryTimer_);
}

void TeenPattiBot::onSubscribeRoomDone(int result, const std::string& roomId) {
  if (step_ != Step::Subscribe) return;
  step_ = Step::None;
  if (result != RoomResult::Success) {
    refusal("subscribeRoom result " + std::to_string(result));
    // A filler goes back to polling, while a matchmaker searches again after one second.
    if (config_.mode == TeenPattiBotConfig::Mode::Filler) {
      state_ = State::Waiting;
      return later(
          config_.fillerPollSeconds, [this] { askForTable(); }, retryTimer_);
    }
    return later(
        kRetrySeconds, [this] { search(); }, retryTimer_);
  }
  roomId_ = roomId;
  if (config_.mode == TeenPattiBotConfig::Mode::Filler) {
    // The stakes of a table it did not choose: from its live information.
    step_ = Step::Info;
    room_.getLiveRoomInfo(roomId);
    return;
  }
  buyIn(roomId);
}

void TeenPattiBot::onLiveRoomInfo(int result, const LiveRoomInfo& info) {
  if (step_ != Step::Info) return;
  step_ = Step::None;
  auto prop = [&](const char* key) -> std::optional<std::int32_t> {
    auto it = info.properties.find(key);
    // A missing key and text that is no number both come out as nullopt.
    return it == info.properties.end() ? std::nullopt : parseInt32(it->second);
  };
  const auto boot = prop("BOOT_AMOUNT");
  if (result != RoomResult::Success || !boot || *boot <= 0) {
    if (result != RoomResult::Success)
      refusal("getLiveRoomInfo result " + std::to_string(result));
    else
      unexpected("a public table without a boot amount");
    return leave();
  }
  // The live values must be in table_ before buyIn() asks it for the chaal limit. Without a
  // MAX_BLIND the value already there stays.
  table_.boot = *boot;
  if (auto blind = prop("MAX_BLIND")) table_.maxBlind = *blind;
  buyIn(info.roomId.empty() ? roomId_ : info.roomId);
}

// The buy-in screen's rule: chips of at least the chaal limit, from a
// balance above it.
void TeenPattiBot::buyIn(const std::string& roomId) {
  roomId_ = roomId;
  seated_.clear();
  chips_ = 0;
  roundsHere_ = 0;
  topUpSent_ = false;
  inRound_ = roundOver_ = false;
  myTurn_ = acted_ = false;
  // A filler ignores config_.buyIn; a matchmaker uses it when it is above zero.
  const std::int64_t chips = config_.mode == TeenPattiBotConfig::Mode::Filler || config_.buyIn <= 0
                                 ? table_.chaalLimit()
                                 : config_.buyIn;
  // With a chaal limit of 1000, a balance of 1000 is too low for any buy-in and 1001 pays for one
  // of 1000; a buy-in of 5000 needs a balance of 5000.
  if (me_.balance <= table_.chaalLimit() || me_.balance < chips) {
    priced_ = true;
    // A filler did not choose the stakes, so being too poor for them is not reported as an error.
    if (config_.mode == TeenPattiBotConfig::Mode::Matchmaker)
      refusal("the balance " + std::to_string(me_.balance) + " is too low for a buy-in of " +
              std::to_string(chips));
    return leave();
  }
  freshTried_ = false;
  // From here on leave() also sends the leave message, since the table is about to get the buy-in
  // request.
  state_ = State::Seated;
  send(TeenPattiOutbox::gameRequest(me_.name, me_.picture, std::to_string(chips), false));
  later(
      config_.tableWaitSeconds,
      [this] {
        ++stats_.tablesAbandoned;
        leave();
      },
      tableTimer_);
  // Comes after the request and the timer, so leave() both announces the departure and cancels the
  // wait.
  if (stopping_) leave();
}

}  // namespace zv::bots
