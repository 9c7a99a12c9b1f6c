// Seats: status redraw, card backs and faces, the deal, the turn timer and
// its clock sound, the boot, reveals, side-show cards, badges and chips.
#include "table_fixture.h"

namespace zv::teenpatti::test {
namespace {

// Puts seats through scripted room messages and checks what they draw, play and hold. Most tests
// seat players with a room record or a full deal, send one message at a time, and then read the
// seat's nodes and fields. The local player is "7", and an opponent's seat number is its chair's
// distance upward from the local chair. Sounds and opened scenes are emptied by reading them, so a
// test drains them just before the step it measures. Timers, tweens and flying cards move only
// when the test advances the host's time.
class SeatTest : public TableFixture {
 protected:
  void status(const std::string& id, int code) {
    recv(R"({"TAG":"PLAYER_STATUS_CHANGE","PLAYER_ID":")" + id + R"(","PLAYER_STATUS":")" +
         std::to_string(code) + R"(","ROOM_MESSAGE":"status"})");
  }
  // Counts slots that are active together with all their parents, so a hidden parent makes its
  // cards count as not shown.
  int shownCards(BasePlayerTeenpatti& s) {
    int n = 0;
    for (int i = 0; i < 3; ++i) n += s.cardSlot(i)->activeInHierarchy();
    return n;
  }
  std::string picture(BasePlayerTeenpatti& s, int i) { return s.cardSlot(i)->img().picture; }
  // Reading the journal empties it, so each call counts only the sounds since the last read, and
  // sounds of other clips are lost with them. The clip is matched as part of the entry.
  int sounds(const std::string& clip) {
    int n = 0;
    for (auto& e : host->journal().take("sound")) n += e.find(clip) != std::string::npos;
    return n;
  }
  // kabir ("13", chair 3) sits in seat 1.
  OpponentPlayerTeenpatti& kabir() { return opponent(1); }
};

TEST_F(SeatTest, EachStatusCodeRedrawsTheSeatItsOwnWay) {
  struct Case {
    int code;
    const char* message;  // local seat
    const char* badge;    // "" when unchanged
    int cards;            // opponent card slots shown afterwards
    bool grey;
  } cases[] = {
      {1, "", "", 3, false},
      {2, "", "", 3, false},
      {3, "Your do not have sufficient coin", "Images_Teenpatti/status/pack", 3, true},
      {4, "You Are Currently Packed", "Images_Teenpatti/status/pack", 0, true},
      {6, "", "Images_Teenpatti/status/wait", 0, true},
      {7, "Your Time Out", "Images_Teenpatti/status/pack", 0, true},
      {8, "Your are watching the  game", "", 0, true},
  };
  dealSixPlayers();
  // Gives this seat real card codes, so that the backs expected later are the seat's choice and
  // not a lack of faces.
  recv(R"({"TAG":"CARDS_INFO_NEW","PLAYER_ID":"13","CARD_PLAYER_ARRAY":["3","16","29"]})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Both seats return to status 1 before each case, so that greying, hidden cards or a Join
    // button from the previous code cannot carry over.
    status("13", 1);
    status("7", 1);
    // A marker picture that no status sets: where a case lists no badge, finding it unchanged
    // proves that the code left the badge alone.
    kabir().StatusImage->img().picture = "before";
    local().StatusImage->img().picture = "before";
    status("13", c.code);
    status("7", c.code);
    EXPECT_EQ(shownCards(kabir()), c.cards);
    // Red alone stands for the tint: 0.5 when the avatar is greyed, 1 when it is not.
    EXPECT_EQ(kabir().player_Image->img().color.r, c.grey ? 0.5f : 1.f);
    EXPECT_EQ(kabir().StatusImage->img().picture, *c.badge ? c.badge : "before");
    EXPECT_EQ(local().statusMsg->textValue(), c.message);
    EXPECT_EQ(local().JoinBtn->activeSelf(), c.code == 8);
  }
  // Seen: the local seat shows its faces, another seat keeps its backs.
  status("7", 2);
  status("13", 2);
  EXPECT_EQ(picture(local(), 0), "Images_Teenpatti/cards/12");
  EXPECT_EQ(picture(kabir(), 0), "Images_Teenpatti/cards/cradFold_s");
  // Left: an opponent's seat empties.
  status("13", 5);
  EXPECT_FALSE(kabir().node().activeSelf());
  EXPECT_EQ(kabir().player_id, "");
}

TEST_F(SeatTest, ALocalPlayerWhoLeftOrIsAloneGoesBackToTheLobby) {
  recv(roomInfo(sixPlayers()));
  // Forgets the scenes opened so far, so that the checks below see only what the user count and
  // the status cause.
  engine().takeOpenedScenes();
  // Two users at the table are enough to stay; the lobby opens only after status 5 for the local
  // player.
  GameDelegateTeenPatti::ShowTotalGameUser(2);
  host->frames(1);
  EXPECT_TRUE(engine().takeOpenedScenes().empty());
  status("7", 5);
  host->frames(1);
  EXPECT_EQ(engine().takeOpenedScenes(), std::vector<std::string>{"MainLobby"});
}

TEST_F(SeatTest, AHandInTheRoundShowsThreeBacksWhetherItsCodesAreKnownOrNot) {
  struct Case {
    const char* cards;
    int status;
    int shown;
  } cases[] = {
      {R"(["-1","-1","-1"])", 1, 3},  // a blind opponent, as the server deals
      {R"(["4","-1","9"])", 1, 3},
      {R"(["-1","-1","-1"])", 2, 3},  // an opponent who has seen keeps its backs
      {R"(["4","5","9"])", 1, 3},
      {"[]", 1, 0},  // no deal yet: nothing on the table
      {R"(["-1","-1","-1"])", 4, 0},
      {R"(["-1","-1","-1"])", 6, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.cards) + " status " + std::to_string(c.status));
    // The record's fields run ID, name, chair, coins, status, cards. Seating the same two players
    // afresh lets each pair of status and cards be judged from the record alone.
    recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1, 5000, c.status, c.cards}}));
    EXPECT_EQ(shownCards(opponent(1)), c.shown);
    if (c.shown) {
      // Only backs are expected, even for the hand 4, 5, 9 whose codes are all known: an
      // opponent's faces are not drawn from a seating record.
      EXPECT_EQ(picture(opponent(1), 2), "Images_Teenpatti/cards/cradFold_s");
    }
  }
}

TEST_F(SeatTest, TheLocalPlayerSeesOverItsBacksWhileBlindAndItsFacesComeWithTheHand) {
  recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1}}));
  EXPECT_FALSE(local().SeeBtn->activeSelf()) << "nothing dealt: nothing to see";
  // The server deals "-1" to everyone, the local player included.
  recv(R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"d","CARD_DATA":[
           {"PLAYER_ID":"7","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["-1","-1","-1"]},
           {"PLAYER_ID":"13","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["-1","-1","-1"]}]})");
  // Gives the flying cards time to land; the slots and the See button are checked after that.
  host->advance(1.0);
  EXPECT_EQ(shownCards(local()), 3);
  EXPECT_EQ(shownCards(kabir()), 3);
  EXPECT_TRUE(local().SeeBtn->activeSelf());
  ASSERT_FALSE(engine().click(*local().SeeBtn));
  EXPECT_EQ(sentOne(), R"({"TAG":"CARD_SHOW_REQUEST","PLAYER_ID":"7"})");
  recv(R"({"TAG":"CARD_SEEN","PLAYER_ID":"7","ROOM_MESSAGE":"seen"})");
  // Seeing takes two messages: CARD_SEEN removes the button while three cards stay up, and the
  // faces themselves come with HAND.
  EXPECT_FALSE(local().SeeBtn->activeSelf());
  EXPECT_EQ(shownCards(local()), 3);
  recv(R"({"TAG":"HAND","PLAYER_ID":"7","CARD_PLAYER_ARRAY":["12","25","38"]})");
  EXPECT_EQ(picture(local(), 2), "Images_Teenpatti/cards/38");
  // A later record that hides the hand again keeps the faces the seat knows.
  recv(roomInfo({{"7", "asha", 0, 5000, 2, R"(["-1","-1","-1"])"}, {"13", "kabir", 1}}));
  EXPECT_EQ(picture(local(), 0), "Images_Teenpatti/cards/12");
  EXPECT_FALSE(local().SeeBtn->activeSelf());
  // The next round starts with nothing dealt and no See.
  recv(R"({"TAG":"START_NEW_GAME","ROOM_MESSAGE":"next"})");
  recv(roomInfo({{"7", "asha", 0, 5000, 1, R"(["-1","-1","-1"])"}, {"13", "kabir", 1}}));
  // The new record again hides the codes with "-1", so face 12 here would mean that the seat had
  // kept the old hand past START_NEW_GAME.
  EXPECT_EQ(picture(local(), 0), "Images_Teenpatti/cards/cradFold_s") << "last round's hand gone";
  EXPECT_TRUE(local().SeeBtn->activeSelf());
}

TEST_F(SeatTest, StatusesPastSeenShowAsWordsNeverNumbers) {
  // A record whose last action is a bare status code shows the code's word.
  std::string info = roomInfo({{"7", "asha", 2}, {"22", "ira", 5, 5000, 4}});
  // The last match belongs to ira, the last record, and 16 is the length of the text replaced,
  // quotes included. Her chair 5 is three above the local chair 2, hence seat 3 below.
  info.replace(info.rfind(R"("LAST_ACTION":"")"), 16, R"("LAST_ACTION":"4")");
  recv(info);
  EXPECT_EQ(opponent(3).PlayerStatus->textValue(), "PACKED");
  dealSixPlayers();
  // Code 5 is left out because it empties an opponent's seat, which leaves no status to read.
  const std::pair<int, const char*> cases[] = {
      {3, "OUT OF CHIPS"}, {4, "PACKED"}, {6, "WAITING"}, {7, "TIMED OUT"}, {8, "WATCHING"}};
  for (auto [code, word] : cases) {
    SCOPED_TRACE(code);
    status("13", code);
    EXPECT_EQ(kabir().PlayerStatus->textValue(), word);
    EXPECT_TRUE(kabir().PlayerStatus->activeSelf());
  }
  // A code without a word gives an empty string, so the number itself never reaches the screen.
  EXPECT_EQ(BasePlayerTeenpatti::statusWord(9), std::string());
  // Back in the next round, the word goes.
  recv(R"({"TAG":"START_NEW_GAME","ROOM_MESSAGE":"next"})");
  status("13", 1);
  EXPECT_EQ(kabir().PlayerStatus->textValue(), "");
}

TEST_F(SeatTest, TheDealFliesThreeCardsToABlindSeatOnly) {
  recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1, 5000, 6}}));  // kabir waits
  // Drops any sound made while seating, so that the count below covers the deal alone.
  host->journal().take("sound");
  recv(R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"Dealing","CARD_DATA":[
           {"PLAYER_ID":"7","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["1","2","3"]},
           {"PLAYER_ID":"13","JOKER_CARD":"-1","CARD_PLAYER_ARRAY":["-1","-1","-1"]}]})");
  EXPECT_TRUE(shown("DealerCardPos"));
  EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, "Dealing");
  host->advance(1.0);
  EXPECT_EQ(sounds("Sounds/TeenPatti/card"), 3) << "one per card, local seat only";
  EXPECT_EQ(shownCards(local()), 3);
  EXPECT_EQ(shownCards(opponent(1)), 0);
  EXPECT_TRUE(local().SeeBtn->activeSelf());
  // The seat holds the dealt codes as strings while it is still blind.
  EXPECT_EQ(local().CardValues, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(SeatTest, TheClockTicksOnlyInTheLastQuarterOfTheLocalTurn) {
  dealSixPlayers();
  host->journal().take("sound");
  recv(betting("13", 10, 6000));
  // Well into the last quarter of a 20-second turn, where the local seat would already be ticking,
  // but before the turn runs out.
  host->advance(19);
  EXPECT_EQ(sounds("Sounds/TeenPatti/clock"), 0) << "an opponent's timer never starts it";
  recv(betting("7", 10, 4990));
  EXPECT_FALSE(kabir().isTimerOn);
  EXPECT_TRUE(local().isTimerOn);
  host->advance(14.5);
  EXPECT_EQ(sounds("Sounds/TeenPatti/clock"), 0);
  // A turn lasts 20 seconds, so 14.5 leaves 5.5 / 20 = 0.275. The tolerance allows for time moving
  // in whole frames.
  EXPECT_NEAR(local().timerFill, 0.275f, 0.02f);
  // The ring shows what is left of the turn, in fortieths.
  const std::string ring = local().StartTimer->img().picture;
  // 0.275 of forty steps is 11; 10 is accepted as well because a frame's difference can cross the
  // step.
  EXPECT_TRUE(ring == "Images_Teenpatti/timer/11" || ring == "Images_Teenpatti/timer/10") << ring;
  // Brings the turn to 20.1 seconds, just past its end. Ticking covers the last five seconds,
  // about one tick a second, so four to six are accepted.
  host->advance(5.6);
  const int ticks = sounds("Sounds/TeenPatti/clock");
  EXPECT_GE(ticks, 4);
  EXPECT_LE(ticks, 6);
  EXPECT_FALSE(local().isTimerOn) << "the timer runs out without sending anything";
  host->advance(3);
  EXPECT_EQ(sounds("Sounds/TeenPatti/clock"), 0);
  EXPECT_TRUE(sent().empty());
}

TEST_F(SeatTest, TheLocalSeatPaysTheBootOnlyWithCoinsEnough) {
  recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1}}));
  // The arguments are the player, the chips before the boot, and the boot. With 5 chips against a
  // boot of 10 the local seat pays nothing, while the opponent below goes to 5 - 10 = -5.
  recv(boot("7", 5, 10));
  EXPECT_EQ(local().coin, 5);
  EXPECT_EQ(local().Betcoin, 0);
  recv(boot("13", 5, 10));
  EXPECT_EQ(opponent(1).coin, -5) << "another seat always pays";
  EXPECT_EQ(opponent(1).Betcoin, 10);
}

TEST_F(SeatTest, TheWinnerRevealsCardsUnlessDirectAndPaysTheLocalWinner) {
  dealSixPlayers();
  recv(R"({"TAG":"CARDS_INFO_NEW","PLAYER_ID":"13","CARD_PLAYER_ARRAY":["3","16","29"]})");
  status("13", 1);  // back to backs
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"13","TOTAL_BET_AMOUNT":"60","TYPE":"DIRECT","ROOM_MESSAGE":"w"})");
  // The seat knows its codes by now, so the backs show that a DIRECT win reveals nothing; the SHOW
  // win below turns the same cards over.
  EXPECT_EQ(picture(kabir(), 0), "Images_Teenpatti/cards/cradFold_s");
  EXPECT_TRUE(kabir().Rays->activeSelf());
  EXPECT_TRUE(kabir().DealSymbol->activeSelf());
  host->journal().take("sound");
  const int coin = local().coin;
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"7","TOTAL_BET_AMOUNT":"60","TYPE":"SHOW","ROOM_MESSAGE":"w"})");
  EXPECT_EQ(picture(kabir(), 1), "Images_Teenpatti/cards/16");
  EXPECT_EQ(picture(opponent(2), 1), "Images_Teenpatti/cards/cradFold_s") << "-1: no face to show";
  // The message carries no TOTAL_COINS, so the seat adds the 60 bet to the chips it held.
  EXPECT_EQ(local().coin, coin + 60);
  EXPECT_EQ(sounds("Sounds/TeenPatti/clapping"), 1);
  EXPECT_FALSE(kabir().DealSymbol->activeSelf());
  // Long enough for the revealed cards to finish growing to double size.
  host->advance(0.6);
  EXPECT_FLOAT_EQ(kabir().cardSlot(0)->scale().x, 2.f);
  EXPECT_FLOAT_EQ(local().cardSlot(0)->scale().x, 1.f) << "the local cards keep their size";
  host->advance(5);
  EXPECT_FALSE(local().Rays->activeSelf());
  recv(R"({"TAG":"START_NEW_GAME","ROOM_MESSAGE":"next"})");
  EXPECT_EQ(shownCards(kabir()), 0);
  EXPECT_FLOAT_EQ(kabir().cardSlot(0)->scale().x, 1.f) << "ready for the next deal";
  EXPECT_EQ(kabir().Betcoin, 0);
}

TEST_F(SeatTest, SideShowCardsShowOnlyToItsTwoPlayers) {
  dealSixPlayers();
  recv(R"({"TAG":"CARDS_INFO_NEW","PLAYER_ID":"13","CARD_PLAYER_ARRAY":["3","16","29"]})");
  status("13", 1);
  recv(
      R"({"TAG":"SIDE_SHOW_CARD_SHOW","SIDE_SHOW_FROM_ID":"13","SIDE_SHOW_TO_ID":"14","ROOM_MESSAGE":"s"})");
  EXPECT_EQ(picture(kabir(), 0), "Images_Teenpatti/cards/cradFold_s");
  recv(
      R"({"TAG":"SIDE_SHOW_CARD_SHOW","SIDE_SHOW_FROM_ID":"7","SIDE_SHOW_TO_ID":"13","ROOM_MESSAGE":"s"})");
  EXPECT_EQ(picture(kabir(), 0), "Images_Teenpatti/cards/3");
  EXPECT_EQ(picture(local(), 0), "Images_Teenpatti/cards/12");
  // Status 2 means seen: taking part in a side show turns the local player's own cards up too.
  EXPECT_EQ(local().Status, 2);
  // Just past the ten seconds that the opponent's side-show cards stay face up.
  host->advance(10.1);
  EXPECT_EQ(picture(kabir(), 0), "Images_Teenpatti/cards/cradFold_s");
}

TEST_F(SeatTest, TheBadgeFollowsTheLastAction) {
  recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1}}));
  Node& badge = *opponent(1).StatusImage;
  // SHOW and SIDE SHOW share the chaal badge, and an unknown action such as DANCE falls back to
  // the waiting one. Only an empty action, tested after the loop, hides the badge.
  const std::pair<const char*, const char*> cases[] = {
      {"BLIND", "blind"}, {"SEEN", "seen"},       {"CHAAL", "chaal"},
      {"SHOW", "chaal"},  {"SIDE SHOW", "chaal"}, {"PACK", "pack"},
      {"BOOT", "boot"},   {"WAITING", "wait"},    {"DANCE", "wait"}};
  for (auto [value, pic] : cases) {
    recv(R"({"TAG":"LAST_ACTION","PLAYER_ID":"13","VALUE":")" + std::string(value) + R"("})");
    EXPECT_TRUE(badge.activeSelf()) << value;
    EXPECT_EQ(badge.img().picture, std::string("Images_Teenpatti/status/") + pic) << value;
  }
  recv(R"({"TAG":"LAST_ACTION","PLAYER_ID":"13","VALUE":""})");
  EXPECT_FALSE(badge.activeSelf());
}

TEST_F(SeatTest, TheJokerShowsItsFaceAmongTheFacesButNotInTheHand) {
  recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1}}));
  recv(R"({"TAG":"CARDS_INFO","ROOM_MESSAGE":"d","CARD_DATA":[
           {"PLAYER_ID":"7","JOKER_CARD":"25","CARD_PLAYER_ARRAY":["12","25","38"]}]})");
  host->advance(1.0);
  recv(R"({"TAG":"CARD_SEEN","PLAYER_ID":"7","ROOM_MESSAGE":"seen"})");
  EXPECT_EQ(picture(local(), 0), "Images_Teenpatti/cards/12");
  // JOKER_CARD is 25 and so is the second card, so that slot draws the joker's own picture, "-5",
  // in place of face 25.
  EXPECT_EQ(picture(local(), 1), "Images_Teenpatti/cards/-5");
  recv(R"({"TAG":"HAND","PLAYER_ID":"7","CARD_PLAYER_ARRAY":["12","25","-1"]})");
  EXPECT_EQ(picture(local(), 1), "Images_Teenpatti/cards/25");
}

TEST_F(SeatTest, ConnectionTipAndChipsAreDrawnOnTheNamedSeat) {
  recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1}}));
  room().paused("13");
  host->frames(1);
  EXPECT_EQ(opponent(1).networkImage->img().picture, "Images_Teenpatti/weakSignal");
  room().resumed("13");
  host->frames(1);
  EXPECT_EQ(opponent(1).networkImage->img().picture, "Images_Teenpatti/strongSignal");
  host->journal().take("sound");
  // The tip's chip is a temporary child of the seat, so the child count shows it being added and
  // then removed when it lands.
  const std::size_t before = opponent(1).node().childCount();
  recv(R"({"TAG":"TIP","PLAYER_ID":"13"})");
  EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, "kabir thank you for the tip.");
  EXPECT_EQ(opponent(1).node().childCount(), before + 1) << "the tip chip";
  EXPECT_EQ(sounds("Sounds/TeenPatti/coins"), 1);
  host->advance(0.3);
  EXPECT_EQ(opponent(1).node().childCount(), before) << "it lands and goes";
  // The third argument is the seat's total bet, which the chip shows as 30; the second is the
  // amount of this bet alone.
  recv(responded("13", 20, 30, 4970, 90));
  EXPECT_EQ(opponent(1).Betcoin, 30);
  EXPECT_EQ(opponent(1).node().find("BetChip/BetText")->textValue(), "30");
}

TEST_F(SeatTest, EverySeatShowsTheChipsTheServerHoldsForIt) {
  recv(roomInfo({{"7", "asha", 0, 5000}, {"13", "kabir", 1, 3210}}));
  EXPECT_EQ(kabir().coinsText(), "3210") << "from the seating record, before any bet";
  EXPECT_EQ(kabir().coin, 3210);
  // The boot's "TOTAL_COINS" is the chips before it: the seat shows what is left.
  recv(boot("7", 5000));
  recv(boot("13", 3210));
  EXPECT_EQ(local().coinsText(), "4990");
  EXPECT_EQ(kabir().coinsText(), "3200");
  // After a bet, the server's figure; a tip then starts from it.
  recv(responded("7", 10, 20, 4980, 40));
  EXPECT_EQ(local().coin, 4980);
  local().TipAction();
  // A tip costs 10 and is taken off at once, 4980 - 10 = 4970, before any answer arrives. The
  // server's TOTAL_COINS then replaces the guess.
  EXPECT_EQ(local().coinsText(), "4970");
  recv(R"({"TAG":"TIP","PLAYER_ID":"7","TOTAL_COINS":"4980"})");
  EXPECT_EQ(local().coinsText(), "4980") << "a refused tip comes back with the real chips";
  // A winner's seat shows the new chips: the server's when sent, else its share added.
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"13","TOTAL_BET_AMOUNT":"40","TYPE":"DIRECT","ROOM_MESSAGE":"w"})");
  // No TOTAL_COINS is sent here, so the 40 bet is added to the 3200 left after the boot.
  EXPECT_EQ(kabir().coinsText(), "3240");
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"7","TOTAL_BET_AMOUNT":"40","TOTAL_COINS":"5020","TYPE":"DIRECT","ROOM_MESSAGE":"w"})");
  EXPECT_EQ(local().coinsText(), "5020");
  EXPECT_EQ(local().coin, 5020);
}

TEST_F(SeatTest, TheTurnTimerAndTheClockEndWithTheRound) {
  dealSixPlayers();
  recv(betting("7", 10, 4990));
  host->advance(16);
  // Sixteen seconds lies past the three-quarter mark of a 20-second turn. The assertion is fatal
  // because the silence checked below would prove nothing if the clock had never started.
  ASSERT_TRUE(local().SoundPlay);
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"13","TOTAL_BET_AMOUNT":"60","TYPE":"DIRECT","ROOM_MESSAGE":"w"})");
  host->journal().take("sound");
  host->advance(3);
  EXPECT_FALSE(local().isTimerOn);
  EXPECT_FALSE(local().SoundPlay);
  EXPECT_EQ(sounds("Sounds/TeenPatti/clock"), 0);
  // An opponent's turn ends with the round too.
  recv(R"({"TAG":"START_NEW_GAME","ROOM_MESSAGE":"next"})");
  recv(betting("13", 10, 4990));
  recv(
      R"({"TAG":"WINNER_PLAYER","PLAYER_ID":"14","TOTAL_BET_AMOUNT":"60","TYPE":"DIRECT","ROOM_MESSAGE":"w"})");
  // The winner is "14", so it is the end of the round that stops the timer of "13", and not a win
  // by that seat.
  EXPECT_FALSE(kabir().isTimerOn);
  EXPECT_FALSE(kabir().StartTimer->activeSelf());
}

TEST_F(SeatTest, TheTipLineNamesTheTipperWhoeverItIs) {
  recv(roomInfo({{"7", "asha", 0}, {"13", "kabir", 1}}));
  recv(R"({"TAG":"TIP","PLAYER_ID":"7"})");
  // The local player's stored name "asha" appears with a capital letter, while other names appear
  // as they were given.
  EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, "Asha thank you for the tip.");
  // No seat has the ID 99, so the name comes from the message's DISPLAY_NAME, and from the words
  // "A player" when that is absent too.
  recv(R"({"TAG":"TIP","PLAYER_ID":"99","DISPLAY_NAME":"neel"})");
  EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, "neel thank you for the tip.");
  recv(R"({"TAG":"TIP","PLAYER_ID":"99"})");
  EXPECT_EQ(GameControllerTeenPatti::TeenPatti_message, "A player thank you for the tip.");
}

TEST_F(SeatTest, AvatarsAreChosenByTheStoredPictureNumber) {
  // The number is taken from plain digits or from the "AVTAR-" form. Text that holds no number,
  // empty or not, gives the default picture and is never used as a path.
  const std::pair<const char*, const char*> cases[] = {{"4", "Avtar/4"},
                                                       {"AVTAR-7", "Avtar/7"},
                                                       {"", "images/user-default"},
                                                       {"../x", "images/user-default"}};
  int id = 30;
  for (auto [stored, picture] : cases) {
    SCOPED_TRACE(stored);
    // A new player each time: a seated player is not filled again.
    std::string info = roomInfo({{"7", "asha", 0}, {std::to_string(++id), "kabir", 1}});
    // The last match is the opponent's record, and 17 is the length of the text replaced. If the
    // fixture's picture number for it were no longer 4, rfind would find nothing and replace would
    // throw.
    info.replace(info.rfind(R"("PROFILE_PIC":"4")"), 17,
                 std::string(R"("PROFILE_PIC":")") + stored + "\"");
    recv(info);
    EXPECT_EQ(kabir().player_Image->img().picture, picture);
  }
  EXPECT_EQ(local().player_Image->img().picture, "Avtar/3") << "the stored \"Picture\"";
}

}  // namespace
}  // namespace zv::teenpatti::test
