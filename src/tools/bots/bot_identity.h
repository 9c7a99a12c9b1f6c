#pragma once
// Who a bot plays as: an account of the account backend and its session.
#include <cstdint>
#include <string>

namespace zv::bots {

struct BotIdentity {
  std::string user;          // the room-service user name: the account id in decimal
  std::string token;         // the session token the room server checks
  std::string username;      // the account's user name, for balance requests
  std::string name;          // display name
  std::string picture;       // built-in avatar name
  std::int64_t balance = 0;  // coins when the session began
};

}  // namespace zv::bots
