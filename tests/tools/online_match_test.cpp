// Whole online Ludo matches on one zenvora-server with the Ludo logic, each
// player a zenvora-driver process running the real screens with autoplay:
// two players, then four, at a public table of 100 coins, and two at a
// private table created by code. The balances in the server's store show the
// pot going to the winner; a second match starts from the lobby; the server
// refused nothing the screens sent and played no turn for them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "child_process.h"
#include "driver_script.h"
#include "server/accounts/store.h"
#include "server_ports.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// The match screen's loading panel goes once the room connection is up.
constexpr const char* kConnected = "until 30 !Canvas/RoomClient/LoadingGamePanel";
constexpr const char* kResult =
    "until 300 Canvas/GameManager/WinnerPanel Canvas/GameManager/LossPanel";

using Script = DriverScript;

// A new player: signs up, opens the Ludo lobby and plays with one token a seat.
Script newPlayer(const std::string& name, const std::string& mobile) {
  Script s = signUpScript(name, mobile);
  s.ask("id", "prefs get ConnectionId");
  s << "click Ludo"
    << "await";
  s.ask("lobby", "scene");
  s << "prefs seti GOTI_LIMIT 1";
  return s;
}

// The public table of the lobby's choice at 100 coins, `later` seconds after
// the lobby opened (so that players arrive one by one and find the table the
// first one made); autoplay until the result.
void publicMatch(Script& s, const std::string& seats, double later, const std::string& prefix) {
  s << "advance " + std::to_string(later) << "click " + seats << "click Canvas/StakePanel/Box/100"
    << "click Canvas/StakePanel/Box/Play"
    << "await";
  s.ask(prefix + "table", "scene");
  s << "autoplay on";
  s.ask(prefix + "result", kResult);
}

class OnlineMatch : public ::testing::Test {
 protected:
  void SetUp() override {
    data = tmp.path() / "server";
    {
      // A short turn: a turn the screens let pass would show at once.
      server::Store store(server::Store::fileIn(data));
      store.setSetting(server::kLudoTurnSeconds, "8");
    }
    server = std::make_unique<ChildProcess>(
        std::vector<std::string>{ZENVORA_SERVER, "--data", data.string(), "--http-port", "0",
                                 "--ludo-port", "0", "--teenpatti-port", "0", "--argon2-ops", "1",
                                 "--argon2-memory-kib", "8", "--signups-per-hour", "0"},
        tmp.path() / "ports", tmp.path() / "server.log");
    ASSERT_TRUE(server->started());
    Json ports = listeningPorts(tmp.path() / "ports");
    ASSERT_TRUE(ports.is_object()) << serverLog();
    backend = "http://127.0.0.1:" + std::to_string(ports["http"].get<int>());
    room = "127.0.0.1:" + std::to_string(ports["ludo"].get<int>());
  }

  struct Player {
    Script script;
    std::filesystem::path dir;
    std::unique_ptr<ChildProcess> process;
    std::vector<Json> out() const {
      std::vector<Json> lines;
      std::istringstream in(slurp(dir / "out.txt"));
      for (std::string l; std::getline(in, l);) lines.push_back(Json::parse(l, nullptr, false));
      return lines;
    }
    Json answer(const std::string& name) const { return script.answer(out(), name); }
    std::string id() const { return answer("id").value("value", ""); }
    bool won() const {
      return answer("result").value("shown", "") == "Canvas/GameManager/WinnerPanel";
    }
    std::string report() const { return slurp(dir / "out.txt") + slurp(dir / "err.txt"); }
  };

  Player& play(Script script) {
    auto p = std::make_unique<Player>();
    p->script = std::move(script);
    p->dir = tmp.path() / ("player" + std::to_string(players.size() + 1));
    std::filesystem::create_directories(p->dir);
    std::ofstream(p->dir / "script.txt") << p->script.text();
    p->process = std::make_unique<ChildProcess>(
        std::vector<std::string>{ZENVORA_DRIVER, "--seed", std::to_string(players.size() + 1),
                                 "--data", (p->dir / "data").string(), "--backend", backend,
                                 "--room", room, "--script", (p->dir / "script.txt").string()},
        p->dir / "out.txt", p->dir / "err.txt");
    EXPECT_TRUE(p->process->started());
    players.push_back(std::move(p));
    return *players.back();
  }
  // Waits for every driver; each must have run its whole script.
  void finish() {
    for (auto& p : players) EXPECT_EQ(p->process->wait(400s), 0) << p->report() << serverLog();
  }
  void publicTwice(int seats);
  std::int64_t balance(const std::string& id) {
    server::Store store(server::Store::fileIn(data));
    auto a = store.accountById(std::stoll(id));
    return a ? a->balance : -1;
  }
  std::int64_t feesHeld() { return server::Store(server::Store::fileIn(data)).ludoFeesHeld(); }
  std::string serverLog() const { return slurp(tmp.path() / "server.log"); }
  // Lines of the server's log about the players' messages: refused ones,
  // turns it had to play for them.
  std::vector<std::string> complaints() const {
    std::vector<std::string> out;
    std::istringstream in(serverLog());
    for (std::string l; std::getline(in, l);)
      if (l.find("refused from") != std::string::npos || l.find("missed") != std::string::npos)
        out.push_back(l);
    return out;
  }

  TempDir tmp;
  std::filesystem::path data;
  std::unique_ptr<ChildProcess> server;
  std::string backend, room;
  std::vector<std::unique_ptr<Player>> players;
};

// Players at the lobby's public table for `seats`: the winner gets the pot,
// each loser pays the fee; back in the lobby the same choice starts a second
// match, whose fees are taken again.
void OnlineMatch::publicTwice(int seats) {
  static const char* const kNames[] = {"Asha", "Ravi", "Meera", "Kiran"};
  const std::string button = seats == 2 ? "TwoPlayers" : "FourPlayers";
  for (int i = 0; i < seats; ++i) {
    Script s = newPlayer(kNames[i], "900000000" + std::to_string(i + 1));
    publicMatch(s, button, 1.5 * i, "");
    s << "call LudoController.backAction"
      << "await";
    s.ask("back", "scene");
    s << "advance " + std::to_string(1.5 * i) << "click " + button
      << "click Canvas/StakePanel/Box/100"
      << "click Canvas/StakePanel/Box/Play"
      << "await";
    s.ask("second", "until 60 Canvas/GameManager/Time");
    s.ask("warnings", "log warn");
    play(std::move(s));
  }
  finish();
  int winners = 0;
  for (auto& p : players) {
    SCOPED_TRACE(p->id());
    EXPECT_EQ(p->answer("table")["scene"], "GameScene");
    ASSERT_TRUE(p->answer("result").contains("shown")) << p->report() << serverLog();
    EXPECT_EQ(p->answer("back")["scene"], "LobiScene");
    EXPECT_TRUE(p->answer("second").contains("shown")) << "the second match started\n"
                                                       << p->report();
    EXPECT_EQ(p->answer("warnings")["log"], Json::array()) << p->report();
    // 5000 to start; the pot to the winner; the fee of each match.
    const std::int64_t pot = 100 * seats;
    EXPECT_EQ(balance(p->id()), 5000 + (p->won() ? pot : 0) - 100 - 100);
    winners += p->won();
  }
  EXPECT_EQ(winners, 1);
  EXPECT_EQ(feesHeld(), 100 * seats) << "the second match holds every fee";
  EXPECT_EQ(complaints(), std::vector<std::string>{}) << serverLog();
}

TEST_F(OnlineMatch, TwoPlayersFinishAPublicMatchAndStartASecondFromTheLobby) {
  publicTwice(2);
}

TEST_F(OnlineMatch, FourPlayersFinishAPublicMatchAndStartASecondFromTheLobby) {
  publicTwice(4);
}

// Two players who press Play at one moment meet at one table: the server
// seats them in turn, so the second takes the seat the first's table keeps.
TEST_F(OnlineMatch, TwoPlayersWhoPressPlayAtOnceMeetAtOneTable) {
  const auto together = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count() +
                        10;
  for (int i = 0; i < 2; ++i) {
    Script s = newPlayer(i ? "Ravi" : "Asha", "900000000" + std::to_string(i + 1));
    s << "at " + std::to_string(together) << "click TwoPlayers"
      << "click Canvas/StakePanel/Box/100"
      << "click Canvas/StakePanel/Box/Play"
      << "await";
    s.ask("started", "until 60 Canvas/GameManager/Time");
    s.ask("warnings", "log warn");
    play(std::move(s));
  }
  finish();
  for (auto& p : players) {
    EXPECT_TRUE(p->answer("started").contains("shown")) << p->report() << serverLog();
    EXPECT_EQ(p->answer("warnings")["log"], Json::array()) << p->report();
  }
  EXPECT_EQ(feesHeld(), 200) << "one match holds both fees\n" << serverLog();
}

// A private table: the first player creates it and reads its code off the
// screen, the second types the code in; they play it out for 100 each.
TEST_F(OnlineMatch, APrivateTableCreatedByCodeIsJoinedAndPlayed) {
  Script host = newPlayer("Asha", "9000000001");
  host << "prefs seti ENTRY_FEE 100"  // the stake last chosen in the lobby
       << "click FriendsButton"
       << "await" << kConnected << "click Canvas/RoomClient/PrivateTablePage/Create";
  host.ask("created", "until 30 Canvas/RoomClient/PrivateRoomInfo");
  host.ask("code", "dump Canvas/RoomClient/PrivateRoomInfo/TableCode");
  host << "autoplay on";
  host.ask("result", kResult);
  host.ask("warnings", "log warn");
  Player& a = play(std::move(host));
  std::string code;
  for (int i = 0; i < 600 && code.empty() && a.process->running(); ++i) {
    std::this_thread::sleep_for(50ms);
    code = a.answer("code").value("text", "");
  }
  ASSERT_FALSE(code.empty()) << a.report() << serverLog();

  Script guest = newPlayer("Ravi", "9000000002");
  guest << "click FriendsButton"
        << "await" << kConnected << "type Canvas/RoomClient/PrivateTablePage/InputField " + code
        << "click Canvas/RoomClient/PrivateTablePage/Join"
        << "autoplay on";
  guest.ask("result", kResult);
  guest.ask("warnings", "log warn");
  Player& b = play(std::move(guest));
  finish();
  ASSERT_TRUE(a.answer("result").contains("shown")) << a.report() << serverLog();
  ASSERT_TRUE(b.answer("result").contains("shown")) << b.report() << serverLog();
  ASSERT_NE(a.won(), b.won());
  for (Player* p : {&a, &b}) {
    EXPECT_EQ(balance(p->id()), p->won() ? 5100 : 4900) << p->id();
    EXPECT_EQ(p->answer("warnings")["log"], Json::array()) << p->report();
  }
  EXPECT_EQ(feesHeld(), 0);
  EXPECT_NE(serverLog().find("room " + code + ": match"), std::string::npos)
      << "played at the table of that code\n"
      << serverLog();
  EXPECT_EQ(complaints(), std::vector<std::string>{}) << serverLog();
}

// The play command's servers with table bots asked for: a person alone in
// the window picks a public table and plays a whole match against a bot.
TEST(TableBotsOnline, APersonAloneOnTheLocalServersPlaysAWholeMatchAgainstATableBot) {
  TempDir tmp;
  Script s = newPlayer("Asha", "9000000001");
  publicMatch(s, "TwoPlayers", 0, "");
  s.ask("warnings", "log warn");
  std::ofstream(tmp.path() / "script.txt") << s.text();
  ::setenv("ZENVORA_TABLE_BOTS", "1", 1);
  ChildProcess driver(
      {ZENVORA_DRIVER, "--local", "--realtime", "--seed", "3", "--data",
       (tmp.path() / "data").string(), "--script", (tmp.path() / "script.txt").string()},
      tmp.path() / "out.txt", tmp.path() / "err.txt");
  ::unsetenv("ZENVORA_TABLE_BOTS");
  ASSERT_EQ(driver.wait(400s), 0) << slurp(tmp.path() / "out.txt") << slurp(tmp.path() / "err.txt");
  std::vector<Json> out;
  std::istringstream in(slurp(tmp.path() / "out.txt"));
  for (std::string l; std::getline(in, l);) out.push_back(Json::parse(l, nullptr, false));
  const Json result = s.answer(out, "result");
  ASSERT_TRUE(result.contains("shown")) << slurp(tmp.path() / "err.txt");
  EXPECT_EQ(s.answer(out, "warnings")["log"], Json::array());

  server::Store store(server::Store::fileIn(tmp.path() / "data" / "server"));
  auto me = store.accountByMobile("9000000001");
  ASSERT_TRUE(me);
  auto bot = store.accountByUsername("bot-1");
  ASSERT_TRUE(bot) << "the table bot's own account";
  const bool won = result["shown"] == "Canvas/GameManager/WinnerPanel";
  EXPECT_EQ(me->balance, won ? 5100 : 4900);
  EXPECT_EQ(bot->balance, won ? 4900 : 5100);
}

}  // namespace
}  // namespace zv::test
