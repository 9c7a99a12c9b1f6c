#pragma once
// MemoryRoom: a room of one game logic without sockets, threads or sleeps,
// for testing game logic. The test plays the room server: members join,
// subscribe, chat, pause and leave by calls; what the logic sends lands in
// each member's inbox. The clock is virtual and moves only by advance() (or
// next() of an empty inbox), firing the timers that fall due in time order.
// Wallet calls go to a WalletService's wallet over a temp-folder store and
// account reads to its Store, at once on the test's thread; their
// completions run, as on the room's strand, after the call into the logic
// that made them and before anything else happens, unless the test holds
// them back to stand for a slow store.
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <charconv>

#include "server/accounts/store.h"
#include "server/room/room_logic.h"
#include "server/wallet/wallet_service.h"

namespace zv::server::room::testing {

class MemoryRoom : public RoomContext {
 public:
  struct Options {
    std::uint32_t id = 1;
    std::string name = "New Room", owner = "game";
    int maxUsers = 4;
    Properties properties;
    Store* store = nullptr;                   // none: no accounts
    wallet::WalletService* wallet = nullptr;  // none: games for nothing
  };
  struct Sent {
    std::string message, sender;
  };

  explicit MemoryRoom(Options o) : o_(std::move(o)) {
    if (o_.wallet) wallet_ = std::make_unique<Wallet>(*this, *o_.wallet);
    if (o_.store) accounts_ = std::make_unique<Accounts>(*this, *o_.store);
  }
  ~MemoryRoom() override { close(); }

  // The logic must be set before the first happening.
  void setLogic(std::unique_ptr<RoomLogic> logic) { logic_ = std::move(logic); }
  RoomLogic* logic() { return logic_.get(); }

  // Happenings, as the room server reports them.
  void join(const std::string& user) {
    members_.push_back(user);
    call([&](RoomLogic& l) { l.memberJoined(*this, user); });
  }
  void subscribe(const std::string& user) {
    subscribed_[user] = true;
    call([&](RoomLogic& l) { l.memberSubscribed(*this, user); });
  }
  void enter(const std::string& user) {
    join(user);
    subscribe(user);
  }
  void chat(const std::string& user, const std::string& message) {
    call([&](RoomLogic& l) { l.chatReceived(*this, user, message); });
  }
  void pause(const std::string& user) {
    call([&](RoomLogic& l) { l.memberPaused(*this, user); });
  }
  void resume(const std::string& user) {
    call([&](RoomLogic& l) { l.memberResumed(*this, user); });
  }
  void leave(const std::string& user) {
    std::erase(members_, user);
    subscribed_.erase(user);
    call([&](RoomLogic& l) { l.memberLeft(*this, user); });
  }
  // The room closes: its logic goes (and with it its timers); the wallet
  // calls it makes while it goes still run.
  void close() {
    if (closed_) return;
    closed_ = true;
    timers_.clear();
    logic_.reset();
    pending_.clear();
  }

  // Moves the clock by d, firing each timer that falls due on the way.
  void advance(std::chrono::milliseconds d) {
    const auto until = now_ + d;
    while (!timers_.empty() && timers_.begin()->first.first <= until) fireNext();
    now_ = until;
  }
  // Moves the clock to the next timer and fires it; false when none is set.
  bool fireNext() {
    if (timers_.empty() || closed_) return false;
    auto it = timers_.begin();
    now_ = std::max(now_, it->first.first);
    auto fn = std::move(it->second);
    timers_.erase(it);
    fn();
    drain();
    return true;
  }
  std::size_t timersSet() const { return timers_.size(); }
  // Completions wait (the store is slow) until released, then run in order.
  void holdCompletions() { held_ = true; }
  void releaseCompletions() {
    held_ = false;
    drain();
  }

  // The member's next message; with none waiting, the clock moves on to
  // the next timer until one comes. nullopt when nothing will come.
  std::optional<Sent> next(const std::string& user) {
    auto& box = inbox_[user];
    while (box.empty())
      if (!fireNext()) return std::nullopt;
    Sent s = std::move(box.front());
    box.pop_front();
    return s;
  }
  // Messages waiting for the member now (the clock stays).
  std::size_t waiting(const std::string& user) { return inbox_[user].size(); }

  std::vector<GameRecord> records;

  // RoomContext
  std::uint32_t roomId() const override { return o_.id; }
  const std::string& name() const override { return o_.name; }
  const std::string& owner() const override { return o_.owner; }
  int maxUsers() const override { return o_.maxUsers; }
  const Properties& properties() const override { return o_.properties; }
  std::vector<std::string> members() const override { return members_; }
  void sendToAll(const std::string& message, const std::string& sender) override {
    for (const auto& m : members_)
      if (subscribed_.count(m)) inbox_[m].push_back({message, sender});
  }
  void sendTo(const std::string& user, const std::string& message,
              const std::string& sender) override {
    if (subscribed_.count(user)) inbox_[user].push_back({message, sender});
  }
  Clock::time_point now() const override { return now_; }
  TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> fn) override {
    const TimerId id = nextTimer_++;
    timers_[{now_ + delay, id}] = std::move(fn);
    return id;
  }
  void cancelTimer(TimerId id) override {
    std::erase_if(timers_, [&](const auto& t) { return t.first.second == id; });
  }
  RoomWallet* wallet() override { return wallet_.get(); }
  RoomAccounts* accounts() override { return accounts_.get(); }
  void recordGame(GameRecord record) override {
    record.room = roomId();
    records.push_back(std::move(record));
  }

 private:
  // Completions wait until the call that caused them has returned.
  void complete(std::function<void()> fn) {
    if (!closed_) pending_.push_back(std::move(fn));
  }
  void drain() {
    while (!held_ && !pending_.empty() && !closed_) {
      auto fn = std::move(pending_.front());
      pending_.pop_front();
      fn();
    }
  }
  void call(const std::function<void(RoomLogic&)>& f) {
    if (closed_ || !logic_) return;
    f(*logic_);
    drain();
  }

  class Wallet : public RoomWallet {
   public:
    Wallet(MemoryRoom& room, wallet::WalletService& service) : room_(room), service_(service) {}
    const std::string& node() const override { return service_.node(); }
    bool leaseLost() const override { return service_.leaseLost(); }
    void hold(std::string key, std::string owner, wallet::Amounts fees, Done done) override {
      run([&](wallet::Wallet& w) { return w.hold(key, owner, service_.node(), fees); }, done);
    }
    void settle(std::string key, std::string holdKey, wallet::Amounts payouts, std::int64_t house,
                Done done) override {
      run([&](wallet::Wallet& w) { return w.settle(key, holdKey, payouts, house); }, done);
    }
    void release(std::string key, std::string holdKey, Done done) override {
      run([&](wallet::Wallet& w) { return w.release(key, holdKey); }, done);
    }

   private:
    void run(const std::function<wallet::Result(wallet::Wallet&)>& call, const Done& done) {
      Reply r;
      try {
        r.result = call(service_.wallet());
      } catch (const std::exception&) {
        r.failed = true;
      }
      if (done) room_.complete([done, r] { done(r); });
    }
    MemoryRoom& room_;
    wallet::WalletService& service_;
  };

  class Accounts : public RoomAccounts {
   public:
    Accounts(MemoryRoom& room, Store& store) : room_(room), store_(store) {}
    void account(const std::string& user, std::function<void(Lookup)> done) override {
      Lookup l;
      try {
        std::optional<Account> a;
        std::int64_t id = 0;
        auto r = std::from_chars(user.data(), user.data() + user.size(), id);
        if (!user.empty() && r.ec == std::errc() && r.ptr == user.data() + user.size())
          a = store_.accountById(id);
        if (!a) a = store_.accountByUsername(user);
        if (a) l.account = PlayerAccount{a->id, a->name, a->picture, a->balance};
      } catch (const std::exception& e) {
        l.failed = true;
        l.error = e.what();
      }
      room_.complete([done = std::move(done), l] { done(l); });
    }
    void settings(std::vector<std::string> keys, std::function<void(Settings)> done) override {
      Settings s;
      for (const auto& k : keys) s.values[k] = store_.setting(k);
      room_.complete([done = std::move(done), s] { done(s); });
    }

   private:
    MemoryRoom& room_;
    Store& store_;
  };

  Options o_;
  std::unique_ptr<Wallet> wallet_;
  std::unique_ptr<Accounts> accounts_;
  std::unique_ptr<RoomLogic> logic_;  // after the wallet: gone before it
  std::vector<std::string> members_;
  std::map<std::string, bool> subscribed_;
  std::map<std::string, std::deque<Sent>> inbox_;
  std::map<std::pair<Clock::time_point, TimerId>, std::function<void()>> timers_;
  std::deque<std::function<void()>> pending_;
  Clock::time_point now_{};
  TimerId nextTimer_ = 1;
  bool closed_ = false;
  bool held_ = false;
};

}  // namespace zv::server::room::testing
