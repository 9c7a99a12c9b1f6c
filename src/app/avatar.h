#pragma once
// Avatar pictures of a stored "Picture" value (the local player's, or another
// player's as a room message names it).
#include <optional>
#include <string>

namespace zv::app {

inline constexpr const char* kDefaultAvatar = "images/user-default";

// The built-in avatar a stored value names: a picture number ("7"), or the
// older "AVTAR-7" form (anything after a second '-' is ignored); nullopt for
// anything else (empty, an address, a name that is not a positive number).
inline std::optional<std::string> builtInAvatar(const std::string& stored) {
  std::string number = stored;
  if (const auto at = stored.find("AVTAR"); at != std::string::npos) {
    const auto dash = stored.find('-', at);
    if (dash == std::string::npos) return std::nullopt;
    const auto end = stored.find('-', dash + 1);
    number = stored.substr(dash + 1, end == std::string::npos ? end : end - dash - 1);
  }
  if (number.empty() || number.size() > 4 || number[0] == '0') return std::nullopt;
  for (char c : number)
    if (c < '0' || c > '9') return std::nullopt;
  return "Avtar/" + number;
}

// The picture of a stored value: its built-in avatar, else the default picture.
inline std::string avatarPicture(const std::string& stored) {
  return builtInAvatar(stored).value_or(kDefaultAvatar);
}

}  // namespace zv::app
