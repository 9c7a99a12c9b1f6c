/*
 * Lets a room's logic use the wallet and the account store without waiting for them on the room's
 * strand. A call puts its arguments into a closure, takes a completer while still on the strand,
 * and goes to the room's wallet queue or the reads executor. The worker makes the call, turns a
 * standard exception into a reply marked failed, and passes the reply to the completer. The
 * closures do not refer to the adapter, so it may be destroyed while its calls wait, but the store
 * must remain.
 */
#include "server/room/room_services.h"

#include <boost/asio/post.hpp>

#include <charconv>

#include "server/accounts/store.h"
#include "server/server_log.h"
#include "server/wallet/wallet_service.h"

namespace zv::server::room {

namespace {

class QueueWallet : public RoomWallet {
 public:
  QueueWallet(wallet::WalletService& service, CompleterSource complete, std::uint32_t roomId)
      : service_(service), queue_(service.queue()), complete_(std::move(complete)), id_(roomId) {}

  const std::string& node() const override { return service_.node(); }
  bool leaseLost() const override { return service_.leaseLost(); }

  void hold(std::string key, std::string owner, wallet::Amounts fees, Done done) override {
    // The node name is copied here with the other arguments, so the worker needs nothing from this
    // object when the call runs.
    run([key = std::move(key), owner = std::move(owner), fees = std::move(fees),
         node = service_.node()](wallet::Wallet& w) { return w.hold(key, owner, node, fees); },
        std::move(done), nullptr);
  }
  void settle(std::string key, std::string holdKey, wallet::Amounts payouts, std::int64_t house,
              Done done) override {
    run([key = std::move(key), holdKey = std::move(holdKey), payouts = std::move(payouts),
         house](wallet::Wallet& w) { return w.settle(key, holdKey, payouts, house); },
        std::move(done), nullptr);
  }
  void release(std::string key, std::string holdKey, Done done) override {
    const std::uint32_t id = id_;
    run([key, holdKey](wallet::Wallet& w) { return w.release(key, holdKey); }, std::move(done),
        [id, holdKey](const Reply& r) {
          // NotOpen alone is not logged. A call that threw also carries NotOpen, so failed has to
          // be tested first for it to reach the log.
          if (r.failed || (!r.result.ok() && r.result.outcome != wallet::Outcome::NotOpen))
            serverLog(ServerLogLevel::Warn,
                      "room " + std::to_string(id) + ": cannot release hold " + holdKey + ": " +
                          (r.failed ? "the store failed" : outcomeName(r.result.outcome)));
        });
  }

 private:
  // The completer is taken now, on the strand: a call made while the room
  // is being destroyed gets one that drops the reply.
  void run(std::function<wallet::Result(wallet::Wallet&)> call, Done done,
           std::function<void(const Reply&)> always) {
    // With no done there is nobody to answer, so no completer is taken; the call itself and always
    // still run.
    Completer complete = done ? complete_() : nullptr;
    queue_->run([call = std::move(call), done = std::move(done), always = std::move(always),
                 complete = std::move(complete)](wallet::Wallet& w) {
      Reply r;
      try {
        r.result = call(w);
      } catch (const std::exception& e) {
        r.failed = true;
        r.result.outcome = wallet::Outcome::NotOpen;
        serverLog(ServerLogLevel::Error, std::string("wallet call failed: ") + e.what());
      }
      // Runs on the worker whatever became of the room, so always must capture values and not the
      // room's objects.
      if (always) always(r);
      if (complete) complete([done, r] { done(r); });
    });
  }

  wallet::WalletService& service_;
  std::shared_ptr<wallet::WalletService::Queue> queue_;
  CompleterSource complete_;
  std::uint32_t id_;
};

std::optional<PlayerAccount> lookUp(Store& store, const std::string& user) {
  std::optional<Account> a;
  std::int64_t id = 0;
  // Only a number in its plain decimal form is tried as an id: "42" is, while "042" parses to 42
  // but prints back differently, and "42x" stops before the end. Those, and ids with no account,
  // are looked up as user names.
  auto r = std::from_chars(user.data(), user.data() + user.size(), id);
  if (!user.empty() && r.ec == std::errc() && r.ptr == user.data() + user.size() &&
      std::to_string(id) == user)
    a = store.accountById(id);
  if (!a) a = store.accountByUsername(user);
  if (!a) return std::nullopt;
  return PlayerAccount{a->id, a->name, a->picture, a->balance};
}

class StoreAccounts : public RoomAccounts {
 public:
  StoreAccounts(Store& store, boost::asio::any_io_executor reads, CompleterSource complete)
      : store_(store), reads_(std::move(reads)), complete_(std::move(complete)) {}

  void account(const std::string& user, std::function<void(Lookup)> done) override {
    boost::asio::post(reads_,
                      [&store = store_, user, done = std::move(done), complete = complete_()] {
                        Lookup l;
                        try {
                          // An unknown user leaves account empty with failed unset, so done can
                          // tell it from a store error.
                          l.account = lookUp(store, user);
                        } catch (const std::exception& e) {
                          l.failed = true;
                          l.error = e.what();
                        }
                        complete([done, l = std::move(l)] { done(l); });
                      });
  }

  void settings(std::vector<std::string> keys, std::function<void(Settings)> done) override {
    boost::asio::post(reads_, [&store = store_, keys = std::move(keys), done = std::move(done),
                               complete = complete_()] {
      Settings s;
      try {
        // If a read throws, the values of earlier keys stay in s, so done must check failed before
        // using them.
        for (const auto& k : keys) s.values[k] = store.setting(k);
      } catch (const std::exception& e) {
        s.failed = true;
        s.error = e.what();
      }
      complete([done, s = std::move(s)] { done(s); });
    });
  }

 private:
  Store& store_;
  boost::asio::any_io_executor reads_;
  CompleterSource complete_;
};

}  // namespace

std::unique_ptr<RoomWallet> queueWallet(wallet::WalletService& service, CompleterSource complete,
                                        std::uint32_t roomId) {
  return std::make_unique<QueueWallet>(service, std::move(complete), roomId);
}

std::unique_ptr<RoomAccounts> storeAccounts(Store& store, boost::asio::any_io_executor reads,
                                            CompleterSource complete) {
  return std::make_unique<StoreAccounts>(store, std::move(reads), std::move(complete));
}

// Zero coins are left out, and the house share shows only with a hold. For example: room 7: game
// finished: dice 3 (hold h1, house 5), ann won 95, bob lost.
std::string recordLine(std::uint32_t roomId, const GameRecord& r) {
  std::string line = "room " + std::to_string(roomId) + ": game finished: " + r.game + " " +
                     std::to_string(r.number);
  if (!r.hold.empty()) line += " (hold " + r.hold + ", house " + std::to_string(r.house) + ")";
  for (const auto& s : r.seats)
    line += ", " + s.user + " " + s.result + (s.coins ? " " + std::to_string(s.coins) : "");
  return line;
}

}  // namespace zv::server::room
