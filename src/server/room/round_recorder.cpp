/*
 * Converts a finished game to the store's form, logs it and saves it; a standard exception on the
 * way becomes an error line instead of reaching the caller.
 */
#include "server/room/round_recorder.h"

#include <exception>

#include "server/room/room_services.h"
#include "server/server_log.h"

namespace zv::server::room {

Round roundOf(const GameRecord& record) {
  Round r;
  r.game = record.game;
  r.tableId = std::to_string(record.room);
  r.gameNumber = record.number;
  r.house = record.house;
  for (const auto& s : record.seats) {
    // A seat paid 150 with net 50 staked 100; one paid 0 with net -100 also adds 100.
    r.pot += s.coins - s.net;  // what the seat was paid less what it won: its stakes
    r.players.push_back(
        {s.account, s.name.empty() ? s.user : s.name, s.net, s.cards, s.result == "won"});
  }
  return r;
}

std::function<void(const GameRecord&)> storeRecorder(Store& store) {
  return [&store](const GameRecord& record) {
    // Logged before the store is tried, so a refused game still has its line.
    serverLog(ServerLogLevel::Info, recordLine(record.room, record));
    try {
      store.recordRound(roundOf(record));
    } catch (const std::exception& e) {
      serverLog(ServerLogLevel::Error, "room " + std::to_string(record.room) +
                                           ": cannot keep game " + std::to_string(record.number) +
                                           " in the history: " + e.what());
    }
  };
}

}  // namespace zv::server::room
