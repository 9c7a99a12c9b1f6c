#pragma once
// The operators' list of a cluster's rooms on Redis, read a page at a time
// (the script kRooms, oldest first): by a node for the whole cluster's list,
// and by `zenvora-server admin rooms --presence redis://...`, which is no
// node and reads it once, on demand. Reading a page also clears the rooms
// of nodes whose lease ran out that it meets.
#include <string>
#include <vector>

#include "server/redis/redis_link.h"
#include "server/room/presence.h"
#include "server/room/room_admin.h"

namespace zv::server::redis {

inline constexpr int kRoomsPage = 256;  // rooms one call reads

struct ListedRoom {
  room::RoomListing listing;
  std::string node;  // the id of the node it lives on
  int members = 0, reserved = 0;
};

struct RoomsPage {
  std::string error;  // empty: read
  std::string next;   // where the next page starts; empty after the last
  std::vector<ListedRoom> rooms;
};

// The page after `after` ("0": from the oldest room) of the cluster whose
// keys start with prefix ("zv:ludo:").
RoomsPage readRoomsPage(RedisLink& link, const std::string& prefix, const std::string& after,
                        int count = kRoomsPage);

// Every room of the clusters (names as RedisRoomsOptions::cluster) on the
// Redis at address, each with the address of its node, one cluster after the
// other; false, with error, when Redis cannot be read.
bool readClusterRooms(const RedisAddress& address, const std::vector<std::string>& clusters,
                      std::vector<room::ClusterRoom>& out, std::string& error);

}  // namespace zv::server::redis
