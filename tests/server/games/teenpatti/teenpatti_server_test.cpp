// The Teen Patti logic end to end: a room server on loopback with the
// logics of `--room-logic auto`, its wallet over the account store, and
// clients speaking exactly what the table screen sends. A round is played
// to its end and paid; a server stopped mid-round gives every chip back.
#include "server/room/logic_choice.h"
#include "server/room/room_fixture.h"
#include "server/wallet/wallet_service.h"

namespace zv::server::teenpatti::testing {
namespace {

using room::testing::Json;
using room::testing::WsClient;
using namespace std::chrono_literals;

// The public property set the lobby sends for a boot of 10.
Json tpPublicSet() {
  return {{"GAME_TYPE", "2"},
          {"BOOT_AMOUNT", "10"},
          {"PORT_LIMIT", "10240"},
          {"MAX_BET_AMOUNT", "1280"},
          {"DOMAIN", "http://127.0.0.1:8080/"},
          {"MAX_BLIND", "4"},
          {"USER_TYPE", "0"}};
}

class TpClient {
 public:
  TpClient(int port, const std::string& user, const std::string& token) : ws_(port), user_(user) {
    auto r = ws_.connect(user, token, 0);
    ok_ = r && (*r)["result"] == 0;
  }
  bool ok() const { return ok_; }
  const std::string& id() const { return user_; }

  // createRoom as the lobby does when no public room matched; the result code.
  int create(const Json& props, std::string& roomId) {
    ws_.op({{"op", "createRoom"},
            {"name", "teenPatti"},
            {"owner", "game"},
            {"maxUsers", 6},
            {"properties", props}});
    auto r = ws_.readOp("createRoom");
    if (!r) return -1;
    if ((*r)["result"] == 0) roomId = (*r)["roomId"].get<std::string>();
    return (*r)["result"].get<int>();
  }
  // Joins and subscribes, then asks for a seat with these chips.
  bool sit(const std::string& roomId, int chips) {
    for (const char* op : {"joinRoom", "subscribeRoom"}) {
      ws_.op({{"op", op}, {"roomId", roomId}});
      auto r = ws_.readOp(op);
      if (!r || (*r)["result"] != 0) return false;
    }
    say({{"TAG", "GAME_REQUEST"},
         {"DISPLAY_NAME", "p"},
         {"PROFILE_PIC", "1"},
         {"TOTAL_COINS", std::to_string(chips)},
         {"IS_GUEST", "False"}});
    return true;
  }
  // The next "ROOM_BETTING" of this player's own turn.
  std::optional<Json> myTurn() {
    for (;;) {
      auto m = next("ROOM_BETTING");
      if (!m || (*m)["PLAYER_ID"] == user_) return m;
    }
  }
  void say(const Json& m) { ws_.op({{"op", "chat"}, {"message", m.dump()}}); }
  // The next Teen Patti message of this tag, or nullopt in time.
  std::optional<Json> next(const std::string& tag) {
    for (;;) {
      auto f = ws_.read();
      if (!f) return std::nullopt;
      if (f->contains("seq")) {
        last_ = std::max<std::int64_t>(last_, (*f)["seq"].get<std::int64_t>());
        ws_.send({{"op", "ack"}, {"received", last_}});
      }
      if ((*f)["op"] != "chat") continue;
      Json m = Json::parse((*f)["message"].get<std::string>());
      if (m["TAG"] == tag) return m;
    }
  }

 private:
  WsClient ws_;
  std::string user_;
  bool ok_ = false;
  std::int64_t last_ = 0;
};

class TpServerTest : public room::testing::RoomServerTest {
 protected:
  void SetUp() override {
    store_ = std::make_unique<Store>(Store::fileIn(dir_.path() / "db"));
    store_->setSetting(kStartingBalance, "1000");  // the tests' balances count from it
    store_->setSetting(kTeenPattiPauseSeconds, "0.1");
    wallet::ServiceOptions w;
    w.log = [](const std::string&) {};
    wallet_ = std::make_unique<wallet::WalletService>(Store::fileIn(dir_.path() / "db"), w);
    auto o = small();
    o.wallet = wallet_.get();
    start(o, room::chooseLogic("auto"));
  }
  void TearDown() override {
    server_.reset();
    wallet_.reset();
  }
  std::unique_ptr<TpClient> client() {
    Player p = player();
    auto c = std::make_unique<TpClient>(port_, p.user, p.token);
    EXPECT_TRUE(c->ok());
    return c;
  }
  std::int64_t balance(const TpClient& c) {
    return store_->accountById(std::stoll(c.id()))->balance;
  }
  std::int64_t coins() {
    std::int64_t sum = 0;
    for (std::int64_t id = 1; id <= store_->accountCount(); ++id)
      if (auto a = store_->accountById(id)) sum += a->balance;
    return sum + store_->ludoFeesHeld() + store_->ludoCommissions();
  }
  bool nothingHeld() {
    for (int i = 0; i < 300 && store_->ludoFeesHeld() != 0; ++i) std::this_thread::sleep_for(10ms);
    return store_->ludoFeesHeld() == 0;
  }
  // A and B at a new public table, read up to B's first turn.
  void seatTwo() {
    a = client();
    b = client();
    before = coins();
    std::string id;
    ASSERT_EQ(a->create(tpPublicSet(), id), 0);
    ASSERT_TRUE(a->sit(id, 500));
    ASSERT_TRUE(a->next("ROOM_INFO"));  // seated before B asks
    ASSERT_TRUE(b->sit(id, 500));
    ASSERT_TRUE(b->myTurn());
  }

  std::unique_ptr<wallet::WalletService> wallet_;
  std::unique_ptr<TpClient> a, b;
  std::int64_t before = 0;
};

TEST_F(TpServerTest, ARoundOnTheRealServerIsPlayedPaidAndItsChipsGoBackOnLeaving) {
  seatTwo();
  b->say({{"TAG", "BET_ACCEPTANCE"},
          {"ACCEPTANCE", "True"},
          {"PLAYER_ID", b->id()},
          {"BET_AMOUNT", "20"},
          {"SIDE_SHOW_REQUEST", "False"}});
  ASSERT_TRUE(a->myTurn());  // not B's, which A has too: its pack would come out of turn
  a->say({{"TAG", "BET_ACCEPTANCE"},
          {"ACCEPTANCE", "False"},
          {"PLAYER_ID", a->id()},
          {"BET_AMOUNT", "20"},
          {"SIDE_SHOW_REQUEST", "False"}});
  auto won = b->next("WINNER_PLAYER");
  ASSERT_TRUE(won);
  EXPECT_EQ((*won)["PLAYER_ID"], b->id());
  EXPECT_EQ((*won)["TOTAL_BET_AMOUNT"], "40");
  ASSERT_TRUE(b->next("START_NEW_GAME"));
  for (auto* c : {a.get(), b.get()}) c->say({{"TAG", "PLAYER_LEFT_ROOM"}, {"PLAYER_ID", c->id()}});
  ASSERT_TRUE(b->next("PLAYER_LEFT_ROOM"));
  ASSERT_TRUE(nothingHeld());
  EXPECT_EQ(balance(*a), 1000 - 10);
  EXPECT_EQ(balance(*b), 1000 + 10);
  EXPECT_EQ(coins(), before);
}

TEST_F(TpServerTest, AServerStoppedMidRoundGivesEveryHoldBack) {
  seatTwo();
  EXPECT_EQ(store_->ludoFeesHeld(), 1000);
  server_.reset();
  wallet_->stop();
  EXPECT_EQ(store_->ludoFeesHeld(), 0);
  EXPECT_EQ(balance(*a), 1000);
  EXPECT_EQ(balance(*b), 1000);
  EXPECT_EQ(coins(), before);
}

TEST_F(TpServerTest, ARoomWhosePropertiesFitNoTableIsRefused) {
  a = client();
  auto props = tpPublicSet();
  props["MAX_BET_AMOUNT"] = "99999";
  std::string id;
  EXPECT_EQ(a->create(props, id), 4);
}

}  // namespace
}  // namespace zv::server::teenpatti::testing
