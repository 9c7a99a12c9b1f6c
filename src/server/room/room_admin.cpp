/*
 * Answers the admin command line by printing one JSON line of live rooms or server figures.
 * Arguments are parsed first, and then one of two sources is used. A presence URL goes to the
 * injected cluster reader, while a data folder is scanned for the lists that servers leave there.
 * Both paths gather rows into an ordered array and share one printer. The status is 0 on success,
 * 1 when the cluster read fails and 2 for bad usage or an unreadable folder.
 */
#include "server/room/room_admin.h"

#include <signal.h>

#include <cerrno>
#include <fstream>

#include <nlohmann/json.hpp>

namespace zv::server::room {

namespace {

using Row = nlohmann::ordered_json;

// Invalid UTF-8 in a room name or property comes out as the replacement character; a strict dump
// would throw and lose the whole line.
void print(std::ostream& out, const char* key, Row list) {
  Row line;
  line[key] = std::move(list);
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
}

// A list names the process that writes it: one that runs no more on this
// machine was killed, and its rooms are gone with it.
bool writerGone(const Row& list) {
  if (!list.contains("pid") || !list["pid"].is_number_integer()) return false;
  const auto pid = list["pid"].get<long long>();
  // Zero and negative numbers address process groups in kill, and one too wide for pid_t would be
  // cut down to some other process, so such lists are kept.
  if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
  // Signal 0 only probes. Only ESRCH proves the process gone: EPERM means it runs under another
  // user.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

int clusterRooms(const std::string& url, const ClusterRoomsReader& cluster, std::ostream& out,
                 std::ostream& err) {
  if (!cluster) {
    err << "zenvora-server admin: --presence is not known here\n";
    return 2;
  }
  std::vector<ClusterRoom> rooms;
  std::string error;
  if (!cluster(url, rooms, error)) {
    err << "zenvora-server admin: " << error << "\n";
    return 1;
  }
  Row all = Row::array();
  for (const auto& c : rooms) {
    Row row;
    // The last colon is taken because an IPv6 host has colons of its own: "host:7001" gives 7001.
    // A missing or unreadable port stays 0.
    const auto colon = c.address.rfind(':');
    int port = 0;
    if (colon != std::string::npos) {
      try {
        port = std::stoi(c.address.substr(colon + 1));
      } catch (const std::exception&) {
        port = 0;
      }
    }
    row["port"] = port;
    row["address"] = c.address;
    row["id"] = std::to_string(c.room.id);
    row["name"] = c.room.name;
    row["owner"] = c.room.owner;
    row["maxUsers"] = c.room.maxUsers;
    row["properties"] = Row::object();
    for (const auto& [k, v] : c.room.properties) row["properties"][k] = v;
    row["users"] = c.room.users;
    all.push_back(std::move(row));
  }
  print(out, "rooms", std::move(all));
  return 0;
}

}  // namespace

// Kind "ludo" with node "a" gives rooms-ludo-a.json. runRoomsAdmin finds lists by this prefix and
// extension, so change them together.
std::filesystem::path roomsFileIn(const std::filesystem::path& dataDir, const std::string& kind,
                                  const std::string& node) {
  return dataDir / ("rooms-" + kind + (node.empty() ? "" : "-" + node) + ".json");
}

int runRoomsAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                  const ClusterRoomsReader& cluster) {
  std::string data, command, presence;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size()) {
      data = args[++i];
    } else if (args[i] == "--presence" && i + 1 < args.size()) {
      presence = args[++i];
    } else if ((args[i] == "rooms" || args[i] == "stats") && command.empty()) {
      command = args[i];
    } else {
      err << "zenvora-server admin: usage: admin --data DIR rooms | stats\n"
             "                             admin --presence redis://HOST:PORT rooms\n";
      return 2;
    }
  }
  if (!presence.empty()) {
    if (command != "rooms") {
      err << "zenvora-server admin: stats are in each node's list: give --data DIR, not "
             "--presence\n";
      return 2;
    }
    return clusterRooms(presence, cluster, out, err);
  }
  if (data.empty()) {
    err << "zenvora-server admin: missing --data\n";
    return 2;
  }
  Row all = Row::array();
  Row stats = Row::array();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("rooms-", 0) != 0 || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // With exceptions off, an empty or half-written file parses to a discarded value, which the
    // object test below skips.
    auto list = Row::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("rooms") || !list["rooms"].is_array()) continue;
    if (writerGone(list)) continue;
    Row figures;
    figures["server"] = list.value("server", "");
    figures["port"] = list.value("port", 0);
    if (list.contains("stats") && list["stats"].is_object())
      for (auto& [k, v] : list["stats"].items()) figures[k] = v;
    stats.push_back(std::move(figures));
    for (auto& r : list["rooms"]) {
      Row row;
      row["port"] = list.value("port", 0);
      for (auto& [k, v] : r.items()) row[k] = v;
      all.push_back(std::move(row));
    }
  }
  // A folder that cannot be opened yields an end iterator, so the loop runs zero times and the
  // failure is reported here.
  if (ec) {
    err << "zenvora-server admin: cannot read " << data << ": " << ec.message() << "\n";
    return 2;
  }
  if (command == "stats")
    print(out, "stats", std::move(stats));
  else
    print(out, "rooms", std::move(all));
  return 0;
}

}  // namespace zv::server::room
