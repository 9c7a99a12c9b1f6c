#pragma once
// The Teen Patti table's own names and texts, and the room messages' tags
// (wire/teenpatti/teenpatti_tags.h).
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::teenpatti {

// The message tags and keys, from the wire library the room server shares.
using wire::teenpatti::PlayerTagsTeenPatti;
using wire::teenpatti::ServerTagsTeenpatti;

// Table kinds, private modes and preference keys of the table.
struct TagsTeenpatti {
  static constexpr const char* PUBLIC = "PUBLIC";
  static constexpr const char* PRIVATE = "PRIVATE";
  static constexpr const char* CREATE_PRIVATE_TABLE = "CREATE_PRIVATE_TABLE";
  static constexpr const char* JOIN_PRIVATE_TABLE = "JOIN_PRIVATE_TABLE";
  // These numbers are separate from the PUBLIC and PRIVATE texts above; the two forms are not
  // interchangeable.
  static constexpr int PRIVATE_GAME = 1;
  static constexpr int PUBLIC_GAME = 2;
  static constexpr const char* VARIATION = "0";  // preferences key of the announced variation
};

// Texts the table shows.
struct MessageScriptTeenPatti {
  static constexpr const char* ROOM_SUCCESS = "Players joining game please wait.";
  static constexpr const char* ROOM_CONNECTION_ERROR = "Connection Error!";
  // Shares its wording with ROOM_BAD_REQUEST, so the player cannot tell the two failures apart on
  // screen.
  static constexpr const char* ROOM_AUTH_ERROR = "Server not Responding. Try again!";
  static constexpr const char* ROOM_BAD_REQUEST = "Server not Responding. Try again!";
  static constexpr const char* JOIN_TABLE_TITLE = "Enter table code to join  game.";
  static constexpr const char* CREATE_TABLE_TITLE = "Share this code to play with your friends.";
  static constexpr const char* INVALID_ROOM_MESSAGE = "Room ID not found.please try again?";
  static constexpr const char* TIP_ERROR_MSG = "Your Account balence is very low.";
  static constexpr const char* ENTER_TABLE_CODE = "Please enter table code to join game?";
};

}  // namespace zv::teenpatti
