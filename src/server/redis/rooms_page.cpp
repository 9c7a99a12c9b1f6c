/*
 * Turns the flat replies of the kRooms script into room listings, and follows its cursor to gather
 * whole clusters. readRoomsPage makes one script call and reports failure through page.error;
 * readClusterRooms repeats it over a link of its own, starting each page at the previous one's
 * next, and looks up the address of each room's node along the way. Numbers, properties and user
 * lists that do not parse become zeros or empty containers instead of failing the page.
 */
#include "server/redis/rooms_page.h"

#include <charconv>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "server/redis/redis_scripts.h"

namespace zv::server::redis {
namespace {

using Json = nlohmann::json;

// The entire text must be a number that fits T, otherwise the result is 0: "12" gives 12, but
// "12x", "" and an overflowing value give 0.
template <typename T>
T whole(const std::string& text) {
  T v{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  return ec == std::errc() && end == text.data() + text.size() ? v : T{};
}

room::Properties properties(const std::string& text) {
  room::Properties out;
  auto j = Json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  for (auto& [k, v] : j.items())
    if (v.is_string()) out[k] = v.get<std::string>();
  return out;
}

std::vector<std::string> users(const std::string& text) {
  std::vector<std::string> out;
  auto j = Json::parse(text, nullptr, false);
  if (!j.is_array()) return out;
  for (auto& v : j)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

}  // namespace

RoomsPage readRoomsPage(RedisLink& link, const std::string& prefix, const std::string& after,
                        int count) {
  RoomsPage page;
  auto v = link.script(scripts::kRooms, {prefix, after, std::to_string(count)});
  if (!v.ok() || v.kind != RedisValue::Kind::Array || v.items.empty()) {
    page.error = v.ok() ? std::string("an empty answer") : v.text;
    return page;
  }
  // Each room: id, name, owner, max, props, users, node, members, holds.
  for (std::size_t i = 1; i + 9 <= v.items.size(); i += 9) {
    // Item 0 is the cursor, so rooms start at 1: 19 items hold two rooms, at 1 and 10, and a
    // trailing group of fewer than nine is left out.
    ListedRoom l;
    l.listing.id = whole<std::uint32_t>(v.str(i));
    l.listing.name = v.str(i + 1);
    l.listing.owner = v.str(i + 2);
    l.listing.maxUsers = whole<int>(v.str(i + 3));
    l.listing.properties = properties(v.str(i + 4));
    l.listing.users = users(v.str(i + 5));
    l.node = v.str(i + 6);
    l.members = whole<int>(v.str(i + 7));
    l.reserved = static_cast<int>(v.items[i + 8].integer);
    page.rooms.push_back(std::move(l));
  }
  page.next = v.str(0);
  return page;
}

bool readClusterRooms(const RedisAddress& address, const std::vector<std::string>& clusters,
                      std::vector<room::ClusterRoom>& out, std::string& error) {
  using namespace std::chrono_literals;
  RedisLink link(address, 2000ms);
  for (const auto& cluster : clusters) {
    const std::string prefix = cluster + ":";
    // Filled on first sight of a node, so a node costs one GET per cluster however many rooms it
    // holds.
    std::map<std::string, std::string> nodes;  // id -> address
    std::unordered_set<std::uint32_t> seen;
    std::string after = "0";
    do {
      auto page = readRoomsPage(link, prefix, after);
      if (!page.error.empty()) {
        error = "cannot read the rooms of " + cluster + " on redis " + address.text() + ": " +
                page.error;
        // Rooms gathered before the failure stay in out.
        return false;
      }
      for (auto& l : page.rooms) {
        // A room seen twice (its order given anew by a restarted Redis) once.
        if (!seen.insert(l.listing.id).second) continue;
        auto [it, fresh] = nodes.try_emplace(l.node);
        if (fresh) {
          auto a = link.command({"GET", prefix + "node:" + l.node});
          if (!a.ok()) {
            error = "cannot read the nodes of " + cluster + " on redis " + address.text() + ": " +
                    a.text;
            return false;
          }
          it->second = a.text;
        }
        out.push_back({it->second, std::move(l.listing)});
      }
      after = page.next;
    } while (!after.empty());
  }
  return true;
}

}  // namespace zv::server::redis
