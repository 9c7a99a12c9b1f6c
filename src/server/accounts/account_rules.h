#pragma once
// What the account backend accepts as a mobile number, a display name and a
// password, and the one canonical form under which a mobile number is unique.
//
// Mobile numbers: an optional leading "+", then digits only. The canonical
// form drops the "+" and then every leading "0", so "9000000001",
// "+9000000001", "09000000001" and "009000000001" are one number. It must keep
// 4 to 15 digits (the longest international number). No country is assumed:
// a number typed once with its country code and once without stays two.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zv::server {

inline constexpr std::size_t kMinPasswordChars = 6;
inline constexpr const char* kShortPasswordMessage =
    "The password must be at least 6 characters long.";

// The canonical form of a typed mobile number; nullopt when it is not one.
std::optional<std::string> canonicalMobile(std::string_view typed);

// The name with leading and trailing spaces removed; nullopt when nothing is
// left or it holds a control, format (zero-width, bidirectional override) or
// separator character other than the plain space. text must be valid UTF-8.
std::optional<std::string> cleanName(std::string_view text);

// True when a new password is long enough: kMinPasswordChars code points.
bool longEnoughPassword(std::string_view utf8);

}  // namespace zv::server
