/*
 * Sends forms straight to the backend's two entry points, without HTTP, and checks the JSON
 * replies and what the store holds afterwards. The usual path is to sign up, log in for a token,
 * and send that token with later requests. A new login replaces the account's token, so the order
 * of logins matters and a token has to be taken from the latest one. Settings, payouts, purchases
 * and played rounds are written directly to the store, in place of the operator and the games. The
 * round history tests add a fixture with three signed-in players.
 */
#include "server/accounts/backend.h"

#include <gtest/gtest.h>

#include "backend_fixture.h"

namespace zv::server {
namespace {

// The keys of a reply row in order; every value must be text.
std::vector<std::string> keysOf(const Json& row) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : row.items()) {
    // A non-fatal check, because gtest's fatal assertions need a function that returns void. The
    // key is still collected, so the caller's comparison also runs.
    EXPECT_TRUE(v.is_string()) << k << " in " << row.dump();
    keys.push_back(k);
  }
  return keys;
}

using Keys = std::vector<std::string>;

TEST_F(BackendTest, SignupAndLoginEachReturnTheProfileAsTextAndATokenThatOpensTheBalance) {
  auto s = signup("9876543210");
  ASSERT_EQ(s["status"], "OK") << s.dump();
  // Fatal, because the checks below index the first row.
  ASSERT_EQ(s["data"].size(), 1u);
  EXPECT_EQ(keysOf(s["data"][0]),
            (Keys{"id", "name", "mobile", "balance", "parent_id", "picture", "token", "username"}));
  EXPECT_EQ(field(s, "balance"), "5000");
  EXPECT_EQ(field(s, "parent_id"), "0");
  EXPECT_EQ(field(s, "picture"), "4");
  EXPECT_EQ(field(s, "username"), "9876543210");
  // Signing up signs the new account in: its token opens the balance at once.
  auto first = getCoin(field(s, "username"), field(s, "token"));
  EXPECT_EQ(first["status"], "OK") << first.dump();
  EXPECT_EQ(field(first, "token"), field(s, "token"));

  auto l = login("9876543210");
  ASSERT_EQ(l["status"], "OK") << l.dump();
  ASSERT_EQ(l["data"].size(), 1u);
  EXPECT_EQ(keysOf(l["data"][0]),
            (Keys{"id", "name", "mobile", "balance", "parent_id", "picture", "token", "username"}));
  EXPECT_EQ(field(l, "id"), field(s, "id"));
  EXPECT_EQ(field(l, "name"), "Player 9876543210");
  EXPECT_EQ(field(l, "username"), "9876543210");

  auto c = getCoin(field(l, "username"), field(l, "token"));
  EXPECT_EQ(c["status"], "OK");
  ASSERT_EQ(c["data"].size(), 1u);
  EXPECT_EQ(keysOf(c["data"][0]),
            (Keys{"balance", "token", "game_running", "stop_reason", "app_version"}));
  EXPECT_EQ(field(c, "balance"), "5000");
  EXPECT_EQ(field(c, "token"), field(l, "token"));
  // The test stores no settings, so these are the defaults: running, no reason to stop, version
  // 1.0.
  EXPECT_EQ(field(c, "game_running"), "1");
  EXPECT_EQ(field(c, "stop_reason"), "");
  EXPECT_EQ(field(c, "app_version"), "1.0");
}

TEST_F(BackendTest, NewAccountsGetTheStartingBalanceAndTheReferralCoinsForAFriendsCode) {
  // Written before the first sign-up, because the starting balance is given when the account is
  // created.
  store_.setSetting(kStartingBalance, "250");
  auto first = signup("5550001");
  EXPECT_EQ(field(first, "balance"), "250");
  // USER_INFO is answered by ludo(), the second entry point. The sign-up row carries no referral
  // code, so it has to be fetched here.
  auto info = backend_.ludo(form({{"TAG", "USER_INFO"},
                                  {"id", field(first, "id")},
                                  {"token", field(login("5550001"), "token")}}));
  const std::string code = field(info, "referral_code");
  ASSERT_EQ(code.size(), 8u);
  auto withCode = [&](const std::string& mobile) {
    // The backend reads the code under the spelling "refralCode". With another spelling the
    // sign-up would count as one without a code.
    return call(backend_, form({{"TAG", "SIGNUP"},
                                {"name", "Friend"},
                                {"mobile", mobile},
                                {"password", "secret"},
                                {"refralCode", code}}));
  };
  EXPECT_EQ(field(withCode("5550002"), "balance"), "300");  // the default 50 on top
  // Takes effect at the next sign-up: 250 + 50 = 300 before this line, 250 + 0 = 250 after it,
  // with the same code.
  store_.setSetting(kReferralCoin, "0");
  EXPECT_EQ(field(withCode("5550003"), "balance"), "250");
  EXPECT_EQ(field(signup("5550004"), "balance"), "250");  // no code, no referral coins
}

TEST_F(BackendTest, ALoginElsewhereMakesTheOldTokenStaleWithoutRevealingTheNewOne) {
  signup("5550001");
  auto first = login("5550001");
  auto second = login("5550001");
  std::string oldToken = field(first, "token"), newToken = field(second, "token");
  // Fatal, because with equal tokens the request below would not be a stale one.
  ASSERT_NE(oldToken, newToken);

  auto stale = getCoin("5550001", oldToken);
  // "OK" so the buy-in screen compares tokens; the marker differs from the
  // stored one, so it signs out; no balance and no live token leak.
  EXPECT_EQ(stale["status"], "OK");
  EXPECT_EQ(keysOf(stale["data"][0]),
            (Keys{"balance", "token", "game_running", "stop_reason", "app_version"}));
  EXPECT_EQ(field(stale, "token"), kStaleTokenMarker);
  EXPECT_NE(field(stale, "token"), oldToken);
  EXPECT_EQ(field(stale, "balance"), "");
  EXPECT_EQ(field(stale, "game_running"), "0");
  // Searches the whole reply as text, so the live token would be found in whichever field it
  // turned up.
  EXPECT_EQ(stale.dump().find(newToken), std::string::npos);

  // The request with the old token has not disturbed the newer session.
  EXPECT_EQ(field(getCoin("5550001", newToken), "balance"), "5000");
}

TEST_F(BackendTest, BalanceRequestsWithoutTheCurrentTokenAllLookTheSame) {
  signup("5550001");
  std::string token = field(login("5550001"), "token");
  // The reply to a plainly wrong token is the yardstick. Whole replies are compared with it, so a
  // difference in one field would already tell a caller whether a name exists or how close a token
  // came.
  auto reference = getCoin("5550001", "0000");
  // Missing, empty, wrong, another user's name, unknown user, after sign-up only.
  for (const auto& [user, tok] : std::vector<std::pair<std::string, std::string>>{
           {"5550001", ""}, {"5550001", token + "0"}, {"nobody", token}, {"", token}}) {
    // token + "0" begins with the complete valid token, so a comparison that stops at the shorter
    // length would let it through.
    auto r = getCoin(user, tok);
    EXPECT_EQ(r, reference) << user << " " << tok;
  }
  // Here the token field is left out altogether, where the first pair above sends it empty.
  auto noToken = call(backend_, form({{"TAG", "GET_COIN"}, {"username", "5550001"}}));
  EXPECT_EQ(noToken, reference);
}

TEST_F(BackendTest, TheOperatorSwitchAndVersionShowInTheNextBalanceReply) {
  signup("5550001");
  std::string token = field(login("5550001"), "token");
  // The settings change after the login, so the reply has to read them at the time of the request
  // and not from a copy made earlier.
  store_.setSetting(kGameRunning, "0");
  store_.setSetting(kStopReason, "Back at 6 pm");
  // The version has to stay text: read as a number, 1.10 would come back as 1.1.
  store_.setSetting(kAppVersion, "1.10");
  auto c = getCoin("5550001", token);
  EXPECT_EQ(field(c, "game_running"), "0");
  EXPECT_EQ(field(c, "stop_reason"), "Back at 6 pm");
  EXPECT_EQ(field(c, "app_version"), "1.10");
  // Stopping the game does not hide the balance from a player with a current token, unlike the
  // empty balance of a stale one.
  EXPECT_EQ(field(c, "balance"), "5000");
}

TEST_F(BackendTest, LoginRefusesWrongPasswordsAndUnknownIdsAlike) {
  signup("5550001", "right-pw");
  auto wrong = login("5550001", "wrong-pw");
  auto unknown = login("5550002", "right-pw");
  EXPECT_EQ(wrong["status"], "FAIL");
  // The whole replies are equal, so a caller cannot find out which numbers are registered.
  EXPECT_EQ(wrong, unknown);
  EXPECT_EQ(wrong["message"], "Invalid mobile number or password.");
}

TEST_F(BackendTest, ADuplicateMobileIsRefusedAndTheFirstAccountKeepsItsPassword) {
  ASSERT_EQ(signup("5550001", "first-pw")["status"], "OK");
  auto again = signup("5550001", "second-pw");
  EXPECT_EQ(again["status"], "FAIL");
  EXPECT_EQ(again["message"], "This mobile number is already registered.");
  EXPECT_EQ(store_.accountCount(), 1);
  // The two logins show that the refused sign-up did not replace the password. The account count
  // alone would not reveal that.
  EXPECT_EQ(login("5550001", "first-pw")["status"], "OK");
  EXPECT_EQ(login("5550001", "second-pw")["status"], "FAIL");
}

TEST_F(BackendTest, AReferralCodeSetsTheParentAndAnUnknownOneIsRefused) {
  auto parent = signup("5550001");
  // Read from the store, since the sign-up reply does not include the code.
  auto code = store_.accountById(std::stoll(field(parent, "id")))->referralCode;
  auto child = signup("5550002", "secret", code);
  ASSERT_EQ(child["status"], "OK");
  EXPECT_EQ(field(child, "parent_id"), field(parent, "id"));
  auto bad = signup("5550003", "secret", "NOSUCHCODE");
  EXPECT_EQ(bad["message"], "Invalid referral code.");
  // An unknown code refuses the whole sign-up; it is not just ignored, so the third account does
  // not exist.
  EXPECT_EQ(store_.accountCount(), 2);
}

TEST_F(BackendTest, BadRequestsGetAClearMessageAndStoreNothing) {
  // Each form is meant to meet the check whose message stands beside it, and some show the order
  // of checks. NEW_PASSWORD with the token "x" is told about the missing password, so that check
  // comes before the session check. GET_COIN with broken bytes gets FAIL, although a wrong token
  // alone is answered with "OK". Tags are matched by case, so "login" is unknown.
  struct Case {
    Form f;
    const char* message;
  } cases[] = {
      {form({}), "Missing TAG."},
      {form({{"TAG", ""}}), "Missing TAG."},
      {form({{"TAG", "login"}}), "Unknown TAG."},
      {form({{"TAG", "DROP TABLE accounts"}}), "Unknown TAG."},
      {form({{"TAG", "LOGIN"}, {"password", "x"}}), "Please enter your mobile number."},
      {form({{"TAG", "LOGIN"}, {"username", "5550001"}}), "Please enter your password."},
      {form({{"TAG", "SIGNUP"}, {"mobile", "5550001"}, {"password", "x"}}),
       "Please enter your name."},
      {form({{"TAG", "SIGNUP"}, {"name", "A"}, {"mobile", "555' OR 1=1 --"}, {"password", "x"}}),
       "Please enter a valid mobile number."},
      {form({{"TAG", "SIGNUP"}, {"name", "A\nB"}, {"mobile", "5550001"}, {"password", "x"}}),
       "Please enter a valid name."},
      {form({{"TAG", "SIGNUP"},
             {"name", std::string(101, 'n')},
             {"mobile", "5550001"},
             {"password", "x"}}),
       "The name is too long."},
      {form({{"TAG", "SIGNUP"}, {"name", "\xFF\xFE"}, {"mobile", "5550001"}, {"password", "x"}}),
       "The field \"name\" is not valid text."},
      {form({{"TAG", "SIGNUP"}, {"name", "A"}, {"mobile", "5550001"}, {"password", "\xC3"}}),
       "The field \"password\" is not valid text."},
      {form({{"TAG", "GET_COIN"}, {"username", "\xC0\xAF"}}),
       "The field \"username\" is not valid text."},
      {form({{"TAG", "NEW_PASSWORD"}, {"id", "1"}, {"token", "x"}}), "Please enter a password."},
      {form({{"TAG", "LOGIN"}, {"username", "5550001"}, {"password", std::string(129, 'p')}}),
       "The password is too long."},
      {form({{"TAG", "SIGNUP"},
             {"name", "A"},
             {"mobile", "5550001"},
             {"password", "x"},
             {"refralCode", std::string(33, 'R')}}),
       "The referral code is too long."},
  };
  for (const auto& c : cases) {
    auto r = call(backend_, c.f);
    EXPECT_EQ(r["status"], "FAIL") << c.message;
    EXPECT_EQ(r["message"], c.message);
    // Failures carry a "data" array as well, so a client can walk it without looking at the status
    // first.
    EXPECT_TRUE(r["data"].is_array());
  }
  EXPECT_EQ(store_.accountCount(), 0);
}

TEST_F(BackendTest, SqlMetacharactersInTextFieldsAreStoredVerbatim) {
  // Holds both kinds of quotes, a statement end, a comment start, the LIKE wildcards and a
  // backslash, each of which would change the text or the statement if it were pasted into SQL.
  const std::string name = "Robert'); DROP TABLE accounts;-- \"%_\\";
  auto s = call(backend_, form({{"TAG", "SIGNUP"},
                                {"name", name},
                                {"mobile", "5550001"},
                                {"password", "' OR '1'='1"},
                                {"refralCode", ""},
                                {"picture", "'; --"}}));
  ASSERT_EQ(s["status"], "OK") << s.dump();
  // The password is compared as text: the exact string logs in, while the similar condition tried
  // below, also true as SQL, does not.
  auto l = login("5550001", "' OR '1'='1");
  ASSERT_EQ(l["status"], "OK");
  EXPECT_EQ(field(l, "name"), name);
  // The picture is kept as the text that was sent and is not turned into a number.
  EXPECT_EQ(field(l, "picture"), "'; --");
  EXPECT_EQ(login("5550001", "' OR ''='")["status"], "FAIL");
  EXPECT_EQ(store_.accountCount(), 1);
}

TEST_F(BackendTest, PasswordChangeNeedsTheAccountsCurrentToken) {
  auto s = signup("5550001", "old-secret");
  std::string id = field(s, "id");
  std::string token = field(login("5550001", "old-secret"), "token");
  // The second account supplies a token that is valid, but for someone else.
  signup("5550002");
  std::string otherToken = field(login("5550002"), "token");

  // The new password is the same in each attempt, so one login afterwards shows whether any of
  // them got through.
  auto change = [&](const std::string& who, const std::string& tok) {
    return call(
        backend_,
        form({{"TAG", "NEW_PASSWORD"}, {"id", who}, {"token", tok}, {"password", "new-secret"}}));
  };
  // Nobody else's token, no token, a made-up id: refused, password unchanged.
  for (const auto& r : {change(id, ""), change(id, otherToken), change(id, token + "x"),
                        change("999", token), change("1 OR 1=1", token)}) {
    EXPECT_EQ(r["status"], "FAIL");
    // One message for a wrong token and for an unknown id, so the reply does not reveal which ids
    // exist. "1 OR 1=1" must be refused as a whole; a parser that stops at the first non-digit
    // would read it as 1.
    EXPECT_EQ(r["message"], kSessionExpiredMessage);
  }
  EXPECT_EQ(login("5550001", "new-secret")["status"], "FAIL");

  // A fresh login also proves that the old password still works. Its token replaces the earlier
  // one, so the change below has to use it.
  token = field(login("5550001", "old-secret"), "token");
  auto changed = change(id, token);
  EXPECT_EQ(changed["status"], "OK");
  EXPECT_TRUE(changed["data"].empty());
  EXPECT_EQ(login("5550001", "old-secret")["status"], "FAIL");
  EXPECT_EQ(login("5550001", "new-secret")["status"], "OK");
}

// Two players (Asha, Ravi) at table 7301, a third (Meera) who never sat there.
class RoundHistoryTest : public BackendTest {
 protected:
  // The id stays text because the forms send it so; the store calls need it as a number, see
  // ashaId_ and raviId_.
  struct Player {
    std::string id, token;
  };
  Player player(const std::string& mobile) {
    std::string id = field(signup(mobile), "id");
    // The token comes from the login, which follows the sign-up and so holds the current session.
    return {id, field(login(mobile), "token")};
  }
  // The pot is passed separately and is not worked out from the players' coins, so a test that
  // checks it has to give it.
  Round round(std::int64_t number, std::vector<RoundPlayer> players, std::int64_t pot = 100) {
    Round r;
    r.tableId = "7301";
    r.gameNumber = number;
    r.pot = pot;
    r.players = std::move(players);
    return r;
  }
  // Sends no user id: the token alone decides whose rounds are listed. detail() sends both, and
  // the two have to belong together.
  Json list(const Player& p, const std::string& table = "7301") {
    return call(
        backend_,
        form({{"TAG", "GAME_HISTORY_TEEN_PATTI"}, {"table_id", table}, {"token", p.token}}));
  }
  Json detail(const Player& p, const std::string& round, const std::string& table = "7301") {
    return call(backend_, form({{"TAG", "GAME_HISTORY_TEEN_PATTI_DETAIL"},
                                {"user_id", p.id},
                                {"table_id", table},
                                {"round", round},
                                {"token", p.token}}));
  }
  static std::vector<std::string> numbers(const Json& reply) {
    std::vector<std::string> out;
    // A row without the key adds "?", so the comparison fails with a readable list instead of an
    // exception.
    for (const auto& row : reply["data"]) out.push_back(row.value("game_number", "?"));
    return out;
  }

  // Members are initialised in the order they are declared, so the players have to stand before
  // the numeric ids taken from them. Each test signs up its own three accounts.
  Player asha_ = player("5550001"), ravi_ = player("5550002"), meera_ = player("5550003");
  std::int64_t ashaId_ = std::stoll(asha_.id), raviId_ = std::stoll(ravi_.id);
};

TEST_F(RoundHistoryTest, ATableListsTheRoundsAPlayerSatInWithOneLinePerPlayer) {
  // Round 2 is recorded before round 1, so the list "1", "2" shows that rounds are sorted by
  // number and not by when they were stored.
  store_.recordRound(round(2,
                           {{ashaId_, "Asha", 120, R"(["3","17","40"])", true},
                            {raviId_, "Ravi", -50, R"(["-1","-1","-1"])", false}},
                           170));
  // Ravi's cards are left empty here for the last check of this test. He is the second player, so
  // his line is row 2, after the summary and Asha's line.
  store_.recordRound(round(
      1, {{ashaId_, "Asha", -10, R"(["1","2","3"])", false}, {raviId_, "Ravi", 10, "", true}}));
  store_.recordRound(round(3, {{raviId_, "Ravi", 0, "", true}}));  // Asha stood up

  auto l = list(asha_);
  ASSERT_EQ(l["status"], "OK") << l.dump();
  for (const auto& row : l["data"]) EXPECT_EQ(keysOf(row), (Keys{"game_number"}));
  EXPECT_EQ(numbers(l), (std::vector<std::string>{"1", "2"}));
  // Ravi sat in all three rounds, Asha in two, so the same table gives each of them a different
  // list.
  EXPECT_EQ(numbers(list(ravi_)), (std::vector<std::string>{"1", "2", "3"}));

  auto d = detail(asha_, "2");
  ASSERT_EQ(d["status"], "OK") << d.dump();
  ASSERT_EQ(d["data"].size(), 3u);  // the summary the panel skips, then one line per player
  for (const auto& row : d["data"]) EXPECT_EQ(keysOf(row), (Keys{"username", "coin", "card"}));
  EXPECT_EQ(d["data"][0]["username"], "Asha");  // the winner, the pot, the winner's cards
  // The summary shows the pot of 170, while the winner's own line below shows her gain of 120.
  EXPECT_EQ(d["data"][0]["coin"], "170");
  EXPECT_EQ(d["data"][0]["card"], R"(["3","17","40"])");
  EXPECT_EQ(d["data"][1]["username"], "Asha");
  EXPECT_EQ(d["data"][1]["coin"], "120");
  // The cards are a JSON array written as text inside the reply, so they need a second parse. The
  // elements are text too, hence "40" in quotes.
  EXPECT_EQ(Json::parse(d["data"][1]["card"].get<std::string>())[2], "40");
  EXPECT_EQ(d["data"][2]["username"], "Ravi");
  EXPECT_EQ(d["data"][2]["coin"], "-50");
  // A hand recorded without cards reads as three unseen ones.
  EXPECT_EQ(detail(asha_, "1")["data"][2]["card"], "[-1,-1,-1]");
}

TEST_F(RoundHistoryTest, NobodyReadsARoundTheyHadNoSeatInOrWithoutTheirSession) {
  store_.recordRound(round(
      1, {{ashaId_, "Asha", 50, R"(["3","17","40"])", true}, {raviId_, "Ravi", -50, "", false}}));
  store_.recordRound(round(2, {{raviId_, "Ravi", 0, "", true}}));

  auto other = list(meera_);
  // A table where the player never sat is not an error for the list: "OK" with no rows. Asking for
  // a single round there fails instead.
  EXPECT_EQ(other["status"], "OK");
  EXPECT_TRUE(other["data"].empty()) << other.dump();
  EXPECT_EQ(detail(meera_, "1")["message"], "Round not found.");
  // Round 2 exists but is Ravi's, round 9 does not exist, and both get the same message, so a
  // player cannot learn of rounds played without them.
  EXPECT_EQ(detail(asha_, "2")["message"], "Round not found.");  // Ravi's round alone
  EXPECT_EQ(detail(asha_, "9")["message"], "Round not found.");
  // Asha did play round 1, so reading just the leading digits would have returned it.
  EXPECT_EQ(detail(asha_, "1 OR 1=1")["message"], "Round not found.");
  EXPECT_TRUE(list(asha_, "7302")["data"].empty());
  EXPECT_TRUE(list(asha_, "")["data"].empty());

  // Another's id with one's own token, or a session that is not current.
  EXPECT_EQ(detail({asha_.id, ravi_.token}, "1")["message"], kSessionExpiredMessage);
  // The id is right and the token empty: an id alone opens nothing.
  EXPECT_EQ(detail({asha_.id, ""}, "1")["message"], kSessionExpiredMessage);
  EXPECT_EQ(list({asha_.id, ""})["status"], "FAIL");
  EXPECT_EQ(list({asha_.id, asha_.token + "x"})["message"], kSessionExpiredMessage);
  // The reply is dropped on purpose, so asha_ still holds the token from before this login.
  login("5550001");  // a login elsewhere: the old token is stale
  EXPECT_EQ(list(asha_)["message"], kSessionExpiredMessage);
}

TEST_F(RoundHistoryTest, ARoomIdThatComesBackKeepsTheEarlierTablesRoundsForTheirPlayers) {
  // Room ids are drawn afresh: a later room may get 7301 again and count from 1.
  store_.recordRound(round(
      1, {{ashaId_, "Asha", 30, R"(["1","2","3"])", true}, {raviId_, "Ravi", -30, "", false}}));
  const std::int64_t meeraId = std::stoll(meera_.id);
  // The same table and the same number as the round above, with Meera in Asha's seat. The second
  // record has to be stored beside the first and must not replace it.
  store_.recordRound(round(
      1, {{meeraId, "Meera", 20, R"(["4","5","6"])", true}, {raviId_, "Ravi", -20, "", false}}));

  // Among the rounds with this number, a player gets the latest one they sat in: 30 for Asha from
  // the first, 20 for Meera from the second. Row 1 is the first player's line, after the summary.
  EXPECT_EQ(detail(asha_, "1")["data"][1]["coin"], "30");
  EXPECT_EQ(detail(meera_, "1")["data"][1]["coin"], "20");
  // Ravi sat in both rounds numbered 1, so the list has to merge them.
  EXPECT_EQ(numbers(list(ravi_)), (std::vector<std::string>{"1"}));  // each number once
  EXPECT_EQ(detail(ravi_, "1")["data"][1]["username"], "Meera");     // the latest
}

TEST_F(BackendTest, LudoRequestsAnswerOnlyTheTokensOwnAccount) {
  std::string id = field(signup("5550001"), "id");
  std::string token = field(login("5550001"), "token");
  std::string otherId = field(signup("5550002"), "id");
  std::string otherToken = field(login("5550002"), "token");
  int64_t uid = std::stoll(id);
  // Payout, purchase and redemption all belong to the first account. The second gets none, which
  // the last loop relies on.
  store_.setPayout({uid, "Asha Rao", "001122334455", "SBIN0000123", "9876543210"});
  store_.addPurchase({uid, "REQ-1", 500, "2024-05-01 10:00:00", "1"});
  store_.addRedemption({uid, 200, "2024-05-02 11:00:00", "0"});

  // The id travels as "id" for USER_INFO and as "user_id" for the others, so each tag is paired
  // with its field name.
  struct Req {
    const char* tag;
    const char* idField;
  } reqs[] = {{"USER_INFO", "id"},
              {"GET_ACCOUNT", "user_id"},
              {"PAYMENT_HISTORY", "user_id"},
              {"REDEEM_HISTORY", "user_id"}};
  for (const auto& q : reqs) {
    // No token, another account's valid token, and the right token with one character too many:
    // twelve requests with the four tags.
    for (const auto& tok : {std::string(), otherToken, token + "0"}) {
      auto r = backend_.ludo(form({{"TAG", q.tag}, {q.idField, id}, {"token", tok}}));
      // These requests answer a bad token with FAIL, where GET_COIN says "OK" with a marker.
      EXPECT_EQ(r["status"], "FAIL") << q.tag;
      EXPECT_TRUE(r["data"].empty()) << q.tag;
    }
  }
  auto ask = [&](const char* tag, const char* idField) {
    return backend_.ludo(form({{"TAG", tag}, {idField, id}, {"token", token}}));
  };
  auto info = ask("USER_INFO", "id");
  ASSERT_EQ(info["data"].size(), 1u);
  // No "app_download_url" yet: the key is left out while nothing is set, rather than sent empty.
  EXPECT_EQ(keysOf(info["data"][0]), (Keys{"coin", "referral_code", "referral_coin"}));
  EXPECT_EQ(field(info, "coin"), "5000");
  EXPECT_EQ(field(info, "referral_code"), store_.accountById(uid)->referralCode);
  EXPECT_EQ(field(info, "referral_coin"), "50");
  // The download address goes out once the operator has set one.
  store_.setSetting(kAppDownloadUrl, "https://get.example/game/ludo.apk");
  EXPECT_EQ(field(ask("USER_INFO", "id"), "app_download_url"), "https://get.example/game/ludo.apk");
  auto acct = ask("GET_ACCOUNT", "user_id");
  ASSERT_EQ(acct["data"].size(), 1u);
  EXPECT_EQ(keysOf(acct["data"][0]), (Keys{"id", "name", "number", "ifsc", "mobile"}));
  EXPECT_EQ(field(acct, "id"), id);
  // The name is the payout holder's, not the one given at sign-up.
  EXPECT_EQ(field(acct, "name"), "Asha Rao");
  EXPECT_EQ(field(acct, "number"), "001122334455");
  EXPECT_EQ(field(acct, "ifsc"), "SBIN0000123");
  EXPECT_EQ(field(acct, "mobile"), "9876543210");
  auto pay = ask("PAYMENT_HISTORY", "user_id");
  ASSERT_EQ(pay["data"].size(), 1u);
  EXPECT_EQ(keysOf(pay["data"][0]), (Keys{"request_id", "payed_amount", "payment_date", "status"}));
  EXPECT_EQ(field(pay, "request_id"), "REQ-1");
  // Stored as the number 500 and sent as text, as keysOf() demands of each value in a row.
  EXPECT_EQ(field(pay, "payed_amount"), "500");
  EXPECT_EQ(field(pay, "payment_date"), "2024-05-01 10:00:00");
  EXPECT_EQ(field(pay, "status"), "1");
  auto red = ask("REDEEM_HISTORY", "user_id");
  ASSERT_EQ(red["data"].size(), 1u);
  EXPECT_EQ(keysOf(red["data"][0]), (Keys{"amount", "date", "status"}));
  EXPECT_EQ(field(red, "amount"), "200");
  EXPECT_EQ(field(red, "date"), "2024-05-02 11:00:00");
  EXPECT_EQ(field(red, "status"), "0");

  // The other account has no payout details or history: "OK" with no rows.
  for (const char* tag : {"GET_ACCOUNT", "PAYMENT_HISTORY", "REDEEM_HISTORY"}) {
    auto r = backend_.ludo(form({{"TAG", tag}, {"user_id", otherId}, {"token", otherToken}}));
    EXPECT_EQ(r["status"], "OK") << tag;
    EXPECT_TRUE(r["data"].empty()) << tag;
  }
  // LOGIN belongs to the other entry point; ludo() does not pass on tags it does not know.
  EXPECT_EQ(backend_.ludo(form({{"TAG", "LOGIN"}}))["message"], "Unknown TAG.");
}

}  // namespace
}  // namespace zv::server
