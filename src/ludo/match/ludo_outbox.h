#pragma once
// Where the match screen's outgoing room messages go. The Ludo room client
// installs its sender and disconnecter (over its room link) while it holds a
// room connection; with none installed a message is dropped, as a send
// without a connection is. A send that fails is logged by the link and
// dropped; nothing is retried.
//
// Each builder makes one object with "TAG" first and the other keys in the
// wire's order, every value a JSON string.
#include <functional>
#include <string>

#include "platform/room_service.h"

namespace zv::ludo {

struct LudoOutbox {
  static inline std::function<void(const std::string&)> sender;
  static void send(const std::string& text) {
    if (sender && !text.empty()) sender(text);
  }
  // Ends the room connection, when the room client has installed how.
  static inline std::function<void()> disconnecter;
  static void Disconnect() {
    if (disconnecter) disconnecter();
  }

  // The join hello, sent once right after the room is subscribed.
  static std::string gameRequest(const std::string& coin, const std::string& displayName,
                                 const std::string& picture, const std::string& player);
  static std::string colorSelection(int color);
  static std::string diceRollDone(const std::string& player, int value);
  static std::string selectGoti(int token, int steps, const std::string& player);
  static std::string message(const std::string& player, const std::string& text);
  static std::string smiley(const std::string& player, const std::string& name);
  static std::string leaveGame();

  // The six properties a Ludo table is searched for and created with; every
  // player (and bot) who wants the same table must build the same ones.
  static RoomProperties tableProperties(int gameType, int fee, int roomType, int userLimit,
                                        int tokens, const std::string& domain);
};

}  // namespace zv::ludo
