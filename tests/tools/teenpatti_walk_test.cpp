// Teen Patti for a person, end to end through the real screens and the real
// driver: a new player's walk from sign-up to a table with bots, rounds,
// top-up, the round history and back, with the balance matching the
// server's; and two players who meet at a private table by its code.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "driver_script.h"
#include "server/accounts/store.h"
#include "server_ports.h"
#include "support/temp_dir.h"

namespace zv::test {
namespace teenpatti_walk {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Script = DriverScript;

constexpr const char* kSeated =
    "until 40 Canvas/Players/Opponent_1 Canvas/Players/Opponent_2 Canvas/Players/Opponent_3 "
    "Canvas/Players/Opponent_4 Canvas/Players/Opponent_5";

Script signUp(const std::string& name, const std::string& mobile) {
  Script s = signUpScript(name, mobile);
  s.ask("after sign-up", "scene");
  s.ask("id", "prefs get PLAYER_ID");
  return s;
}

std::vector<Json> lines(const std::filesystem::path& out) {
  std::vector<Json> all;
  std::istringstream in(slurp(out));
  for (std::string l; std::getline(in, l);) all.push_back(Json::parse(l, nullptr, false));
  return all;
}

std::size_t children(const Json& dump) {
  return dump.contains("children") ? dump["children"].size() : 0;
}

class TeenPattiWalk : public ::testing::Test {
 protected:
  // Runs one driver to the end of its script; its output lines.
  std::vector<Json> run(const Script& s, std::vector<std::string> args) {
    std::ofstream(tmp.path() / "script.txt") << s.text();
    args.insert(args.begin(), ZENVORA_DRIVER);
    args.push_back("--script");
    args.push_back((tmp.path() / "script.txt").string());
    ChildProcess p(args, tmp.path() / "out.txt", tmp.path() / "err.txt");
    EXPECT_EQ(p.wait(500s), 0) << slurp(tmp.path() / "out.txt") << slurp(tmp.path() / "err.txt");
    return lines(tmp.path() / "out.txt");
  }
  TempDir tmp;
};

// Sign-up (no login after it) → main lobby → Play Now → stake → buy-in → a
// table the local servers' quick bots fill → five rounds in which the local
// seat sees, plays chaal, asks for a side show, asks for the show and packs
// (the autoplay's plan, one move a round) → top-up → history → back to the
// lobby, whose balance is the server's.
TEST_F(TeenPattiWalk, ANewPlayerPlaysRoundsWithBotsTopsUpReadsTheHistoryAndLeaves) {
  const auto data = tmp.path() / "data";
  {
    // Short turns and pauses: the bots think for a twentieth of a second.
    server::Store store(server::Store::fileIn(data / "server"));
    store.setSetting(server::kTeenPattiPauseSeconds, "1");
    store.setSetting(server::kTeenPattiTurnSeconds, "4");
  }
  Script s = signUp("Asha", "9000000001");
  s.ask("balance", "prefs get coin");
  s << "click PlayNow"
    << "advance 0.2";
  s.ask("stakes", "scene");
  s.ask("chaal limit", "dump Canvas/Limits/MaxBet");
  s << "click PlayNow"
    << "advance 0.2"
    << "await";
  s.ask("buy-in", "scene");
  s << "click Canvas/Box/Join"
    << "advance 0.5";
  s.ask("table", "scene");
  s.ask("seated", kSeated);
  s << "autoplay plan see chaal sideshow show pack"
    << "autoplay on";
  s.ask("rounds played", "autoplay wait 60");
  s << "autoplay off"
    << "call GameSceneTeenpatti.showAddCoinPanel"
    << "await"
    << "advance 0.2";
  s.ask("top-up", "inspect Canvas/AddCoinPanel");
  s << "click Canvas/AddCoinPanel/Box/AddBtn"
    << "advance 2"
    << "call GameSceneTeenpatti.showHistory"
    << "await"
    << "advance 0.2";
  s.ask("rounds", "dump Canvas/HistoryPanel/Box/Container");
  s << "click Canvas/HistoryPanel/Box/Container/SpaceRow"
    << "await"
    << "advance 0.2";
  s.ask("round", "dump Canvas/HistoryPanel/Box/Container");
  s << "call HistoryTeenPatti.closeAction"
    << "key back"
    << "advance 0.1"
    << "click Canvas/QuitGamePanel/Box/YesBtn"
    // Chips still in the round come back when it ends: the lobby is asked
    // again once the bots have played it out.
    << "advance 15"
    << "open MainLobby"
    << "await";
  s.ask("lobby", "scene");
  s.ask("end balance", "prefs get coin");
  s.ask("end balance shown", "dump Canvas/Lobby/TopBar/Coins");
  s.ask("warnings", "log warn");
  const auto out =
      run(s, {"--local", "--quick-bots", "--realtime", "--seed", "5", "--data", data.string()});
  EXPECT_EQ(s.answer(out, "after sign-up")["scene"], "MainLobby");
  EXPECT_EQ(s.answer(out, "balance")["value"], "5000");
  EXPECT_EQ(s.answer(out, "stakes")["scene"], "AmountSelectionTeenpatti");
  EXPECT_EQ(s.answer(out, "chaal limit")["text"], "1280");
  EXPECT_EQ(s.answer(out, "buy-in")["scene"], "AmountInHand") << "the new session buys in";
  EXPECT_EQ(s.answer(out, "table")["scene"], "GameScene_Teenpatti");
  EXPECT_TRUE(s.answer(out, "seated").contains("shown")) << s.answer(out, "seated");
  const Json played = s.answer(out, "rounds played");
  EXPECT_EQ(played["done"], Json::array({"see", "chaal", "sideshow", "show", "pack"})) << played;
  const Json topUp = s.answer(out, "top-up")["components"]["AddCoinToGame"];
  EXPECT_TRUE(topUp.value("live", "") == "true" || topUp.value("amount", "") == "0") << topUp;
  // The round it packed in may still be under way among the bots.
  EXPECT_GE(children(s.answer(out, "rounds")), 4u) << "the rounds played were recorded";
  EXPECT_GE(children(s.answer(out, "round")), 2u) << "a round's players";
  EXPECT_EQ(s.answer(out, "lobby")["scene"], "MainLobby");
  const std::string end = s.answer(out, "end balance").value("value", "");
  EXPECT_EQ(s.answer(out, "end balance shown")["text"], end);
  server::Store store(server::Store::fileIn(data / "server"));
  auto me = store.accountById(std::stoll(s.answer(out, "id").value("value", "0")));
  ASSERT_TRUE(me);
  EXPECT_EQ(std::to_string(me->balance), end) << "the client's balance is the server's";
  EXPECT_EQ(s.answer(out, "warnings")["log"], Json::array());
}

// Two drivers on one server: the host creates a private table and reads its
// code off the screen; the guest first types a wrong code, is told so and
// gets the join panel back, then types the right one; the host starts.
TEST_F(TeenPattiWalk, TwoPlayersMeetAtAPrivateTableByItsCodeAndAWrongCodeSaysSo) {
  const auto data = tmp.path() / "server";
  ChildProcess server({ZENVORA_SERVER, "--data", data.string(), "--http-port", "0", "--ludo-port",
                       "0", "--teenpatti-port", "0", "--argon2-ops", "1", "--argon2-memory-kib",
                       "8", "--signups-per-hour", "0"},
                      tmp.path() / "ports", tmp.path() / "server.log");
  ASSERT_TRUE(server.started());
  Json ports = listeningPorts(tmp.path() / "ports");
  ASSERT_TRUE(ports.is_object()) << slurp(tmp.path() / "server.log");
  const std::string backend = "http://127.0.0.1:" + std::to_string(ports["http"].get<int>());
  const std::string room = "127.0.0.1:" + std::to_string(ports["teenpatti"].get<int>());
  auto driver = [&](const std::string& who, const Script& s) {
    const auto dir = tmp.path() / who;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script.txt") << s.text();
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{ZENVORA_DRIVER, "--data", (dir / "data").string(), "--backend",
                                 backend, "--room", room, "--script",
                                 (dir / "script.txt").string()},
        dir / "out.txt", dir / "err.txt");
  };

  Script host = signUp("Asha", "9000000001");
  host << "click Private"
       << "advance 0.2"
       << "click CreateTable"
       << "advance 0.2"
       << "click PlayNow"
       << "advance 0.2"
       << "await"
       << "click Canvas/Box/Join"
       << "advance 3";
  host.ask("code", "dump Canvas/CreateTablePanel/Box/TableCode");
  host.ask("guest", kSeated);
  host << "advance 1";
  host.ask("start", "dump Canvas/CreateTablePanel/Box/StartBtn");
  host << "click Canvas/CreateTablePanel/Box/StartBtn"
       << "advance 5";
  host.ask("started", "dump Canvas/CreateTablePanel");
  auto a = driver("host", host);
  std::string code;
  for (int i = 0; i < 600 && code.empty() && a->running(); ++i) {
    std::this_thread::sleep_for(50ms);
    code = host.answer(lines(tmp.path() / "host" / "out.txt"), "code").value("text", "");
  }
  ASSERT_FALSE(code.empty()) << slurp(tmp.path() / "host" / "out.txt")
                             << slurp(tmp.path() / "server.log");

  Script guest = signUp("Ravi", "9000000002");
  guest << "click Private"
        << "advance 0.2"
        << "click JoinTable"
        << "advance 2"
        << "type Canvas/JoinTablePanel/Box/TableCode 1" + code
        << "click Canvas/JoinTablePanel/Box/JoinBtn"
        << "advance 2";
  guest.ask("wrong", "toasts");
  guest.ask("panel again", "inspect Canvas/JoinTablePanel");
  guest.ask("typed", "dump Canvas/JoinTablePanel/Box/TableCode");
  guest << "type Canvas/JoinTablePanel/Box/TableCode " + code
        << "click Canvas/JoinTablePanel/Box/JoinBtn"
        << "await";
  guest.ask("seated", kSeated);
  guest << "advance 8";
  guest.ask("warnings", "log warn");
  auto b = driver("guest", guest);
  EXPECT_EQ(a->wait(120s), 0) << slurp(tmp.path() / "host" / "out.txt");
  EXPECT_EQ(b->wait(120s), 0) << slurp(tmp.path() / "guest" / "out.txt");
  const auto hostOut = lines(tmp.path() / "host" / "out.txt");
  const auto guestOut = lines(tmp.path() / "guest" / "out.txt");
  EXPECT_EQ(guest.answer(guestOut, "wrong")["toasts"],
            Json::array({"Room ID not found.please try again?"}));
  EXPECT_TRUE(guest.answer(guestOut, "panel again")["node"].value("activeInHierarchy", false));
  EXPECT_EQ(guest.answer(guestOut, "typed")["input"].value("text", ""), "1" + code)
      << "still typed";
  EXPECT_TRUE(guest.answer(guestOut, "seated").contains("shown"))
      << slurp(tmp.path() / "server.log");
  EXPECT_TRUE(host.answer(hostOut, "guest").contains("shown"));
  EXPECT_EQ(host.answer(hostOut, "start").value("interactable", false), true)
      << "the guest's request arrived";
  EXPECT_FALSE(host.answer(hostOut, "started").value("active", true)) << "the round began";
  EXPECT_EQ(guest.answer(guestOut, "warnings")["log"], Json::array());
}

}  // namespace teenpatti_walk
}  // namespace zv::test
