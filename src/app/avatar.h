#pragma once
// Avatar pictures of the stored "Picture" value.
#include <string>

namespace zv::app {

inline constexpr const char* kDefaultAvatar = "images/user-default";

// "Avtar/" followed by the stored value; the default picture while none was chosen.
inline std::string avatarPicture(const std::string& stored) {
  return stored.empty() ? std::string(kDefaultAvatar) : "Avtar/" + stored;
}

}  // namespace zv::app
