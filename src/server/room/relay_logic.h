#pragma once
// The relay logic: every chat goes to every subscribed member of the room,
// its sender included, with the authenticated sender. For tests and load runs.
#include "server/room/room_logic.h"

namespace zv::server::room {

class RelayLogic : public RoomLogic {
 public:
  void chatReceived(RoomContext& room, const std::string& sender,
                    const std::string& message) override {
    room.sendToAll(message, sender);
  }
};

// Chooses the relay logic for every room.
inline LogicChooser relayEverywhere() {
  return [](const std::string&, const Properties&) { return std::make_unique<RelayLogic>(); };
}

}  // namespace zv::server::room
