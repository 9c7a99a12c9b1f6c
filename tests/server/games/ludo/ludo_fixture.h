#pragma once
// Ludo logic tests: the room server of the room tests with the Ludo logic,
// short turns, the logic's log lines kept with the server's, and dice that a
// test may script. LudoClient is a player on a raw room connection that
// speaks the Ludo messages and acknowledges what it reads, as a client must.
#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <mutex>
#include <random>
#include <set>

#include "ludo_messages.h"
#include "server/games/ludo/ludo_logic.h"
#include "server/room/room_fixture.h"
#include "server/wallet/wallet_service.h"

namespace zv::server::ludo::testing {

using room::testing::Json;
using room::testing::WsClient;
using namespace std::chrono_literals;

inline constexpr const char* kAppKey = "00000000000000000000";

// The table properties the lobby writes.
inline Json tableProps(int fee, int seats, int tokens = 4, int roomType = 1) {
  Json p;
  p["GAME_TYPE"] = std::to_string(seats == 2 ? 1 : 2);
  p["ENTRY_FEE"] = std::to_string(fee);
  p["ROOM_TYPE"] = std::to_string(roomType);
  p["USER_LIMIT"] = std::to_string(seats);
  p["GOTI_LIMIT"] = std::to_string(tokens);
  p["DOMAIN"] = "http://127.0.0.1:8080/app/ludo/index.php";
  return p;
}

class LudoClient : public ReadsMessages<LudoClient> {
 public:
  using ReadsMessages::next;
  struct Account {
    std::string user, token;
  };

  LudoClient(int port, Account who, int recovery = 0) : port_(port), who_(std::move(who)) {
    ws_ = std::make_unique<WsClient>(port_);
    auto r = ws_->connect(who_.user, who_.token, recovery);
    ok_ = r && (*r)["result"] == 0;
    if (ok_) session_ = (*r)["session"].get<std::string>();
  }
  bool ok() const { return ok_; }
  const std::string& id() const { return who_.user; }

  // Creates a room of the owner "ludo" (its id, "" when refused).
  std::string create(const Json& props, int maxUsers) {
    Json j;
    j["op"] = "createRoom";
    j["name"] = "New Room";
    j["owner"] = "ludo";
    j["maxUsers"] = maxUsers;
    j["properties"] = props;
    ws_->op(j);
    auto r = ws_->readOp("createRoom");
    return r && (*r)["result"] == 0 ? (*r)["roomId"].get<std::string>() : "";
  }
  // Joins and subscribes room id, then says hello.
  bool enter(const std::string& roomId, bool hello = true) {
    for (const char* op : {"joinRoom", "subscribeRoom"}) {
      Json j;
      j["op"] = op;
      j["roomId"] = roomId;
      ws_->op(j);
      auto r = ws_->readOp(op);
      if (!r || (*r)["result"] != 0) return false;
    }
    if (hello)
      say({{"TAG", "GAME_REQUEST"},
           {"COIN", "1000"},
           {"DISPLAY_NAME", "p"},
           {"PIC", "1"},
           {"PLAYER_ID", id()},
           {"TOTAL_MATCH", "12"},
           {"WON_MATCH", "3"}});
    return true;
  }
  // A Ludo message as room chat (values as given).
  void say(const Json& m) { sayText(m.dump()); }
  void sayText(const std::string& text) {
    Json j;
    j["op"] = "chat";
    j["message"] = text;
    ws_->op(j);
  }

  // The next room chat (its message parsed; `sender` holds its sender), or
  // nullopt when nothing comes in time or the connection ended.
  std::optional<Json> next() {
    for (;;) {
      auto f = ws_->read();
      if (!f) return std::nullopt;
      if (f->contains("seq")) {
        lastSeq_ = std::max<std::int64_t>(lastSeq_, (*f)["seq"].get<std::int64_t>());
        if (++unacked_ >= 16) ack();
      }
      if ((*f)["op"] != "chat") continue;
      Json m = Json::parse((*f)["message"].get<std::string>(), nullptr, false);
      if (!m.is_object()) continue;
      sender = (*f)["sender"].get<std::string>();
      seen.push_back(m);
      react(m);
      return m;
    }
  }

  // Ends the TCP connection at once; recover() takes the session back.
  void cut() { ws_->cut(); }
  bool recover() {
    ws_ = std::make_unique<WsClient>(port_);
    Json r;
    r["op"] = "recover";
    r["version"] = 1;
    r["appKey"] = kAppKey;
    r["user"] = who_.user;
    r["auth"] = who_.token;
    r["session"] = session_;
    r["received"] = lastSeq_;
    if (!ws_->send(r)) return false;
    auto back = ws_->read();
    return back && (*back)["result"] == 8;
  }

  // How this player answers, as the match screen does. It confirms its
  // colour when a "ROOM_INFO" names it with one; under autoplay it shows
  // each roll of its own and moves its first offered token by its first
  // value when the "TIMER" of that decision arrives.
  bool confirmColors = true;
  bool autoplay = false;
  std::string sender;
  std::vector<Json> seen;

 private:
  void ack() {
    Json a;
    a["op"] = "ack";
    a["received"] = lastSeq_;
    ws_->send(a);
    unacked_ = 0;
  }
  void react(const Json& m) {
    const std::string tag = m["TAG"];
    if (tag == "WINNER_PLAYER") confirmed_ = 0;  // a new table starts afresh
    if (tag == "ROOM_INFO" && confirmColors) {
      for (const auto& e : m["ROOM_DATA"]) {
        const int color = std::stoi(e["COLOR"].get<std::string>());
        if (e["PLAYER_ID"] == id() && color > 0 && color != confirmed_) {
          confirmed_ = color;
          say({{"TAG", "COLOR_SELECTION"}, {"COLOR", std::to_string(color)}});
        }
      }
    }
    if (!autoplay) return;
    if (tag == "DICE_ROLL" && m["PLAYER"] == id()) pendingRoll_ = m["VALUE"];
    if (tag == "READY_GOTI" && m["PLAYER"] == id()) offers_.push_back(m);
    if (tag == "TIMER") {
      if (!pendingRoll_.empty()) {
        say({{"TAG", "DICE_ROLL_DONE"}, {"PLAYER", id()}, {"VALUE", pendingRoll_}});
        pendingRoll_.clear();
      } else if (!offers_.empty()) {
        const Json& o = offers_.front();
        say({{"TAG", "SELECT_GOTI"},
             {"POSITION", o["INDEX"]},
             {"STEPS", std::to_string(o["STEPS"][0].get<int>())},
             {"PLAYER", id()}});
      }
      offers_.clear();
    }
  }

  int port_;
  Account who_;
  std::unique_ptr<WsClient> ws_;
  bool ok_ = false;
  std::string session_;
  std::int64_t lastSeq_ = 0;
  int unacked_ = 0;
  int confirmed_ = 0;
  std::string pendingRoll_;
  std::vector<Json> offers_;
};

// Seats every client at a new table and reads up to "START_DEAL"; they
// confirm the colours the logic gives. False when the match did not start.
inline bool startMatch(const std::vector<LudoClient*>& cs, const Json& props) {
  std::string id = cs.front()->create(props, static_cast<int>(cs.size()));
  if (id.empty()) return false;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (!cs[i]->enter(id)) return false;
    // Seated in order (the tests' colours and dice follow it): the next
    // hello, on another connection, must not overtake this one.
    while (i + 1 < cs.size()) {
      auto m = cs[i]->next("ROOM_INFO");
      if (!m) return false;
      if ((*m)["ROOM_DATA"].size() == i + 1) break;
    }
  }
  // Each confirms its colour when the table is full, then all see the deal.
  return readUpToDeal(cs);
}

class LudoServerTest : public room::testing::RoomServerTest {
 protected:
  void SetUp() override {
    store_ = std::make_unique<Store>(Store::fileIn(dir_.path() / "db"));
    store_->setSetting(kLudoTurnSeconds, "0.3");
    store_->setSetting(kStartingBalance, "1000");  // the tests' balances count from it
    wallet_ = std::make_unique<wallet::WalletService>(Store::fileIn(dir_.path() / "db"));
    startLudo();
  }
  // The rooms first: their last releases run on the wallet's workers.
  void TearDown() override {
    server_.reset();
    wallet_.reset();
  }

  void startLudo() {
    server_.reset();
    LudoOptions o;
    o.random = [this](std::uint32_t n) {
      std::lock_guard lock(diceMu_);
      if (!draws_.empty()) {
        std::uint32_t v = draws_.front();
        draws_.pop_front();
        return v % n;
      }
      return static_cast<std::uint32_t>(rng_() % n);
    };
    o.log = [this](const std::string& line) {
      std::lock_guard lock(logMu_);
      log_.push_back(line);
    };
    auto chooser = [o](const std::string& owner,
                       const room::Properties& p) -> std::unique_ptr<room::RoomLogic> {
      if (owner == "ludo") return makeLudoLogic(p, o);
      return std::make_unique<room::RelayLogic>();
    };
    auto options = small();
    // These players answer at once, far faster than a person taps.
    options.floodPerSecond = 100000;
    options.floodBurst = 100000;
    options.chat.perSecond = options.chat.burst = 100000;
    options.chat.bytesPerSecond = options.chat.bytesBurst = 1e9;
    options.unjoinedRoomsPerUser = 100;  // tables made by one player, case by case
    options.wallet = wallet_.get();
    server_ = std::make_unique<room::RoomServer>(store_.get(), chooser, options);
    port_ = server_->start("127.0.0.1", 0);
  }

  // The next draws of the logic: the first player's place in colour order
  // (Red, Green, Yellow, Blue among those seated), then die values 1-6.
  // Random draws follow once the script is used up.
  void script(std::uint32_t first, std::initializer_list<int> dice) {
    std::lock_guard lock(diceMu_);
    draws_.push_back(first);
    for (int v : dice) draws_.push_back(static_cast<std::uint32_t>(v - 1));
  }
  void moreDice(std::initializer_list<int> dice) {
    std::lock_guard lock(diceMu_);
    for (int v : dice) draws_.push_back(static_cast<std::uint32_t>(v - 1));
  }

  std::unique_ptr<LudoClient> client(int recovery = 0) {
    Player p = player();
    auto c = std::make_unique<LudoClient>(port_, LudoClient::Account{p.user, p.token}, recovery);
    EXPECT_TRUE(c->ok());
    return c;
  }

  bool startMatch(const std::vector<LudoClient*>& cs, const Json& props) {
    return testing::startMatch(cs, props);
  }

  std::int64_t balance(const LudoClient& c) {
    return store_->accountById(std::stoll(c.id()))->balance;
  }
  // Every coin of the store: balances, fees held by open matches, commissions.
  std::int64_t coins() {
    std::int64_t sum = 0;
    for (std::int64_t id = 1; id <= store_->accountCount(); ++id)
      if (auto a = store_->accountById(id)) sum += a->balance;
    return sum + store_->ludoFeesHeld() + store_->ludoCommissions();
  }

  // Every open hold's fees settled or released, waiting a little for the
  // wallet's workers.
  bool nothingHeld() {
    for (int i = 0; i < 300 && store_->ludoFeesHeld() != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return store_->ludoFeesHeld() == 0;
  }

  std::unique_ptr<wallet::WalletService> wallet_;
  std::mutex diceMu_;
  std::deque<std::uint32_t> draws_;
  std::mt19937 rng_{12345};
};

}  // namespace zv::server::ludo::testing
