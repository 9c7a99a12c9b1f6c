#include "server/room/room.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include "server/metrics/server_metrics.h"
#include "server/room/room_directory.h"
#include "server/server_log.h"

namespace zv::server::room {

namespace asio = boost::asio;

namespace {
// The io_context an executor runs on; null for any other kind of executor.
asio::io_context* loopOf(const asio::any_io_executor& e) {
  auto* io = e.target<asio::io_context::executor_type>();
  return io ? &io->context() : nullptr;
}
}  // namespace

Room::Room(RoomDirectory& directory, asio::any_io_executor io, std::uint32_t id, std::string name,
           std::string owner, int maxUsers, Properties properties, std::unique_ptr<RoomLogic> logic,
           const RoomServices& services)
    : directory_(directory),
      strand_(asio::make_strand(io)),
      id_(id),
      name_(std::move(name)),
      owner_(std::move(owner)),
      maxUsers_(maxUsers),
      properties_(std::move(properties)),
      reads_(services.reads),
      record_(services.record),
      loop_(loopOf(io)),
      open_(metrics::server().rooms(logic ? logic->game() : "none")) {
  auto source = [this] { return completer(); };
  if (services.wallet) wallet_ = queueWallet(*services.wallet, source, id_);
  if (services.store && reads_) accounts_ = storeAccounts(*services.store, reads_, source);
  logic_ = std::move(logic);
}

// A room never closed (its server stopped) loses its logic here, before
// the wallet it may still release through.
Room::~Room() {
  logic_.reset();
}

void Room::recordGame(GameRecord record) {
  record.room = id_;
  if (!record_) {
    serverLog(ServerLogLevel::Info, recordLine(id_, record));
    return;
  }
  if (!reads_) return record_(record);
  asio::post(reads_, [record_ = record_, record = std::move(record)] { record_(record); });
}

void Room::post(std::function<void(RoomLogic&, RoomContext&)> call) {
  posted_.fetch_add(1, std::memory_order_acq_rel);
  asio::post(strand_, [self = shared_from_this(), call = std::move(call)] {
    self->posted_.fetch_sub(1, std::memory_order_acq_rel);
    self->callNow(call);
  });
}

bool Room::mayCallNow() const {
  return loop_ && !inLogic_ && posted_.load(std::memory_order_acquire) == 0 &&
         !closing_.load(std::memory_order_acquire) &&
         loop_->get_executor().running_in_this_thread() && !strand_.running_in_this_thread();
}

void Room::logicFailed(const std::exception& e) const {
  serverLog(ServerLogLevel::Error,
            "room " + std::to_string(id_) + ": game logic failed: " + e.what());
}

void Room::close() {
  if (closing_.exchange(true)) return;
  open_.release();
  // Closed on the strand: what was posted before the close (the last members'
  // leaves) still reaches the logic, so it can settle a match; nothing after.
  asio::post(strand_, [self = shared_from_this()] {
    self->closed_ = true;
    self->timers_.clear();  // cancels them
    self->logic_.reset();
    self->hearers_.clear();
  });
}

std::vector<std::string> Room::members() const {
  std::lock_guard lock(directory_.mu);
  std::vector<std::string> out;
  for (const auto& m : members_) out.push_back(m->user());
  return out;
}

// On the strand, without the directory's lock: the body is made once and
// shared by every recipient.
void Room::sendToAll(const std::string& message, const std::string& sender) {
  Session::Body body;
  for (const auto& s : hearers_) {
    if (s->hears.load(std::memory_order_acquire) != this) continue;
    if (!body) body = chatEvent(idText(), sender, message);
    directory_.deliver(s, body);
  }
}

void Room::sendTo(const std::string& user, const std::string& message, const std::string& sender) {
  for (const auto& s : hearers_)
    if (s->user() == user && s->hears.load(std::memory_order_acquire) == this)
      return directory_.deliver(s, chatEvent(idText(), sender, message));
}

Room::TimerId Room::startTimer(std::chrono::milliseconds delay, std::function<void()> fn) {
  TimerId id = nextTimer_++;
  auto timer = std::make_unique<asio::steady_timer>(strand_, delay);
  timer->async_wait(
      [self = shared_from_this(), id, fn = std::move(fn)](boost::system::error_code ec) {
        if (ec || self->closed_) return;
        if (self->timers_.erase(id) == 0) return;  // cancelled meanwhile
        try {
          fn();
        } catch (const std::exception& e) {
          serverLog(ServerLogLevel::Error,
                    "room " + std::to_string(self->id_) + ": timer failed: " + e.what());
        }
      });
  timers_[id] = std::move(timer);
  return id;
}

Completer Room::completer() {
  return [weak = weak_from_this()](std::function<void()> fn) {
    auto self = weak.lock();
    if (!self) return;
    // The reference moves into the handler: the completing thread (a wallet
    // worker, say) must not be the room's last owner, or the room would end
    // there, possibly after its event loop is gone.
    auto& strand = self->strand_;
    asio::post(strand, [self = std::move(self), fn = std::move(fn)] {
      if (self->closed_) return;
      try {
        fn();
      } catch (const std::exception& e) {
        serverLog(ServerLogLevel::Error,
                  "room " + std::to_string(self->id_) + ": completion failed: " + e.what());
      }
    });
  };
}

void Room::cancelTimer(TimerId id) {
  timers_.erase(id);
}

}  // namespace zv::server::room
