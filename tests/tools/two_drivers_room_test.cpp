// Two players on one real room server: zenvora-server with the relay logic
// in a process of its own, and two driver processes that each sign up through
// its account backend, pick the same public Ludo table in the lobby and open
// the match. Both must end up in one room, each hearing the other's join
// hello ("GAME_REQUEST") once, and its own once. The first one's hello went
// out while it sat alone: the relay hands it to the second on its subscribe.
// Once in the clear, once over TLS (HTTPS and WSS with a certificate made
// for the test, trusted by the drivers through --ca-file).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "server_ports.h"
#include "support/temp_dir.h"
#include "support/test_cert.h"

namespace zv::test {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// One player's script: sign up, the Ludo lobby's two-player public table at
// a fee of 100, then the match for a few seconds of wall time. The second
// player picks the table `later` seconds after the first, so it finds the
// table the first one created rather than both creating one at once.
std::vector<std::string> playerScript(const std::string& name, const std::string& mobile,
                                      int later) {
  return {"start", "advance 0.1", "click CreateAccount", "advance 0.1", "click ChooseAvatar",
          "click Avtar3", "click AvatarOK", "type playerName " + name, "type mobileNo " + mobile,
          "type playerPassword secret-1", "type playerConfPassword secret-1", "click SignUp",
          "await", "prefs get ConnectionId", "click Ludo", "await",
          "advance " + std::to_string(later), "click TwoPlayers", "click Canvas/StakePanel/Box/100",
          "click Canvas/StakePanel/Box/Play", "await", "scene",
          // Both players are in by now; the hellos and their relays take
          // milliseconds on loopback.
          "advance " + std::to_string(8 - later), "log debug"};
}

struct Player {
  std::string id;                       // the account id the driver signed up as
  std::vector<std::string> subscribed;  // room ids of its successful subscribes
  std::vector<std::string> hellosFrom;  // senders of the GAME_REQUESTs it received
  std::string scene;
};

Player readPlayer(const std::string& out) {
  Player p;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    auto j = Json::parse(line, nullptr, false);
    if (!j.is_object()) continue;
    if (j.contains("value") && p.id.empty()) p.id = j["value"].get<std::string>();
    if (j.contains("scene")) p.scene = j["scene"].get<std::string>();
    if (!j.contains("log")) continue;
    for (const auto& e : j["log"]) {
      const std::string m = e.value("message", "");
      if (m.rfind("subscribeRoom 0 room ", 0) == 0) p.subscribed.push_back(m.substr(21));
      const auto colon = m.find(": ");
      if (m.rfind("chat from ", 0) == 0 && colon != std::string::npos) {
        auto chat = Json::parse(m.substr(colon + 2), nullptr, false);
        if (chat.is_object() && chat.value("TAG", "") == "GAME_REQUEST")
          p.hellosFrom.push_back(m.substr(10, colon - 10));
      }
    }
  }
  return p;
}

class TwoDrivers : public ::testing::TestWithParam<bool> {};

TEST_P(TwoDrivers, MeetInOneRoomOfTheRelayServerAndHearEachOthersHello) {
  const bool tls = GetParam();
  TempDir tmp;
  TestCert cert("IP:127.0.0.1");
  std::vector<std::string> serverArgs = {ZENVORA_SERVER, "--data", (tmp.path() / "server").string(),
                                         "--bind", "127.0.0.1"};
  for (const char* port : {"--http-port", "--ludo-port", "--teenpatti-port"})
    serverArgs.insert(serverArgs.end(), {port, "0"});
  serverArgs.insert(serverArgs.end(), {"--room-logic", "relay"});
  if (tls)
    serverArgs.insert(serverArgs.end(),
                      {"--tls-cert", cert.cert.string(), "--tls-key", cert.key.string()});
  ChildProcess server(serverArgs, tmp.path() / "ports", tmp.path() / "server.log");
  ASSERT_TRUE(server.started());
  Json ports = listeningPorts(tmp.path() / "ports");
  ASSERT_TRUE(ports.is_object()) << slurp(tmp.path() / "server.log");
  const std::string backend = std::string(tls ? "https" : "http") +
                              "://127.0.0.1:" + std::to_string(ports["http"].get<int>());
  const std::string room =
      std::string(tls ? "wss://" : "") + "127.0.0.1:" + std::to_string(ports["ludo"].get<int>());

  const std::vector<std::pair<std::string, std::string>> who = {{"Asha", "9000000001"},
                                                                {"Ravi", "9000000002"}};
  std::vector<std::unique_ptr<ChildProcess>> drivers;
  for (std::size_t i = 0; i < who.size(); ++i) {
    const auto dir = tmp.path() / ("player" + std::to_string(i));
    std::filesystem::create_directories(dir);
    std::string script;
    for (auto& l : playerScript(who[i].first, who[i].second, 2 * static_cast<int>(i)))
      script += l + "\n";
    std::ofstream(dir / "script.txt") << script;
    std::vector<std::string> args{ZENVORA_DRIVER,
                                  "--seed",
                                  std::to_string(i + 1),
                                  "--data",
                                  (dir / "data").string(),
                                  "--backend",
                                  backend,
                                  "--room",
                                  room,
                                  "--script",
                                  (dir / "script.txt").string()};
    if (tls) args.insert(args.end(), {"--ca-file", cert.cert.string()});
    drivers.push_back(std::make_unique<ChildProcess>(args, dir / "out.txt", dir / "err.txt"));
    ASSERT_TRUE(drivers.back()->started());
  }
  std::vector<Player> players;
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    const auto dir = tmp.path() / ("player" + std::to_string(i));
    EXPECT_EQ(drivers[i]->wait(120s), 0) << slurp(dir / "out.txt") << slurp(dir / "err.txt");
    players.push_back(readPlayer(slurp(dir / "out.txt")));
  }
  const std::string log = slurp(tmp.path() / "server.log");
  ASSERT_EQ(players.size(), 2u);
  for (auto& p : players) {
    SCOPED_TRACE(p.id);
    EXPECT_FALSE(p.id.empty());
    EXPECT_EQ(p.scene, "GameScene");
    ASSERT_EQ(p.subscribed.size(), 1u) << log;
  }
  EXPECT_NE(players[0].id, players[1].id);
  EXPECT_EQ(players[0].subscribed, players[1].subscribed) << "one room for both\n" << log;
  auto heard = [](const Player& p, const std::string& from) {
    return std::count(p.hellosFrom.begin(), p.hellosFrom.end(), from);
  };
  EXPECT_EQ(heard(players[0], players[1].id), 1) << Json(players[0].hellosFrom).dump();
  EXPECT_EQ(heard(players[1], players[0].id), 1) << Json(players[1].hellosFrom).dump();
  for (auto& p : players) EXPECT_EQ(heard(p, p.id), 1) << Json(p.hellosFrom).dump();
  if (tls) {
    EXPECT_NE(log.find("WSS"), std::string::npos) << log;
  }
}

INSTANTIATE_TEST_SUITE_P(Transports, TwoDrivers, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

}  // namespace
}  // namespace zv::test
