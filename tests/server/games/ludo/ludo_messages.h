#pragma once
// What every kind of scripted Ludo player in the tests does with the messages
// it has read: wait for the next of a tag, the result, and counts. Player
// derives from ReadsMessages<Player> and has `std::optional<Json> next()`
// (the next message, read and answered) and `std::vector<Json> seen`.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zv::server::ludo::testing {

template <class Player>
class ReadsMessages {
 public:
  using Json = nlohmann::ordered_json;

  // The next message with this tag (the others are read and answered).
  std::optional<Json> next(const std::string& tag) {
    for (;;) {
      auto m = self().next();
      if (!m || (*m)["TAG"] == tag) return m;
    }
  }
  // Reads until the result reaches this player ("WINNER_PLAYER").
  std::optional<Json> result() { return next("WINNER_PLAYER"); }
  // How many messages with this tag were read so far (for one player's,
  // their "PLAYER").
  int count(const std::string& tag, const std::string& player = "") const {
    int n = 0;
    for (const auto& m : static_cast<const Player&>(*this).seen)
      if (m["TAG"] == tag && (player.empty() || m.value("PLAYER", "") == player)) ++n;
    return n;
  }

 private:
  Player& self() { return static_cast<Player&>(*this); }
};

// Reads each player's messages until the table is full with every colour
// given, then up to "START_DEAL"; false when a player's messages end first.
template <class Player>
bool readUpToDeal(const std::vector<Player*>& ps) {
  using Json = nlohmann::ordered_json;
  for (auto* p : ps)
    for (;;) {
      auto m = p->next("ROOM_INFO");
      if (!m) return false;
      const auto& data = (*m)["ROOM_DATA"];
      if (data.size() == ps.size() &&
          std::all_of(data.begin(), data.end(), [](const Json& e) { return e["COLOR"] != "-1"; }))
        break;
    }
  for (auto* p : ps)
    if (!p->next("START_DEAL")) return false;
  return true;
}

}  // namespace zv::server::ludo::testing
