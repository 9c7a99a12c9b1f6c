#pragma once
// Teen Patti logic tests in virtual time: one Teen Patti room in memory
// (server/room/memory_room.h) over a temp-folder store and its wallet,
// decks and draws a test may script, and the logic's log lines kept.
// TpPlayer is a member that reads its own messages; reading one it does
// not have yet moves the room's clock to the next timer.
#include <gtest/gtest.h>

#include <deque>
#include <random>

#include <nlohmann/json.hpp>

#include "server/accounts/credentials.h"
#include "server/games/teenpatti/teenpatti_logic.h"
#include "server/room/memory_room.h"
#include "support/temp_dir.h"
#include "teenpatti/rules/cards.h"

namespace zv::server::teenpatti::testing {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
namespace tr = zv::teenpatti::rules;

class TpRoomTest;

class TpPlayer {
 public:
  TpPlayer(TpRoomTest& t, std::string id) : t_(t), id_(std::move(id)) {}
  const std::string& id() const { return id_; }

  // Joins and subscribes the room, then asks for a seat with these chips.
  void enter(std::int64_t chips);
  void say(const Json& m);
  void bet(std::int64_t amount, bool show = false);
  void packWith(const std::string& amount);
  void see() { say({{"TAG", "CARD_SHOW_REQUEST"}, {"PLAYER_ID", id_}}); }

  // The next message (the clock moves on when none waits), or nullopt.
  std::optional<Json> next();
  // The next message of this tag; those before it are kept in `seen`.
  std::optional<Json> next(const std::string& tag);
  // Reads what waits now, without moving the clock.
  std::vector<Json> drain();
  int count(const std::string& tag) const;

  std::vector<Json> seen;
  std::vector<std::string> senders;

 private:
  TpRoomTest& t_;
  std::string id_;
};

// The property sets the clients send for a public and a private table.
inline room::Properties publicProps(int boot = 10, int maxBlind = 4) {
  return {{"GAME_TYPE", "2"},
          {"BOOT_AMOUNT", std::to_string(boot)},
          {"PORT_LIMIT", std::to_string(1024 * boot)},
          {"MAX_BET_AMOUNT", std::to_string(128 * boot)},
          {"DOMAIN", "http://127.0.0.1:8080/"},
          {"MAX_BLIND", std::to_string(maxBlind)},
          {"USER_TYPE", "0"}};
}
inline room::Properties privateProps(int boot, int chaal, int pot, int maxBlind = 4) {
  return {{"USER_TYPE", "0"},
          {"GAME_TYPE", "1"},
          {"USER_LIMIT", "6"},
          {"CHALLENGE", "True"},
          {"BOOT_AMOUNT", std::to_string(boot)},
          {"PORT_LIMIT", std::to_string(pot)},
          {"MAX_BET_AMOUNT", std::to_string(chaal)},
          {"DOMAIN", "http://127.0.0.1:8080/"},
          {"VARIATION_TYPE", "1"},
          {"MAX_BLIND", std::to_string(maxBlind)}};
}

class TpRoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = std::make_unique<Store>(Store::fileIn(dir_.path() / "db"));
    wallet::ServiceOptions w;
    w.log = [](const std::string&) {};
    wallet_ = std::make_unique<wallet::WalletService>(Store::fileIn(dir_.path() / "db"), w);
    store_->setSetting(kTeenPattiTurnSeconds, "20");
    store_->setSetting(kTeenPattiPauseSeconds, "5");
  }
  void TearDown() override {
    if (room_) room_->close();  // an open round gives its chips back
    if (checkCoins_) {
      EXPECT_EQ(coins(), before_) << "chips created or lost\n" << dumpLog();
    }
    room_.reset();
    wallet_.reset();
  }

  // A classic public table with other limits than the stake rule's.
  static TeenPattiTable classic(int boot, int chaal, int pot, int maxBlind = 4) {
    TeenPattiTable t;
    t.boot = boot;
    t.chaalLimit = chaal;
    t.potLimit = pot;
    t.maxBlind = maxBlind;
    return t;
  }

  // A room of these properties (owner "game" public, "teenpatti" private).
  void open(const room::Properties& props, const std::string& owner = "game",
            bool accounts = true) {
    auto t = teenPattiTable(owner, props);
    ASSERT_TRUE(t);
    open(*t, owner, accounts, props);
  }
  void open(const TeenPattiTable& t, const std::string& owner = "game", bool accounts = true,
            const room::Properties& props = {}) {
    TeenPattiOptions o;
    o.random = [this](std::uint32_t n) {
      if (!draws_.empty()) {
        std::uint32_t v = draws_.front();
        draws_.pop_front();
        return v % n;
      }
      return static_cast<std::uint32_t>(rng_() % n);
    };
    o.deck = [this] {
      if (decks_.empty()) return tr::shuffledDeck(tr::seededUniform(rng_()));
      tr::Deck d = decks_.front();
      decks_.pop_front();
      return d;
    };
    o.log = [this](const std::string& line) { log_.push_back(line); };
    room::testing::MemoryRoom::Options r;
    r.owner = owner;
    r.maxUsers = 6;
    r.properties = props;
    if (accounts) {
      r.store = store_.get();
      r.wallet = wallet_.get();
    }
    room_ = std::make_unique<room::testing::MemoryRoom>(r);
    room_->setLogic(std::make_unique<TeenPattiLogic>(t, o));
    before_ = coins();
  }

  // A player with a fresh account of this balance.
  std::unique_ptr<TpPlayer> player(std::int32_t balance = 1000) {
    static int n = 0;
    Account a;
    NewAccount in{"Player" + std::to_string(n), "70000" + std::to_string(10000 + n), "x", "", ""};
    ++n;
    EXPECT_EQ(store_->createAccount(in, a), Store::CreateResult::Created);
    std::int32_t now = 0;
    EXPECT_TRUE(store_->addCoins(a.id, balance - a.balance, now));
    before_ = coins();
    return std::make_unique<TpPlayer>(*this, std::to_string(a.id));
  }

  // A deck whose first cards deal these hands ("AS KH TD"), in the order
  // of the deal (from the dealer's left).
  static tr::Deck deckOf(std::initializer_list<const char*> hands) {
    std::vector<int> first;
    for (const char* h : hands) {
      const tr::Hand hand = tr::parseHand(h).value();
      first.insert(first.end(), hand.begin(), hand.end());
    }
    tr::Deck d{};
    std::size_t i = 0;
    for (int c : first) d[i++] = c;
    for (int c = 0; c < tr::kDeckSize; ++c)
      if (std::find(first.begin(), first.end(), c) == first.end()) d[i++] = c;
    return d;
  }

  bool logged(const std::string& part) const {
    return std::any_of(log_.begin(), log_.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
  }
  std::string dumpLog() const {
    std::string out;
    for (const auto& l : log_) out += l + "\n";
    return out;
  }

  std::int64_t balance(const TpPlayer& p) {
    return store_->accountById(std::stoll(p.id()))->balance;
  }
  // Every coin of the store: balances, chips held at tables, the house's.
  std::int64_t coins() {
    std::int64_t sum = 0;
    for (std::int64_t id = 1; id <= store_->accountCount(); ++id)
      if (auto a = store_->accountById(id)) sum += a->balance;
    return sum + store_->ludoFeesHeld() + store_->ludoCommissions();
  }
  std::int64_t held() { return store_->ludoFeesHeld(); }

  friend class TpPlayer;
  zv::test::TempDir dir_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<wallet::WalletService> wallet_;
  std::unique_ptr<room::testing::MemoryRoom> room_;
  std::deque<std::uint32_t> draws_;
  std::deque<tr::Deck> decks_;
  std::mt19937 rng_{4242};
  std::vector<std::string> log_;
  std::int64_t before_ = 0;
  bool checkCoins_ = true;
};

inline void TpPlayer::enter(std::int64_t chips) {
  t_.room_->enter(id_);
  say({{"TAG", "GAME_REQUEST"},
       {"DISPLAY_NAME", "name" + id_},
       {"PROFILE_PIC", "1"},
       {"TOTAL_COINS", std::to_string(chips)},
       {"IS_GUEST", "False"}});
}

inline void TpPlayer::say(const Json& m) {
  t_.room_->chat(id_, m.dump());
}

inline void TpPlayer::bet(std::int64_t amount, bool show) {
  say({{"TAG", "BET_ACCEPTANCE"},
       {"ACCEPTANCE", "True"},
       {"PLAYER_ID", id_},
       {"BET_AMOUNT", std::to_string(amount)},
       {"SIDE_SHOW_REQUEST", show ? "True" : "False"}});
}

inline void TpPlayer::packWith(const std::string& amount) {
  say({{"TAG", "BET_ACCEPTANCE"},
       {"ACCEPTANCE", "False"},
       {"PLAYER_ID", id_},
       {"BET_AMOUNT", amount},
       {"SIDE_SHOW_REQUEST", "False"}});
}

inline std::optional<Json> TpPlayer::next() {
  auto s = t_.room_->next(id_);
  if (!s) return std::nullopt;
  Json m = Json::parse(s->message);
  seen.push_back(m);
  senders.push_back(s->sender);
  return m;
}

inline std::optional<Json> TpPlayer::next(const std::string& tag) {
  for (;;) {
    auto m = next();
    if (!m || (*m)["TAG"] == tag) return m;
  }
}

inline std::vector<Json> TpPlayer::drain() {
  std::vector<Json> got;
  while (t_.room_->waiting(id_)) got.push_back(*next());
  return got;
}

inline int TpPlayer::count(const std::string& tag) const {
  return static_cast<int>(
      std::count_if(seen.begin(), seen.end(), [&](const Json& m) { return m["TAG"] == tag; }));
}

// The value of a key as the client reads it: text, converted.
inline std::int64_t num(const Json& m, const char* key) {
  return std::stoll(m.at(key).get<std::string>());
}
inline std::string str(const Json& m, const char* key) {
  return m.at(key).get<std::string>();
}

}  // namespace zv::server::teenpatti::testing
