#pragma once
// Ludo logic tests in virtual time: one Ludo room in memory
// (server/room/memory_room.h) over a temp-folder store and its wallet, dice
// that a test may script and the logic's log lines kept. LudoPlayer is a
// member that reads its messages and answers as the match screen does; when
// it waits and nothing has come, the players who play by themselves read
// theirs, and then the room's clock moves on to its next timer.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include <nlohmann/json.hpp>

#include "ludo_messages.h"
#include "server/accounts/credentials.h"
#include "server/games/ludo/ludo_logic.h"
#include "server/room/memory_room.h"
#include "support/temp_dir.h"

namespace zv::server::ludo::testing {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

class LudoRoomTest;

class LudoPlayer : public ReadsMessages<LudoPlayer> {
 public:
  using ReadsMessages::next;
  LudoPlayer(LudoRoomTest& t, std::string id) : t_(t), id_(std::move(id)) {}
  const std::string& id() const { return id_; }

  // Joins and subscribes the room, then says hello.
  void enter();
  void say(const Json& m);
  // The next message (read and answered), or nullopt when none will come.
  std::optional<Json> next();
  // Reads one message if one is waiting, without moving the clock.
  bool readWaiting();

  bool confirmColors = true;
  bool autoplay = false;
  std::string sender;
  std::vector<Json> seen;

 private:
  Json take(room::testing::MemoryRoom::Sent s);
  void react(const Json& m);

  LudoRoomTest& t_;
  std::string id_;
  int confirmed_ = 0;
  std::string pendingRoll_;
  std::vector<Json> offers_;
};

class LudoRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<Store>(Store::fileIn(dir_.path() / "db"));
    store_->setSetting(kStartingBalance, "1000");  // the tests' balances count from it
    wallet_ =
        std::make_unique<wallet::WalletService>(Store::fileIn(dir_.path() / "db"), quietWallet());
  }
  void TearDown() override {
    room_.reset();
    wallet_.reset();
  }
  static wallet::ServiceOptions quietWallet() {
    wallet::ServiceOptions o;
    o.log = [](const std::string&) {};
    return o;
  }

  // A room of a table of these properties, its logic over scripted dice.
  void open(const room::Properties& props, int maxUsers) {
    LudoOptions o;
    o.random = [this](std::uint32_t n) {
      if (!draws_.empty()) {
        std::uint32_t v = draws_.front();
        draws_.pop_front();
        return v % n;
      }
      return static_cast<std::uint32_t>(rng_() % n);
    };
    o.log = [this](const std::string& line) { log_.push_back(line); };
    room::testing::MemoryRoom::Options r;
    r.owner = "ludo";
    r.maxUsers = maxUsers;
    r.properties = props;
    r.store = store_.get();
    r.wallet = wallet_.get();
    room_ = std::make_unique<room::testing::MemoryRoom>(r);
    room_->setLogic(makeLudoLogic(props, o));
    ASSERT_TRUE(room_->logic());
  }
  static room::Properties tableProps(int fee, int seats, int tokens = 4) {
    return {{"GAME_TYPE", seats == 2 ? "1" : "2"},
            {"ENTRY_FEE", std::to_string(fee)},
            {"ROOM_TYPE", "1"},
            {"USER_LIMIT", std::to_string(seats)},
            {"GOTI_LIMIT", std::to_string(tokens)}};
  }

  // A player with a fresh account of the starting balance.
  std::unique_ptr<LudoPlayer> player() {
    static int n = 0;
    Account a;
    NewAccount in{"P", "80000" + std::to_string(10000 + n++), "x", "", ""};
    EXPECT_EQ(store_->createAccount(in, a), Store::CreateResult::Created);
    auto p = std::make_unique<LudoPlayer>(*this, std::to_string(a.id));
    players_.push_back(p.get());
    return p;
  }

  // The first player's place in colour order, then die values 1-6.
  void script(std::uint32_t first, std::initializer_list<int> dice) {
    draws_.push_back(first);
    for (int v : dice) draws_.push_back(static_cast<std::uint32_t>(v - 1));
  }

  // Seats the players in order at a new room of these properties and reads
  // up to "START_DEAL"; false when the match did not start.
  bool startMatch(const std::vector<LudoPlayer*>& ps, const room::Properties& props) {
    open(props, static_cast<int>(ps.size()));
    for (auto* p : ps) p->enter();
    return readUpToDeal(ps);
  }

  // A line of the logic's log holding every part.
  bool logged(std::initializer_list<std::string> parts) const {
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) {
      return std::all_of(parts.begin(), parts.end(),
                         [&](const std::string& p) { return line.find(p) != std::string::npos; });
    });
  }
  std::string dumpLog() const {
    std::string out;
    for (const auto& l : log_) out += l + "\n";
    return out;
  }

  std::int64_t balance(const LudoPlayer& p) {
    return store_->accountById(std::stoll(p.id()))->balance;
  }
  // Every coin of the store: balances, fees held by open matches, commissions.
  std::int64_t coins() {
    std::int64_t sum = 0;
    for (std::int64_t id = 1; id <= store_->accountCount(); ++id)
      if (auto a = store_->accountById(id)) sum += a->balance;
    return sum + store_->ludoFeesHeld() + store_->ludoCommissions();
  }

  friend class LudoPlayer;
  zv::test::TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<wallet::WalletService> wallet_;
  std::unique_ptr<room::testing::MemoryRoom> room_;
  std::vector<LudoPlayer*> players_;
  std::deque<std::uint32_t> draws_;
  std::mt19937 rng_{12345};
  std::vector<std::string> log_;
};

inline void LudoPlayer::enter() {
  t_.room_->enter(id_);
  say({{"TAG", "GAME_REQUEST"},
       {"COIN", "1000"},
       {"DISPLAY_NAME", "p"},
       {"PIC", "1"},
       {"PLAYER_ID", id_},
       {"TOTAL_MATCH", "12"},
       {"WON_MATCH", "3"}});
}

inline void LudoPlayer::say(const Json& m) {
  t_.room_->chat(id_, m.dump());
}

inline Json LudoPlayer::take(room::testing::MemoryRoom::Sent s) {
  Json m = Json::parse(s.message, nullptr, false);
  sender = s.sender;
  seen.push_back(m);
  react(m);
  return m;
}

inline bool LudoPlayer::readWaiting() {
  if (!t_.room_->waiting(id_)) return false;
  take(*t_.room_->next(id_));
  return true;
}

inline std::optional<Json> LudoPlayer::next() {
  auto& room = *t_.room_;
  for (;;) {
    if (room.waiting(id_)) return take(*room.next(id_));
    bool others = false;
    for (auto* p : t_.players_)
      if (p != this && p->autoplay) others = p->readWaiting() || others;
    if (!others && !room.fireNext()) return std::nullopt;
  }
}

inline void LudoPlayer::react(const Json& m) {
  if (!m.is_object()) return;
  const std::string tag = m.value("TAG", "");
  if (tag == "WINNER_PLAYER") confirmed_ = 0;
  if (tag == "ROOM_INFO" && confirmColors) {
    for (const auto& e : m["ROOM_DATA"]) {
      const int color = std::stoi(e["COLOR"].get<std::string>());
      if (e["PLAYER_ID"] == id_ && color > 0 && color != confirmed_) {
        confirmed_ = color;
        say({{"TAG", "COLOR_SELECTION"}, {"COLOR", std::to_string(color)}});
      }
    }
  }
  if (!autoplay) return;
  if (tag == "DICE_ROLL" && m["PLAYER"] == id_) pendingRoll_ = m["VALUE"];
  if (tag == "READY_GOTI" && m["PLAYER"] == id_) offers_.push_back(m);
  if (tag == "TIMER") {
    if (!pendingRoll_.empty()) {
      say({{"TAG", "DICE_ROLL_DONE"}, {"PLAYER", id_}, {"VALUE", pendingRoll_}});
      pendingRoll_.clear();
    } else if (!offers_.empty()) {
      const Json& o = offers_.front();
      say({{"TAG", "SELECT_GOTI"},
           {"POSITION", o["INDEX"]},
           {"STEPS", std::to_string(o["STEPS"][0].get<int>())},
           {"PLAYER", id_}});
    }
    offers_.clear();
  }
}

}  // namespace zv::server::ludo::testing
