#pragma once
// `zenvora-server admin --data DIR rooms`: prints the live rooms of the room
// servers running on that data folder, from the list each keeps there
// (rooms-KIND.json, or rooms-KIND-NODE.json for each node of a cluster that
// shares the folder), as one JSON line: {"rooms":[{"port":P,"id":..,...}]}.
// A list whose server no longer runs on this machine (killed: a server that
// stops removes its own) is left out.
// `admin --data DIR stats` prints their figures the same way:
// {"stats":[{"server":..,"port":P,"sessions":N,"unknownRooms":N,"guessRefusals":N,
// "openingRefusals":N,"openingEvictions":N,"chatRefusals":N,"roomRefusals":N,...}]}.
// `admin rooms --presence redis://HOST:PORT` prints every room of every node
// of the cluster on that Redis instead, read once from there:
// {"rooms":[{"port":P,"address":"HOST:P","id":..,...}]}, the node's address
// first; no data folder is needed.
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "server/room/presence.h"

namespace zv::server::room {

// The list the room server of kind ("ludo", "teenpatti") keeps in dataDir;
// node names a node of a cluster, whose nodes may share the folder.
std::filesystem::path roomsFileIn(const std::filesystem::path& dataDir, const std::string& kind,
                                  const std::string& node = "");

// A room of a cluster, with the address (host:port) of the node it is on.
struct ClusterRoom {
  std::string address;
  RoomListing room;
};
// Reads every room of the cluster on the presence at url into rooms; false,
// with error, when it cannot.
using ClusterRoomsReader = std::function<bool(const std::string& url,
                                              std::vector<ClusterRoom>& rooms, std::string& error)>;

// args are the words after "admin"; returns the exit status. cluster reads
// the rooms for --presence (without one, --presence is refused).
int runRoomsAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const ClusterRoomsReader& cluster = {});

}  // namespace zv::server::room
