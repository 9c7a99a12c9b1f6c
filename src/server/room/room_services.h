#pragma once
// What the room server gives its rooms besides members: the account store,
// the wallet and a small pool of threads for the store's reads. From them
// each room makes the wallet and account reads of its RoomContext
// (server/room/room_logic.h): the calls run on the wallet's workers or the
// pool, and their completions come back onto the room's strand.
#include <boost/asio/any_io_executor.hpp>

#include <functional>
#include <memory>

#include "server/room/room_logic.h"

namespace zv::server {
class Store;
}
namespace zv::server::wallet {
class WalletService;
}

namespace zv::server::room {

struct RoomServices {
  Store* store = nullptr;                   // null: no accounts, games for nothing
  wallet::WalletService* wallet = nullptr;  // null: games for nothing
  boost::asio::any_io_executor reads;       // runs the store reads (never an I/O thread)
  // Keeps each finished game's record (on the reads executor); by default
  // the record is one line of the server's log.
  std::function<void(const GameRecord&)> record;
};

// Runs a completion on the room's strand, or drops it once the room is gone
// or closed; any thread may call it.
using Completer = std::function<void(std::function<void()>)>;
// A completer for a call being made now (on the room's strand).
using CompleterSource = std::function<Completer()>;

// The room's wallet over a WalletService: one queue of calls per room.
std::unique_ptr<RoomWallet> queueWallet(wallet::WalletService& service, CompleterSource complete,
                                        std::uint32_t roomId);
// The room's account reads over the store, run on reads.
std::unique_ptr<RoomAccounts> storeAccounts(Store& store, boost::asio::any_io_executor reads,
                                            CompleterSource complete);
// One line of the server's log for a finished game.
std::string recordLine(std::uint32_t roomId, const GameRecord& r);

}  // namespace zv::server::room
