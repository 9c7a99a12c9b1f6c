// A whole six-player round through the driver's commands, as a script or a
// bot drives the table: scripted room messages in, the table's messages out,
// every seat inspected; and autoplay playing the local seat.
#include "table_fixture.h"
#include "tools/registration.h"

namespace zv::teenpatti::test {
namespace {

class DriverRoundTest : public TableFixture {
 protected:
  // Runs a driver line and returns its JSON answer.
  nlohmann::ordered_json run(const std::string& line) {
    if (!runner) {
      runner = std::make_unique<CommandRunner>(*host);
      addSubsystemCommands(*runner, *host);
    }
    const std::string out = runner->run(line, ++lines);
    return out.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json::parse(out);
  }
  void say(const std::string& json) {
    run("room recv teenpatti " + json);
    run("advance 0.05");
  }
  nlohmann::ordered_json sentByDriver() { return run("room sent")["sent"]; }
  // A field of a seat's component as inspect shows it.
  nlohmann::ordered_json seatField(const std::string& seatPath, const std::string& type,
                                   const std::string& field) {
    return run("inspect " + seatPath)["components"][type][field];
  }
  std::unique_ptr<CommandRunner> runner;
  int lines = 0;
};

TEST_F(DriverRoundTest, ARoundPlaysFromRoomInfoThroughSideShowShowAndWinnerToTheNextRound) {
  say(roomInfo(sixPlayers(), 1280));
  const std::pair<const char*, const char*> seats[] = {{"Canvas/Players/Opponent_1", "13"},
                                                       {"Canvas/Players/Opponent_2", "14"},
                                                       {"Canvas/Players/Opponent_3", "15"},
                                                       {"Canvas/Players/Opponent_4", "11"},
                                                       {"Canvas/Players/Opponent_5", "12"}};
  for (auto [path, id] : seats)
    EXPECT_EQ(seatField(path, "OpponentPlayerTeenpatti", "player_id"), id) << path;
  for (const Player& p : sixPlayers()) say(boot(p.id, p.coins));
  say(R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"Dealing","CARD_DATA":[{"PLAYER_ID":"7","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["12","25","38"]},{"PLAYER_ID":"13","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["-1","-1","-1"]}]})");
  run("advance 1.5");
  EXPECT_EQ(
      seatField("Canvas/Players/CurrentPlayerDetails", "CurrentPlayerTeenpatti", "CardValues"),
      (nlohmann::ordered_json{"12", "25", "38"}));
  EXPECT_EQ(seatField("Canvas/Players/CurrentPlayerDetails", "CurrentPlayerTeenpatti", "coin"),
            4990);
  sentByDriver();

  // A blind turn after a blind player: 10 and 20; the local player bets 20.
  say(betting("7", 10, 4990, "15", 1, 6));
  run("click Canvas/Bottom/Panel/MaxBtn");
  EXPECT_EQ(
      sentByDriver(),
      nlohmann::ordered_json::parse(
          R"([{"TAG":"BET_ACCEPTANCE","ACCEPTANCE":"True","PLAYER_ID":"7","BET_AMOUNT":"20","SIDE_SHOW_REQUEST":"False"}])"));
  say(responded("7", 20, 30, 4970, 80));
  EXPECT_FALSE(shown("Canvas/Bottom/Panel"));

  // The local player sees, then asks the seen previous player for a side show.
  run("click Canvas/Players/CurrentPlayerDetails/SeeBtn");
  say(R"({"TAG":"CARD_SEEN","PLAYER_ID":"7","ROOM_MESSAGE":"asha saw"})");
  say(betting("7", 20, 4970, "15", 2, 6));
  EXPECT_EQ(text("Canvas/Bottom/Panel/ShowBtn/Text"), "Side Show");
  run("click Canvas/Bottom/Panel/ShowBtn");
  auto out = sentByDriver();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0]["TAG"], "CARD_SHOW_REQUEST");
  EXPECT_EQ(
      out[1],
      nlohmann::ordered_json::parse(
          R"({"TAG":"BET_ACCEPTANCE","ACCEPTANCE":"True","PLAYER_ID":"7","BET_AMOUNT":"20","SIDE_SHOW_REQUEST":"True"})"));
  say(R"({"TAG":"SIDE_SHOW_TRANSFER","SIDE_SHOW_FROM_ID":"7","SIDE_SHOW_TO_ID":"15","ROOM_MESSAGE":"asks"})");
  say(R"({"TAG":"CARDS_INFO_NEW","PLAYER_ID":"15","CARD_PLAYER_ARRAY":["0","1","2"]})");
  say(R"({"TAG":"SIDE_SHOW_CARD_SHOW","SIDE_SHOW_FROM_ID":"7","SIDE_SHOW_TO_ID":"15","ROOM_MESSAGE":"cards"})");
  EXPECT_EQ(opponent(3).cardSlot(2)->img().picture, "Images_Teenpatti/cards/2");
  say(R"({"TAG":"PLAYER_STATUS_CHANGE","PLAYER_ID":"15","PLAYER_STATUS":"4","ROOM_MESSAGE":"zoya packed"})");
  EXPECT_FALSE(opponent(3).cardSlot(0)->activeSelf());

  // Two players are left: a show, and the local player wins the pot.
  say(betting("7", 20, 4950, "13", 2, 2));
  EXPECT_EQ(text("Canvas/Bottom/Panel/ShowBtn/Text"), "Show");
  run("click Canvas/Bottom/Panel/ShowBtn");
  EXPECT_EQ(sentByDriver()[0]["SIDE_SHOW_REQUEST"], "True");
  say(R"({"TAG":"PLAYER_ASKED_FOR_SHOW","ROOM_MESSAGE":"asha asked for a show"})");
  say(R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"7","TOTAL_BET_AMOUNT":"240","TYPE":"SHOW","ROOM_MESSAGE":"asha won"})");
  EXPECT_EQ(seatField("Canvas/Players/CurrentPlayerDetails", "CurrentPlayerTeenpatti", "coin"),
            4950 + 240)
      << "the server's last figure (the turn's 4950) and the pot";
  EXPECT_TRUE(local().Rays->activeSelf());
  EXPECT_EQ(text("Canvas/Pot/PotDisplay/PotText"), "");
  EXPECT_EQ(run("sounds")["sounds"].dump().find("clapping") != std::string::npos, true);

  say(R"({"TAG":"START_NEW_GAME","ROOM_MESSAGE":"Next round"})");
  for (auto [path, id] : seats) {
    EXPECT_EQ(seatField(path, "OpponentPlayerTeenpatti", "Betcoin"), 0) << path;
    EXPECT_FALSE(scene().find(std::string(path) + "/card_0")->activeSelf()) << path;
  }
  EXPECT_EQ(seatField("Canvas/Players/CurrentPlayerDetails", "CurrentPlayerTeenpatti", "Betcoin"),
            0);
}

// The test plays the server for four turns, each with a stake of 10 after a blind player. It has
// to answer both kinds of message the autoplay sends, or the next turn would start from the wrong
// state.
TEST_F(DriverRoundTest, AutoplaySeesAfterTwoBlindTurnsAndBetsTheSmallerAmount) {
  TeenPattiAutoplay::on = true;
  dealSixPlayers();
  sent();
  std::vector<nlohmann::json> bets;
  int coins = 4990;
  for (int turn = 0; turn < 4; ++turn) {
    recv(betting("7", 10, coins, "15", 1, 6));
    host->advance(1.0);
    for (auto& s : sent()) {
      auto j = nlohmann::json::parse(s);
      // The request to see must be answered within the turn, since the autoplay's bet that follows
      // depends on the player being seen.
      if (j["TAG"] == "CARD_SHOW_REQUEST")
        recv(R"({"TAG":"CARD_SEEN","PLAYER_ID":"7","ROOM_MESSAGE":"seen"})");
      else
        bets.push_back(j);
    }
    // The bet may come in either window, after 1 second or after 4.5 in all, so both are
    // collected.
    host->advance(3.5);
    for (auto& s : sent()) bets.push_back(nlohmann::json::parse(s));
    // Asserted, not expected: with no bet at all, the back() below would read an empty vector.
    ASSERT_EQ(bets.size(), std::size_t(turn + 1)) << "one choice a turn";
    const int bet = std::stoi(bets.back()["BET_AMOUNT"].get<std::string>());
    // With bets of 10, 10, 20 and 20 the coins would run 4980, 4970, 4950 and 4930.
    coins -= bet;
    recv(responded("7", bet, 10 + bet, coins, 100));
  }
  // Blind, blind, then seen: the smaller amount doubles after a blind player.
  EXPECT_EQ(bets[0]["BET_AMOUNT"], "10");
  EXPECT_EQ(bets[1]["BET_AMOUNT"], "10");
  EXPECT_EQ(bets[2]["BET_AMOUNT"], "20");
  EXPECT_EQ(bottom().MyStatus, 2);
  // Both loops store whatever else was sent, so a stray message would be caught here.
  for (auto& b : bets) EXPECT_EQ(b["TAG"], "BET_ACCEPTANCE");
}

// The walk's plan: a show asked for only once two players are left and
// counted once the server announces it, one planned move a round (the rest of
// that round is plain chaal), and the next move, a pack, at the first turn of
// the next round.
TEST_F(DriverRoundTest, APlanMakesOneMoveARoundAndCarriesOneNotYetPossibleToALaterTurn) {
  run("autoplay plan show pack");
  EXPECT_EQ(run("autoplay plan sideways")["error"], "no such move: sideways");
  TeenPattiAutoplay::on = true;
  dealSixPlayers();
  sent();
  int coins = 4990;
  // One turn: the choice it sent, answered as the server would (its cards
  // shown first when it asks to see them).
  auto turn = [&](int active) {
    recv(betting("7", 10, coins, "15", 1, active));
    host->advance(1.0);
    auto out = sent();
    if (out.size() == 1 && nlohmann::json::parse(out[0])["TAG"] == "CARD_SHOW_REQUEST") {
      recv(R"({"TAG":"CARD_SEEN","PLAYER_ID":"7","ROOM_MESSAGE":"seen"})");
      host->advance(3.5);
      out = sent();
    }
    if (out.size() != 1) {
      ADD_FAILURE() << out.size() << " messages in one turn";
      return nlohmann::json();
    }
    auto j = nlohmann::json::parse(out[0]);
    const int bet = std::stoi(j["BET_AMOUNT"].get<std::string>());
    if (j["ACCEPTANCE"] == "True") {
      coins -= bet;
      recv(responded("7", bet, 10 + bet, coins, 100));
    }
    return j;
  };
  const auto first = turn(6);
  EXPECT_EQ(first["SIDE_SHOW_REQUEST"], "False") << "six players: no show yet, a chaal";
  EXPECT_EQ(first["ACCEPTANCE"], "True");
  const auto show = turn(2);
  EXPECT_EQ(show["SIDE_SHOW_REQUEST"], "True") << "two left: the show";
  EXPECT_EQ(run("autoplay wait 0")["left"], nlohmann::ordered_json::array({"show", "pack"}))
      << "made only once the server says so";
  recv(R"({"TAG":"PLAYER_ASKED_FOR_SHOW","ROOM_MESSAGE":"asha asked for a show"})");
  const auto after = turn(2);
  EXPECT_EQ(after["SIDE_SHOW_REQUEST"], "False") << "one planned move a round";
  EXPECT_EQ(after["ACCEPTANCE"], "True");
  EXPECT_EQ(run("autoplay wait 0")["left"], nlohmann::ordered_json::array({"pack"}));

  for (const Player& p : sixPlayers()) recv(boot(p.id, p.coins));
  const auto pack = turn(6);
  EXPECT_EQ(pack["ACCEPTANCE"], "False") << "the next round begins with the pack";
  recv(
      R"({"TAG":"PLAYER_STATUS_CHANGE","PLAYER_ID":"7","PLAYER_STATUS":"4","ROOM_MESSAGE":"asha packed."})");
  const auto waited = run("autoplay wait 5");
  EXPECT_EQ(waited["done"], nlohmann::ordered_json::array({"show", "pack"}));
  EXPECT_EQ(waited["left"], nlohmann::ordered_json::array());
  TeenPattiAutoplay::plan.clear();
  TeenPattiAutoplay::done.clear();
}

}  // namespace
}  // namespace zv::teenpatti::test
