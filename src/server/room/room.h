#pragma once
// One live room: its description, its members and its game logic. The logic
// runs on the room's strand (server/room/room_logic.h); membership belongs to
// the room directory and is read and changed under its lock.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/metrics/instruments.h"
#include "server/room/room_logic.h"
#include "server/room/room_services.h"
#include "server/room/room_session.h"

namespace zv::server::room {

class RoomDirectory;

class Room : public RoomContext, public std::enable_shared_from_this<Room> {
 public:
  Room(RoomDirectory& directory, boost::asio::any_io_executor io, std::uint32_t id,
       std::string name, std::string owner, int maxUsers, Properties properties,
       std::unique_ptr<RoomLogic> logic, const RoomServices& services);
  ~Room() override;

  // Runs a call into the logic on the room's strand, unless the room closed.
  void post(std::function<void(RoomLogic&, RoomContext&)> call);
  // Whether a call into the logic may run at once, in place of post(): on
  // the room's thread, outside the logic, with no call posted and waiting,
  // so the logic hears everything in the order of the calls. The busiest
  // call (a chat) then costs no handler and no copy of what it carries.
  bool mayCallNow() const;
  // The call, now (only when mayCallNow()).
  template <class F>
  void callNow(F&& call);
  // Stops the logic and its timers; later posts do nothing.
  void close();
  // The event loop the room runs on; its members' connections move there.
  boost::asio::any_io_executor home() const { return strand_.get_inner_executor(); }

  // RoomContext
  std::uint32_t roomId() const override { return id_; }
  const std::string& name() const override { return name_; }
  const std::string& owner() const override { return owner_; }
  int maxUsers() const override { return maxUsers_; }
  const Properties& properties() const override { return properties_; }
  std::vector<std::string> members() const override;
  void sendToAll(const std::string& message, const std::string& sender) override;
  void sendTo(const std::string& user, const std::string& message,
              const std::string& sender) override;
  Clock::time_point now() const override { return Clock::now(); }
  TimerId startTimer(std::chrono::milliseconds delay, std::function<void()> fn) override;
  void cancelTimer(TimerId id) override;
  RoomWallet* wallet() override { return wallet_.get(); }
  RoomAccounts* accounts() override { return accounts_.get(); }
  void recordGame(GameRecord record) override;

  // Membership, under the directory's lock.
  std::vector<std::shared_ptr<Session>> members_;
  // Strand only: the members that subscribed, in the order the logic heard
  // of it (a member that left goes when the logic hears of its leave; until
  // then its hears field keeps the room's chat from it).
  std::vector<std::shared_ptr<Session>> hearers_;
  std::chrono::steady_clock::time_point created = std::chrono::steady_clock::now();
  std::string idText() const { return std::to_string(id_); }

 private:
  RoomDirectory& directory_;
  boost::asio::strand<boost::asio::any_io_executor> strand_;
  const std::uint32_t id_;
  const std::string name_, owner_;
  const int maxUsers_;
  const Properties properties_;
  void logicFailed(const std::exception& e) const;
  // A completer for work begun now (server/room/room_services.h).
  Completer completer();

  boost::asio::any_io_executor reads_;
  std::function<void(const GameRecord&)> record_;
  // Made before the logic and gone after it: a closing logic still releases.
  std::unique_ptr<RoomWallet> wallet_;
  std::unique_ptr<RoomAccounts> accounts_;
  std::unique_ptr<RoomLogic> logic_;  // strand only
  boost::asio::io_context* loop_;     // the room's event loop, when it is an io_context's
  std::atomic<int> posted_{0};        // calls posted to the logic and not yet run
  bool inLogic_ = false;              // strand only: a call into the logic is under way
  std::atomic<bool> closing_{false};  // close() was called
  bool closed_ = false;               // strand only: the logic is gone
  TimerId nextTimer_ = 1;             // strand only
  std::map<TimerId, std::unique_ptr<boost::asio::steady_timer>> timers_;  // strand only
  metrics::OpenCount open_;  // the rooms of its game, until it closes
};

template <class F>
void Room::callNow(F&& call) {
  if (closed_ || !logic_) return;
  struct InLogic {
    bool& flag;
    explicit InLogic(bool& f) : flag(f) { flag = true; }
    ~InLogic() { flag = false; }
  } in(inLogic_);
  // A logic that throws loses that one happening, never the room or the server.
  try {
    call(*logic_, *this);
  } catch (const std::exception& e) {
    logicFailed(e);
  }
}

}  // namespace zv::server::room
