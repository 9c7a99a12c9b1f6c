/*
 * Sets up the process's metrics once and gives hot paths direct pointers to them. The constructor
 * registers every family and, where the label values are known beforehand, makes the children too,
 * so those accessors index an array without a lock. Room and HTTP families are kept whole, because
 * their label values arrive later. Delivery latency travels through a thread-local arrival time:
 * ChatArrival sets it for a scope, and delivered() reads it on the same thread.
 */
#include "server/metrics/server_metrics.h"

namespace zv::server::metrics {

namespace {

// From a loopback relay (tens of microseconds) to a stalled strand (seconds).
const std::vector<double> kDeliveryBounds = {0.00005, 0.0001, 0.00025, 0.0005, 0.001,
                                             0.0025,  0.005,  0.01,    0.025,  0.05,
                                             0.1,     0.25,   0.5,     1,      2.5};
// Requests include password hashing (tens of milliseconds by design).
const std::vector<double> kHttpBounds = {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1,
                                         0.25,  0.5,    1,     2.5,  5,     10};

// The order must match WalletKind, and the next array's WalletFailure: the accessors index by the
// enum's value. WalletKind::Release is 2 and so finds "release"; swapping two strings would
// silently count under the wrong label.
constexpr std::array<const char*, 4> kWalletKinds = {"hold", "settle", "release", "topUp"};
constexpr std::array<const char*, 6> kWalletFailures = {"unable",     "not_open",   "mismatch",
                                                        "lease_lost", "key_reused", "error"};

// In the order of RoomRefusal, for the same reason. A new reason needs the enum, this array and
// the size of roomRefusals_ changed together.
constexpr std::array<const char*, 6> kRoomRefusals = {"opening", "evicted", "tls",
                                                      "chat",    "room",    "guess"};

// The arrival of the chat this thread's room logic is handling; the epoch
// (zero) when none.
thread_local Clock::time_point chatArrival{};

}  // namespace

// The order of registration is the order of the rendered text. The pointers stored here stay valid
// as long as registry_, which keeps its families and children until it is destroyed. A bad or
// repeated name throws out of the constructor.
ServerMetrics::ServerMetrics() {
  auto& r = registry_;
  auto& conns = r.gauge("zenvora_connections", "Open connections by port kind.", {"kind"});
  // "http" comes first and "room" second, as in PortKind, whose value is the index.
  connections_ = {&conns.with({"http"}), &conns.with({"room"})};
  rooms_ = &r.gauge("zenvora_rooms", "Open rooms by game logic.", {"game"});
  received_ = &r.counter("zenvora_room_messages_received_total",
                         "Operations received from clients on open room sessions (chat, joins, "
                         "...).")
                   .only();
  deliveries_ = &r.counter("zenvora_room_deliveries_total",
                           "Frames queued for room members (chat, events and replies).")
                     .only();
  deliveryLatency_ = &r.histogram("zenvora_room_delivery_latency_seconds",
                                  "From a room receiving a chat to each frame its logic queues "
                                  "for a member in answer.",
                                  kDeliveryBounds)
                          .only();
  // Only the family is kept: a route's histogram appears in the text once httpLatency() has asked
  // for it.
  http_ = &r.histogram("zenvora_http_request_duration_seconds",
                       "From an HTTP request read in full to its reply handed back, by route.",
                       kHttpBounds, {"route"});
  auto& ops = r.counter("zenvora_wallet_operations_total", "Wallet operations asked for, by kind.",
                        {"kind"});
  auto& failed =
      r.counter("zenvora_wallet_failures_total",
                "Wallet operations that moved no coins, by kind and reason.", {"kind", "reason"});
  // Makes all 4 x 6 = 24 pairs of kind and reason at the start, so each shows 0 before its first
  // failure and walletFailures() needs no lookup.
  for (std::size_t k = 0; k < kWalletKinds.size(); ++k) {
    walletOps_[k] = &ops.with({kWalletKinds[k]});
    for (std::size_t f = 0; f < kWalletFailures.size(); ++f)
      walletFailures_[k][f] = &failed.with({kWalletKinds[k], kWalletFailures[f]});
  }
  auto& refused = r.counter("zenvora_room_refusals_total",
                            "What the room servers turned away, by reason.", {"reason"});
  for (std::size_t k = 0; k < kRoomRefusals.size(); ++k)
    roomRefusals_[k] = &refused.with({kRoomRefusals[k]});
  renewals_ = &r.counter("zenvora_wallet_lease_renewals_total",
                         "Renewals of this node's wallet lease that succeeded.")
                   .only();
  renewalErrors_ = &r.counter("zenvora_wallet_lease_renewal_errors_total",
                              "Renewals of this node's wallet lease that failed on the store "
                              "(tried again at the next renewal).")
                        .only();
  losses_ = &r.counter("zenvora_wallet_lease_losses_total",
                       "Times this node lost its wallet lease (taken over, or not renewed for a "
                       "whole lease): it starts no new stake after.")
                 .only();
  expired_ = &r.counter("zenvora_wallet_expired_holds_released_total",
                        "Holds of nodes whose lease expired that this node gave back.")
                  .only();
}

ServerMetrics& server() {
  // Never destroyed: a thread still counting while the process exits finds
  // its counters in place.
  static ServerMetrics* m = new ServerMetrics;
  // The language runs the static's initialisation once even when several threads call first; the
  // others wait for it.
  return *m;
}

// The earlier arrival is saved, so scopes can nest: with one at t1 and an inner one at t2, frames
// are timed from t2 until the inner ends, then from t1 again.
ChatArrival::ChatArrival(Clock::time_point at) : previous_(chatArrival) {
  chatArrival = at;
}

// Restores this thread's value, so the object must end on the thread that made it, and inner ones
// before outer ones.
ChatArrival::~ChatArrival() {
  chatArrival = previous_;
}

void delivered() {
  // Keeps the reference after the first call, so later frames do not go through server() again.
  static ServerMetrics& m = server();
  m.deliveries().add();
  // Each frame is counted but timed only inside a ChatArrival: a chat queued for five members adds
  // 5 to the counter and five observations. A frame queued from another thread finds that thread's
  // own value, so it is not timed by this one's chat.
  if (chatArrival != Clock::time_point{}) m.deliveryLatency().observeSince(chatArrival);
}

}  // namespace zv::server::metrics
