#pragma once
// The port of the account and Ludo backends (HTTP) of a zenvora-server started
// with its defaults, where the client's settings look when none is set. The
// room servers' ports sit with their games (wire/ludo/ludo_tags.h,
// wire/teenpatti/teenpatti_tags.h).
namespace zv::wire {

inline constexpr int kDefaultBackendPort = 8080;

}  // namespace zv::wire
