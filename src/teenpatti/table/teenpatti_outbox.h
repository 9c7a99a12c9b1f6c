#pragma once
// TeenPattiOutbox: the table's outgoing room messages and where they go.
//
// The table's room link installs `sender` and `disconnecter` while it holds
// the room connection; with none installed a message is dropped, as a send
// without a connection is. A send that fails is logged by the link that
// installed the sender and dropped; nothing is retried. Each builder makes one fresh object with
// "TAG" first and the keys in the wire's order, every value a string (booleans "True"/"False"),
// except "MY_CARD", which embeds the card array.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv::teenpatti {

struct TeenPattiOutbox {
  static inline std::function<void(const std::string&)> sender;
  static void send(const std::string& text) {
    if (sender && !text.empty()) sender(text);
  }
  // Ends the room connection, when the room client has installed how.
  static inline std::function<void()> disconnecter;
  static void Disconnect() {
    if (disconnecter) disconnecter();
  }

  // Builders, named as the room client's send operations.
  static std::string gameRequest(const std::string& displayName, const std::string& picture,
                                 const std::string& inHand, bool guest);
  static std::string SendChaalAmount(const std::string& player, std::int32_t bet);
  static std::string SendShowRequest(const std::string& player, std::int32_t bet);
  static std::string SendPackAmount(const std::string& player, std::int32_t bet);
  static std::string CardSeeRequest(const std::string& player);
  // The local player answers the asker `to`.
  static std::string sideShowAcceptance(const std::string& local, const std::string& to,
                                        bool accept);
  static std::string SendTip(const std::string& player, std::int32_t coin);
  static std::string SendStandUp(const std::string& player);
  static std::string LeftRoom(const std::string& player);
  static std::string getMyProfitAndLoss(const std::string& player);
  static std::string sendGameType(const std::string& player, std::int32_t value);
  static std::string addCoinToGame(const std::string& player, std::int32_t coin);
  static std::string StartPrivateGame();
  static std::string sendCardInHand(const std::vector<std::string>& cards,
                                    const std::string& player);
};

}  // namespace zv::teenpatti
