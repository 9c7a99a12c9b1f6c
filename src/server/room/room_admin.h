#pragma once
// `zenvora-server admin --data DIR rooms`: prints the live rooms of the room
// servers running on that data folder, from the list each keeps there
// (rooms-KIND.json), as one JSON line: {"rooms":[{"port":P,"id":..,...}]}.
// `admin --data DIR stats` prints their figures the same way:
// {"stats":[{"server":..,"port":P,"sessions":N,"unknownRooms":N,"guessRefusals":N,
// "openingRefusals":N,"openingEvictions":N,"chatRefusals":N,"roomRefusals":N,...}]}.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace zv::server::room {

// The list the room server of kind ("ludo", "teenpatti") keeps in dataDir.
std::filesystem::path roomsFileIn(const std::filesystem::path& dataDir, const std::string& kind);

// args are the words after "admin"; returns the exit status.
int runRoomsAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zv::server::room
