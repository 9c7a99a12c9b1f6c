#pragma once
// Keeps the finished games of a room server in the account store
// (Store::recordRound), where the round history of the account backend reads
// them; each still gets its line in the server's log.
#include <functional>

#include "server/accounts/store.h"
#include "server/room/room_logic.h"

namespace zv::server::room {

// The store's form of a game record: the room id in decimal as the table,
// each seat's shown name (its user name when the game shows none), net
// coins and cards, the winners those whose result is "won", and the pot
// every seat's stakes together.
Round roundOf(const GameRecord& record);

// A RoomServices::record that stores each record; one the store refuses is
// logged as an error and lost to the history only (the coins are in the
// wallet's ledger either way). store outlives the room server.
std::function<void(const GameRecord&)> storeRecorder(Store& store);

}  // namespace zv::server::room
