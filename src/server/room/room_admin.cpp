#include "server/room/room_admin.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace zv::server::room {

std::filesystem::path roomsFileIn(const std::filesystem::path& dataDir, const std::string& kind) {
  return dataDir / ("rooms-" + kind + ".json");
}

int runRoomsAdmin(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::string data, command;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--data" && i + 1 < args.size()) {
      data = args[++i];
    } else if ((args[i] == "rooms" || args[i] == "stats") && command.empty()) {
      command = args[i];
    } else {
      err << "zenvora-server admin: usage: admin --data DIR rooms | stats\n";
      return 2;
    }
  }
  if (data.empty()) {
    err << "zenvora-server admin: missing --data\n";
    return 2;
  }
  nlohmann::ordered_json all = nlohmann::ordered_json::array();
  nlohmann::ordered_json stats = nlohmann::ordered_json::array();
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(data, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("rooms-", 0) != 0 || entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    auto list = nlohmann::ordered_json::parse(in, nullptr, false);
    if (!list.is_object() || !list.contains("rooms") || !list["rooms"].is_array()) continue;
    nlohmann::ordered_json figures;
    figures["server"] = list.value("server", "");
    figures["port"] = list.value("port", 0);
    if (list.contains("stats") && list["stats"].is_object())
      for (auto& [k, v] : list["stats"].items()) figures[k] = v;
    stats.push_back(std::move(figures));
    for (auto& r : list["rooms"]) {
      nlohmann::ordered_json row;
      row["port"] = list.value("port", 0);
      for (auto& [k, v] : r.items()) row[k] = v;
      all.push_back(std::move(row));
    }
  }
  if (ec) {
    err << "zenvora-server admin: cannot read " << data << ": " << ec.message() << "\n";
    return 2;
  }
  nlohmann::ordered_json line;
  if (command == "stats")
    line["stats"] = std::move(stats);
  else
    line["rooms"] = std::move(all);
  out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

}  // namespace zv::server::room
