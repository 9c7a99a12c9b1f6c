#pragma once
// Where the match screen's outgoing room messages go. The Ludo room client
// installs its sender while it is connected; with none installed a message is
// dropped, as a send without a connection is.
#include <functional>
#include <string>

namespace zv::ludo {

struct LudoOutbox {
  static inline std::function<void(const std::string&)> sender;
  static void send(const std::string& text) {
    if (sender && !text.empty()) sender(text);
  }
  // Client-to-server messages of the match screen; every value is a string.
  static std::string colorSelection(int color);
  static std::string diceRollDone(const std::string& player, int value);
  static std::string selectGoti(int token, int steps, const std::string& player);
  static std::string message(const std::string& player, const std::string& text);
  static std::string smiley(const std::string& player, const std::string& name);
  static std::string leaveGame();
};

}  // namespace zv::ludo
