#pragma once
// The relay logic: every chat goes to every subscribed member of the room,
// its sender included, with the authenticated sender. For tests and load runs.
//
// A member who subscribes late first gets the latest chat of each other
// member still in the room, oldest first, so two players always hear each
// other's hello whoever came first. One message per member is kept.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "server/room/room_logic.h"

namespace zv::server::room {

class RelayLogic : public RoomLogic {
 public:
  const char* game() const override { return "relay"; }
  void chatReceived(RoomContext& room, const std::string& sender,
                    const std::string& message) override {
    room.sendToAll(message, sender);
    latest_[sender] = {++count_, message};
  }

  void memberSubscribed(RoomContext& room, const std::string& user) override {
    std::vector<std::tuple<std::uint64_t, std::string, const std::string*>> said;
    for (const auto& [sender, last] : latest_)
      if (sender != user) said.emplace_back(last.first, sender, &last.second);
    std::sort(said.begin(), said.end());
    for (const auto& [order, sender, message] : said) room.sendTo(user, *message, sender);
  }

  void memberLeft(RoomContext& room, const std::string& user) override {
    (void)room;
    latest_.erase(user);
  }

 private:
  std::map<std::string, std::pair<std::uint64_t, std::string>> latest_;  // sender -> (order, text)
  std::uint64_t count_ = 0;
};

// Chooses the relay logic for every room.
inline LogicChooser relayEverywhere() {
  return [](const std::string&, const Properties&) { return std::make_unique<RelayLogic>(); };
}

}  // namespace zv::server::room
