#pragma once
// Wire names of the Teen Patti room messages, shared by the table screen and
// the room server. Where a constant's name differs from its value the wire
// carries the value: the pot limit travels as "PORT_LIMIT" and the variation
// number under "VARATION", spelled so.
namespace zv::wire::teenpatti {

// The game's name where services are listed by game (the client's settings).
inline constexpr const char* kGame = "teenpatti";
// The port of the Teen Patti rooms of a zenvora-server started with its defaults.
inline constexpr int kDefaultRoomPort = 12317;

// Message tags and the keys of their bodies.
struct ServerTagsTeenpatti {
  static constexpr const char* TAG = "TAG";
  // client to server
  static constexpr const char* GAME_REQUEST = "GAME_REQUEST";
  static constexpr const char* BET_ACCEPTANCE = "BET_ACCEPTANCE";
  static constexpr const char* CARD_SHOW_REQUEST = "CARD_SHOW_REQUEST";
  static constexpr const char* SIDE_SHOW_ACCEPTANCE = "SIDE_SHOW_ACCEPTANCE";
  static constexpr const char* TIP = "TIP";
  static constexpr const char* STAND_UP = "STAND_UP";
  static constexpr const char* PLAYER_LEFT_ROOM = "PLAYER_LEFT_ROOM";
  static constexpr const char* MY_PROFIT = "MY_PROFIT";
  static constexpr const char* VARIATION_TYPE = "VARIATION_TYPE";
  static constexpr const char* ADD_COIN = "ADD_COIN";
  static constexpr const char* START_GAME = "START_GAME";
  static constexpr const char* MY_CARD = "MY_CARD";
  // server to client
  static constexpr const char* ROOM_INFO = "ROOM_INFO";
  static constexpr const char* COLLECT_BOOT_AMOUNT = "COLLECT_BOOT_AMOUNT";
  static constexpr const char* CARDS_INFO = "CARDS_INFO";
  static constexpr const char* ROOM_BETTING = "ROOM_BETTING";
  static constexpr const char* PLAYER_RESPONDED = "PLAYER_RESPONDED";
  static constexpr const char* LAST_ACTION = "LAST_ACTION";
  static constexpr const char* PLAYER_STATUS_CHANGE = "PLAYER_STATUS_CHANGE";
  static constexpr const char* CARD_SEEN = "CARD_SEEN";
  static constexpr const char* SIDE_SHOW_TRANSFER = "SIDE_SHOW_TRANSFER";
  static constexpr const char* SIDE_SHOW_CARD_SHOW = "SIDE_SHOW_CARD_SHOW";
  static constexpr const char* PLAYER_DECLINED_SIDE_SHOW = "PLAYER_DECLINED_SIDE_SHOW";
  static constexpr const char* PLAYER_ASKED_FOR_SHOW = "PLAYER_ASKED_FOR_SHOW";
  static constexpr const char* POT_LIMIT_REACHED = "POT_LIMIT_REACHED";
  static constexpr const char* WINNER_PLAYER = "WINNER_PLAYER";
  static constexpr const char* START_NEW_GAME = "START_NEW_GAME";
  static constexpr const char* HAND = "HAND";
  static constexpr const char* CARDS_INFO_NEW = "CARDS_INFO_NEW";
  static constexpr const char* ASK_VARIATION = "ASK_VARIATION";
  static constexpr const char* GAME_VARIATION = "GAME_VARIATION";
  static constexpr const char* JOKER_CARD = "JOKER_CARD";
  static constexpr const char* PROFIT_LOSS = "PROFIT_LOSS";
  // keys
  static constexpr const char* ROOM_MESSAGE = "ROOM_MESSAGE";
  static constexpr const char* MAX_BET_AMOUNT = "MAX_BET_AMOUNT";
  static constexpr const char* POT_AMOUNT = "PORT_LIMIT";
  static constexpr const char* BOOT_AMOUNT = "BOOT_AMOUNT";
  static constexpr const char* ROOM_DATA = "ROOM_DATA";
  static constexpr const char* TOTAL_BET_AMOUNT = "TOTAL_BET_AMOUNT";
  static constexpr const char* CARD_DATA = "CARD_DATA";
  static constexpr const char* BET_AMOUNT = "BET_AMOUNT";
  static constexpr const char* PREVIOUS_PLAYER_ID = "PREVIOUS_PLAYER_ID";
  static constexpr const char* PREVIOUS_PLAYER_STATUS = "PREVIOUS_PLAYER_STATUS";
  static constexpr const char* TOTAL_ACTIVE_PLAYERS = "TOTAL_ACTIVE_PLAYERS";
  static constexpr const char* ACCEPTANCE = "ACCEPTANCE";
  static constexpr const char* SIDE_SHOW_REQUEST = "SIDE_SHOW_REQUEST";
  static constexpr const char* SIDE_SHOW_FROM_ID = "SIDE_SHOW_FROM_ID";
  static constexpr const char* SIDE_SHOW_TO_ID = "SIDE_SHOW_TO_ID";
  static constexpr const char* VALUE = "VALUE";
  static constexpr const char* TYPE = "TYPE";
  static constexpr const char* DIRECT = "DIRECT";
  static constexpr const char* JOKER = "JOKER_CARD";
  static constexpr const char* COIN = "COIN";
  static constexpr const char* VARATION = "VARATION";
  static constexpr const char* IS_GUEST = "IS_GUEST";
};

// Keys of a player record ("ROOM_DATA" of "ROOM_INFO") and of player messages.
struct PlayerTagsTeenPatti {
  static constexpr const char* PLAYER_ID = "PLAYER_ID";
  static constexpr const char* DISPLAY_NAME = "DISPLAY_NAME";
  static constexpr const char* PROFILE_PIC = "PROFILE_PIC";
  static constexpr const char* TABLE_POS = "TABLE_POS";
  static constexpr const char* TOTAL_COINS = "TOTAL_COINS";
  static constexpr const char* BET_COIN = "BET_COIN";
  static constexpr const char* PLAYER_STATUS = "PLAYER_STATUS";
  static constexpr const char* LAST_ACTION = "LAST_ACTION";
  static constexpr const char* CARD_PLAYER_ARRAY = "CARD_PLAYER_ARRAY";
  static constexpr const char* ON_SIDE_SHOW = "ON_SIDE_SHOW";
};

}  // namespace zv::wire::teenpatti
