#include "server/room/room_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/cores.h"
#include "server/http/listener.h"
#include "server/room/event_rounds.h"
#include "server/room/room_connection.h"
#include "server/room/room_core.h"

namespace zv::server::room {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
namespace ws = boost::beast::websocket;

// An io_context that can drop its queued handlers before any of its siblings
// is destroyed: a handler queued on one thread may hold work on another's (a
// connection that moved keeps its stream's timer on the thread it came from).
class ThreadContext : public asio::io_context {
 public:
  ThreadContext() : asio::io_context(1) {}
  void dropHandlers() { shutdown(); }
};

// One io_context per thread, each run by that thread alone: a connection
// lives on one of them for its whole life, so its handlers need no strand and
// posts between its own operations stay on its thread. New rooms are dealt
// out to the threads in turn (each on a strand of its own), and a
// connection moves to its room's thread when it joins.
struct RoomServer::Impl {
  Impl(Store* store, LogicChooser chooser, RoomServerOptions options, Authenticator auth,
       MatchmakingServices services)
      : ios(makeContexts(options.limits.ioThreads)),
        core(std::make_shared<RoomCore>(ios[0]->get_executor(), store, std::move(chooser),
                                        std::move(options), std::move(auth), std::move(services))),
        listener(
            ios[0]->get_executor(),
            // Connections are spread over the threads in turn.
            [this] { return asio::any_io_executor(ios[nextIo++ % ios.size()]->get_executor()); },
            [this](tcp::socket socket) { onAccept(std::move(socket)); }) {
    std::vector<asio::any_io_executor> threads;
    for (auto& io : ios) threads.emplace_back(io->get_executor());
    core->setRoomThreads(std::move(threads));
  }

  // Every thread's queued handlers go while all the threads' contexts still
  // exist; only then is any context destroyed.
  ~Impl() {
    for (auto& io : ios) io->dropHandlers();
  }

  static std::vector<std::unique_ptr<ThreadContext>> makeContexts(std::size_t threads) {
    std::size_t n = threads == 0 ? usableCores() : threads;
    std::vector<std::unique_ptr<ThreadContext>> out;
    for (std::size_t i = 0; i < std::max<std::size_t>(n, 1); ++i)
      out.push_back(std::make_unique<ThreadContext>());
    return out;
  }

  void onAccept(tcp::socket socket) {
    // Until it opens a session, a connection needs a place in the opening
    // budget: refused at once (the socket closes as it goes) when none is
    // left, or let in by closing a connection waiting longer.
    boost::system::error_code ec;
    const auto remote = socket.remote_endpoint(ec);
    const std::string address = ec ? std::string() : remote.address().to_string();
    auto ticket = core->openings().take(address);
    if (!ticket) return core->crowdedOpening(address, false);
    if (ticket.madeRoom()) core->crowdedOpening(address, true);
    auto c = std::make_shared<RoomConnection>(core, std::move(socket));
    c->holdOpening(std::move(ticket));
    // Room connections are never idle in the core's sense: at the cap a new
    // one is refused rather than closing a player's.
    if (!admitAndStart<RoomConnection>(core->registry(), c, [](std::shared_ptr<RoomConnection>) {}))
      core->log("refused a connection from " + c->peer() + ": too many connections",
                ServerLogLevel::Warn);
  }

  // Declared first, destroyed last: handlers still queued when the threads
  // stop hold connections, which report to the core as they go.
  std::vector<std::unique_ptr<ThreadContext>> ios;
  std::shared_ptr<RoomCore> core;
  Listener listener;  // on ios[0], like everything of the core's own
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::thread> threads;
  std::size_t nextIo = 0;  // ios[0]'s thread only
  bool started = false, stopped = false;
};

RoomServer::RoomServer(Store* store, LogicChooser chooser, RoomServerOptions options,
                       Authenticator auth, MatchmakingServices services)
    : impl_(std::make_unique<Impl>(store, std::move(chooser), std::move(options), std::move(auth),
                                   std::move(services))) {}

RoomServer::~RoomServer() {
  stop();
  impl_->core->endAll();
}

int RoomServer::start(const std::string& host, int port) {
  auto& m = *impl_;
  if (m.started) throw std::logic_error("room server already started");
  port_ = m.listener.start(host, port);
  m.core->setPort(port_);
  m.started = true;
  m.core->log("listening on " + host + ":" + std::to_string(port_));
  for (auto& io : m.ios) {
    m.work.push_back(asio::make_work_guard(*io));
    m.threads.emplace_back(
        [&io = *io, interval = m.core->options().roundInterval] { runInRounds(io, interval); });
  }
  return port_;
}

void RoomServer::stop() {
  auto& m = *impl_;
  if (!m.started || m.stopped) return;
  m.stopped = true;
  m.listener.stop();  // no connection is admitted after this
  m.core->registry().forEach([](std::shared_ptr<RoomConnection> c) {
    c->close(ws::close_code::going_away, "the server is stopping");
  });
  // Past the grace, whoever has not finished the closing handshake is cut off.
  if (!m.core->registry().waitEmpty(m.core->options().limits.stopGrace)) {
    m.core->registry().forEach([](std::shared_ptr<RoomConnection> c) { c->abort(); });
    m.core->registry().waitEmpty(std::chrono::milliseconds(200));
  }
  m.core->drainReads();
  m.work.clear();
  for (auto& io : m.ios) io->stop();
  for (auto& t : m.threads) t.join();
  m.threads.clear();
  m.core->endAll();
  if (!m.core->options().roomsFile.empty()) {
    std::error_code ignored;
    std::filesystem::remove(m.core->options().roomsFile, ignored);  // no rooms live any more
  }
  m.core->log("stopped");
}

std::size_t RoomServer::openConnections() const {
  return impl_->core->registry().size();
}
std::size_t RoomServer::sessions() const {
  return impl_->core->sessions();
}
std::size_t RoomServer::rooms() const {
  return impl_->core->directory().size();
}
RoomServerStats RoomServer::stats() const {
  return impl_->core->stats();
}

}  // namespace zv::server::room
