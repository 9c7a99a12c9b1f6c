#pragma once
// The figures of one zenvora-server process, as GET /metrics shows them
// (docs/operations.md says what each means). One instance per process:
// every server in it (the account backend, both room servers, the wallet)
// adds to it, and a process running several of one kind (the tests, the
// client's embedded servers) shows their sum.
//
// The hooks are one call each at a clear point of the servers' code:
//   connections   an OpenCount member of each HTTP and room connection
//   rooms         an OpenCount member of each room, released at its close
//   received      RoomCore::operation, once per client operation
//   delivered()   RoomDirectory::deliver, once per frame queued for a member;
//                 with the latency of a chat the room's logic is handling
//                 (ChatArrival, set where the room hands it the chat)
//   HTTP          the HTTP core times each request it dispatches
//   wallet        each Wallet operation and its failures; lease renewals
//   refusals      RoomCore, where it counts what it turned away
#include <array>
#include <string>
#include <string_view>

#include "server/metrics/registry.h"

namespace zv::server::metrics {

enum class PortKind { Http, Room };
enum class WalletKind { Hold, Settle, Release, TopUp };
// Why a wallet operation did not move the coins.
enum class WalletFailure { Unable, NotOpen, Mismatch, LeaseLost, KeyReused, Error };
// What a room server turned away: a connection over the opening budget, a
// waiting one closed to let a newer in, a failed TLS handshake, a chat over
// its limits, a room not made, a guessed or unknown room id.
enum class RoomRefusal { Opening, Evicted, Tls, Chat, Room, Guess };

class ServerMetrics {
 public:
  ServerMetrics();
  ServerMetrics(const ServerMetrics&) = delete;
  ServerMetrics& operator=(const ServerMetrics&) = delete;

  Gauge& connections(PortKind k) { return *connections_[static_cast<int>(k)]; }
  // Open rooms of a game logic ("ludo", "relay", ...): looked up under a
  // lock, once per room.
  Gauge& rooms(std::string_view game) { return rooms_->with({std::string(game)}); }
  Counter& messagesReceived() { return *received_; }
  Counter& deliveries() { return *deliveries_; }
  Histogram& deliveryLatency() { return *deliveryLatency_; }
  // A route's request latency: looked up under a lock, once per route.
  Histogram& httpLatency(std::string_view route) { return http_->with({std::string(route)}); }
  Counter& walletOperations(WalletKind k) { return *walletOps_[static_cast<int>(k)]; }
  Counter& walletFailures(WalletKind k, WalletFailure why) {
    return *walletFailures_[static_cast<int>(k)][static_cast<int>(why)];
  }
  Counter& roomRefusals(RoomRefusal why) { return *roomRefusals_[static_cast<int>(why)]; }
  Counter& leaseRenewals() { return *renewals_; }
  Counter& leaseRenewalErrors() { return *renewalErrors_; }
  Counter& leaseLosses() { return *losses_; }
  Counter& expiredHoldsReleased() { return *expired_; }

  std::string render() const { return registry_.render(); }

 private:
  Registry registry_;
  std::array<Gauge*, 2> connections_{};
  Registry::Family<Gauge>* rooms_ = nullptr;
  Counter *received_ = nullptr, *deliveries_ = nullptr;
  Histogram* deliveryLatency_ = nullptr;
  Registry::Family<Histogram>* http_ = nullptr;
  std::array<Counter*, 4> walletOps_{};
  std::array<std::array<Counter*, 6>, 4> walletFailures_{};
  std::array<Counter*, 6> roomRefusals_{};
  Counter *renewals_ = nullptr, *renewalErrors_ = nullptr, *losses_ = nullptr, *expired_ = nullptr;
};

// The process's figures.
ServerMetrics& server();

// While it lives, frames delivered on this thread count as answers to a
// chat that reached its room at `at` (the room's logic handling it).
class ChatArrival {
 public:
  explicit ChatArrival(Clock::time_point at);
  ~ChatArrival();
  ChatArrival(const ChatArrival&) = delete;
  ChatArrival& operator=(const ChatArrival&) = delete;

 private:
  Clock::time_point previous_;
};

// One frame queued for a member: counted, and timed from the chat being
// handled on this thread, if any.
void delivered();

}  // namespace zv::server::metrics
