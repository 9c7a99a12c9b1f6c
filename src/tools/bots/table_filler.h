#pragma once
// TableFiller: bots that take the free seats of public Ludo or Teen Patti
// tables where a person waits, so that one person alone can play online
// against the real server logic (the local servers start them on request).
//
// The bots run on a thread of their own with their own loop and room
// clients. Each asks the room server every few seconds to join any public
// table with a free seat (they never make one), plays the match like a
// person would (a short think before each roll and choice) and leaves a
// table where nobody but bots is left before it starts (Teen Patti: where
// nobody but bots sits). A Teen Patti bot buys in at the table's chaal limit.
// A bot that a table refuses for its balance gets a fresh account from
// identity().
#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tools/bots/bot_identity.h"
#include "tools/bots/bot_loop.h"
#include "wire/ludo/ludo_tags.h"
#include "wire/room/room_codes.h"

namespace zv::bots {

struct FillerOptions {
  std::string game = "ludo";  // or "teenpatti" (wire::teenpatti::kGame)
  int bots = 3;
  std::string host = "127.0.0.1";
  int port = wire::ludo::kDefaultRoomPort;
  std::string appKey = wire::room::kDefaultAppKey;
  double pollSeconds = 5;     // a bot's pause between asks for a waiting table
  double thinkSeconds = 0.5;  // before each roll and each choice
  // An account and a session for bot `index` (0 to bots - 1); fresh asks for
  // a new account, the last one having run out of coins. Called on the
  // bots' thread; nullopt leaves that bot out.
  std::function<std::optional<BotIdentity>(int index, bool fresh)> identity;
};

class TableFiller {
 public:
  // Starts the bots' thread.
  explicit TableFiller(FillerOptions options);
  // The bots leave their tables (a running match too) and the thread ends.
  ~TableFiller();
  TableFiller(const TableFiller&) = delete;
  TableFiller& operator=(const TableFiller&) = delete;

 private:
  void run();

  FillerOptions options_;
  BotLoop loop_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace zv::bots
