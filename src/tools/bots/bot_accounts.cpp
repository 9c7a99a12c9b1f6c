/*
 * Posts the bots' account requests and boils each reply down to an AccountOutcome that tells the
 * caller whether to go on, try again or give up. All three requests pass the reply through
 * readReply() and outcomeOf(); log-in and balance then read the first data row, and a row that
 * cannot be read turns a success into a failure. Signing up yields no identity, so logIn() must
 * follow before balance() can be asked.
 */
#include "tools/bots/bot_accounts.h"

#include "account/backend_request.h"
#include "platform/json_wire.h"

namespace zv::bots {

using account::BackendReply;
using account::readReply;

namespace {

// What went wrong with a reply that is not a plain success.
AccountOutcome outcomeOf(const BackendReply& r) {
  AccountOutcome o;
  switch (r.kind) {
    case BackendReply::Kind::Ok:
      o.ok = true;
      return o;
    case BackendReply::Kind::Transport:
      // No answer at all is worth another try, and unreachable lets the caller give up sooner than
      // with a busy server.
      o.retry = true;
      o.unreachable = true;
      o.message = r.error;
      return o;
    case BackendReply::Kind::NotJson:
      o.message = "the reply is not a JSON object";
      return o;
    case BackendReply::Kind::Refused:
      o.message = r.message;
      // A refusal is final unless its text says the server is busy.
      o.retry = BotAccounts::busy(r.message);
      return o;
  }
  return o;
}

}  // namespace

// The client is held by reference and must outlive this object.
BotAccounts::BotAccounts(HttpClient& http, std::string accountUrl)
    : http_(http), url_(std::move(accountUrl)) {}

bool BotAccounts::busy(const std::string& message) {
  // The match is case-sensitive and finds the word anywhere: "server busy" counts, "Busy" does
  // not.
  return message.find("busy") != std::string::npos;
}

AsyncHandle BotAccounts::signUp(const std::string& name, const std::string& mobile,
                                const std::string& password, const std::string& picture,
                                SignedUp done) {
  FormFields f{{"TAG", "SIGNUP"},  {"name", name},     {"password", password},
               {"mobile", mobile}, {"refralCode", ""}, {"picture", picture}};
  // The callback holds only done and not this object, so it does not depend on BotAccounts still
  // existing.
  return http_.postForm(url_, f, [done = std::move(done)](const HttpResponse& resp) {
    done(outcomeOf(readReply(resp)));
  });
}

AsyncHandle BotAccounts::logIn(const std::string& mobile, const std::string& password,
                               LoggedIn done) {
  FormFields f{{"TAG", "LOGIN"}, {"username", mobile}, {"password", password}};
  return http_.postForm(url_, f, [done = std::move(done)](const HttpResponse& resp) {
    const BackendReply r = readReply(resp);
    AccountOutcome o = outcomeOf(r);
    BotIdentity who;
    if (o.ok) {
      try {
        const WireReader row = r.row(0);
        who.user = row.text("id");
        who.token = row.text("token");
        who.username = row.text("username");
        who.name = row.textOr("name", "");
        who.picture = row.textOr("picture", "");
        who.balance = row.integer("balance");
        // An account without an id or token could not play, so it fails here and not later at the
        // table.
        if (who.user.empty() || who.token.empty()) throw WireError("no account id or token");
      } catch (const WireError& e) {
        o = {false, false, std::string("the log-in reply cannot be read: ") + e.what()};
      }
    }
    // After a failure who may be empty or half filled, so the receiver must check the outcome
    // first.
    done(o, who);
  });
}

AsyncHandle BotAccounts::balance(const BotIdentity& who, Balance done) {
  FormFields f{{"TAG", "GET_COIN"}, {"username", who.username}, {"token", who.token}};
  return http_.postForm(url_, f, [done = std::move(done)](const HttpResponse& resp) {
    const BackendReply r = readReply(resp);
    AccountOutcome o = outcomeOf(r);
    // Stays 0 on failure, which is not a balance that was read.
    std::int64_t coins = 0;
    if (o.ok) {
      try {
        const WireReader row = r.row(0);
        const std::string text = row.text("balance");
        auto v = parseInt32(text);
        // A stale session is answered "OK" with no balance.
        if (!v) throw WireError("no balance (" + r.message + ")");
        coins = *v;
      } catch (const WireError& e) {
        o = {false, false, std::string("the balance cannot be read: ") + e.what()};
      }
    }
    done(o, coins);
  });
}

}  // namespace zv::bots
