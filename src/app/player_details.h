/*
 * Gives the screens one set of names for stored preferences, so that the code writing a value and
 * the code reading it agree on the key. The sets overlap: several constants hold the same string
 * and therefore reach the same stored entry. Changing a string here makes values stored under the
 * old one unreachable through that constant.
 */
#pragma once
// Preferences keys shared by every screen. Two constant sets name most keys;
// note that GetPlayerDetailsTags::PLAYER_ID is "ConnectionId", not "PLAYER_ID".
namespace zv::app {

struct PlayerDetails {
  // The start-up router treats a non-empty value under this key as signed in.
  static constexpr const char* PLAYER_ID = "PLAYER_ID";
  static constexpr const char* RealName = "DISPLAY_NAME";
  // PLAYER_MOBILE and Mobile are one entry, so a write through either name changes what the other
  // reads.
  static constexpr const char* PLAYER_MOBILE = "Mobile";
  static constexpr const char* Mobile = "Mobile";
  static constexpr const char* PLAYER_USERNAME = "UserName";
  static constexpr const char* PLAYER_TOKEN = "Token";
  static constexpr const char* PLAYER_COIN = "coin";
  static constexpr const char* PLAYER_IMAGE = "Picture";
  static constexpr const char* RealMoney = "RealMoney";
  static constexpr const char* ConnectionId = "ConnectionId";
};

struct GetPlayerDetailsTags {
  // Reaches the same entry as PlayerDetails::ConnectionId. Exchanging the two PLAYER_ID constants
  // compiles without complaint but reads a different entry.
  static constexpr const char* PLAYER_ID = "ConnectionId";
  static constexpr const char* PLAYER_NAME = "DISPLAY_NAME";
  static constexpr const char* PLAYER_MOBILE = "Mobile";
  static constexpr const char* PLAYER_IMAGE = "Picture";
  static constexpr const char* PLAYER_COIN = "coin";
  static constexpr const char* PLAYER_FBID = "PLAYER_FBID";
  static constexpr const char* REFREL_CODE = "REFREL_CODE";
  static constexpr const char* ROOM_ID = "ROOM_ID";
};

// Other keys, by the literal names the screens use.
namespace keys {
inline constexpr const char* PARENT_ID = "PARENT_ID";
inline constexpr const char* InHand = "InHand";
// Same string as GetPlayerDetailsTags::ROOM_ID; the two must change together.
inline constexpr const char* ROOM_ID = "ROOM_ID";
inline constexpr const char* SESSION_ID = "SESSION_ID";
inline constexpr const char* MY_POSITION = "MY_POSITION";
inline constexpr const char* COLLECT_BOOT_AMOUNT = "COLLECT_BOOT_AMOUNT";
inline constexpr const char* Sound = "Sound";
inline constexpr const char* MUSIC_ON = "MUSIC_ON";
inline constexpr const char* VIBRATION_ON = "VIBRATION_ON";
inline constexpr const char* NOTIFICATION_ON = "NOTIFICATION_ON";
inline constexpr const char* GAME_TYPE = "GAME_TYPE";
inline constexpr const char* ROOM_TYPE = "ROOM_TYPE";
inline constexpr const char* USER_LIMIT = "USER_LIMIT";
inline constexpr const char* GOTI_LIMIT = "GOTI_LIMIT";
inline constexpr const char* ENTRY_FEE = "ENTRY_FEE";
inline constexpr const char* PRIVATE_TABLE_TYPE = "PRIVATE_TABLE_TYPE";
inline constexpr const char* PLAYER_FBID = "PLAYER_FBID";
// The Ludo lobby's invitation ends with the value stored here.
inline constexpr const char* APP_DOWNLOAD_URL = "APP_DOWNLOAD_URL";
// Must match GetPlayerDetailsTags::REFREL_CODE letter for letter, since both name one entry.
inline constexpr const char* REFREL_CODE = "REFREL_CODE";
inline constexpr const char* REFERRAL_COIN_FOR_OLD_PLAYER = "REFERRAL_COIN_FOR_OLD_PLAYER";
inline constexpr const char* Email = "Email";
inline constexpr const char* Password = "Password";
}  // namespace keys

}  // namespace zv::app
