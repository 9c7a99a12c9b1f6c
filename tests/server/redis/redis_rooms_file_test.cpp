// The operators' list of a cluster: each node's file lists the rooms of that
// node alone (from its memory, however large the cluster), `admin rooms`
// joins the files of the nodes that share a data folder, and `admin rooms
// --presence` reads every node's rooms from Redis once.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "server/redis/rooms_page.h"
#include "server/room/room_admin.h"
#include "support/temp_dir.h"
#include "two_nodes.h"

namespace zv::server::redis {
namespace {

using namespace std::chrono_literals;
using room::testing::Json;
using room::testing::WsClient;

class RoomsFileTest : public testing::TwoNodes {
 protected:
  void adjustServer(room::RoomServerOptions& s, const RedisRooms& rooms) override {
    s.roomsFile = room::roomsFileIn(dir_.path(), "test", rooms.node());
    s.roomsFileEvery = 100ms;
  }

  // user's session on n, in a room of its own there: the room's id.
  std::string roomOn(const Node& n, const std::string& user) {
    auto c = std::make_unique<WsClient>(n.port);
    auto r = c->connect(user, "t-" + user);
    EXPECT_TRUE(r && (*r)["result"] == 0) << (r ? r->dump() : "no reply");
    std::optional<Json> made;
    // Tables are made once the cluster has settled.
    for (int i = 0; i < 30; ++i) {
      c->op({{"op", "createRoom"},
             {"name", user + "'s"},
             {"owner", "ludo"},
             {"maxUsers", 4},
             {"properties", {{"fee", "100"}}}});
      made = c->readOp("createRoom");
      if (!made || (*made)["result"] != room::Result::ConnectionError) break;
      std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(made && (*made)["result"] == 0) << (made ? made->dump() : "no reply");
    const std::string id = made ? made->value("roomId", "") : "";
    c->op({{"op", "joinRoom"}, {"roomId", id}});
    auto joined = c->readOp("joinRoom");
    EXPECT_TRUE(joined && (*joined)["result"] == 0) << (joined ? joined->dump() : "no reply");
    clients_.push_back(std::move(c));
    return id;
  }

  // The ids n's file lists once it lists `count` rooms (within 3 s).
  std::vector<std::string> listed(const Node& n, std::size_t count) {
    const auto file = room::roomsFileIn(dir_.path(), "test", n.rooms->node());
    std::vector<std::string> ids;
    for (int i = 0; i < 300; ++i) {
      ids.clear();
      auto j = Json::parse(std::ifstream(file), nullptr, false);
      if (j.is_object() && j["rooms"].is_array())
        for (auto& r : j["rooms"]) ids.push_back(r.value("id", ""));
      if (ids.size() >= count) break;
      std::this_thread::sleep_for(10ms);
    }
    return ids;
  }

  // `admin ARGS`'s rooms: id -> the row.
  std::map<std::string, Json> admin(std::vector<std::string> args) {
    std::ostringstream out, err;
    const RedisAddress at = redis_.address();
    auto cluster = [at](const std::string& url, std::vector<room::ClusterRoom>& rooms,
                        std::string& error) {
      EXPECT_EQ(url, "redis://" + at.text());
      return readClusterRooms(at, {"two-nodes"}, rooms, error);
    };
    EXPECT_EQ(room::runRoomsAdmin(args, out, err, cluster), 0) << err.str();
    std::map<std::string, Json> rows;
    auto j = Json::parse(out.str(), nullptr, false);
    EXPECT_TRUE(j.is_object() && j["rooms"].is_array()) << out.str();
    if (j.is_object() && j["rooms"].is_array())
      for (auto& r : j["rooms"]) rows[r.value("id", "")] = r;
    return rows;
  }

  zv::test::TempDir dir_;
  std::vector<std::unique_ptr<WsClient>> clients_;
};

TEST_F(RoomsFileTest, EachNodesFileListsItsOwnRoomsAndAdminListsEveryNodesFromFilesOrRedis) {
  const std::string onA = roomOn(a_, "ann"), onB = roomOn(b_, "bob");
  const std::string alsoOnB = roomOn(b_, "cat");
  ASSERT_FALSE(onA.empty() || onB.empty() || alsoOnB.empty());
  EXPECT_EQ(listed(a_, 1), std::vector<std::string>{onA}) << dumpLog();
  EXPECT_EQ(listed(b_, 2), (std::vector<std::string>{onB, alsoOnB})) << "oldest first";

  // The files of the nodes on this folder together.
  auto files = admin({"--data", dir_.path().string(), "rooms"});
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[onA]["port"], a_.port);
  EXPECT_EQ(files[onB]["port"], b_.port);
  EXPECT_EQ(files[alsoOnB]["users"], Json::array({"cat"}));

  // From Redis, with no data folder: the same rooms, with their nodes' addresses.
  auto shared = admin({"rooms", "--presence", "redis://" + redis_.address().text()});
  ASSERT_EQ(shared.size(), 3u);
  EXPECT_EQ(shared[onA]["address"], a_.address());
  EXPECT_EQ(shared[onA]["port"], a_.port);
  EXPECT_EQ(shared[onB]["address"], b_.address());
  EXPECT_EQ(shared[onB]["name"], "bob's");
  EXPECT_EQ(shared[onB]["owner"], "ludo");
  EXPECT_EQ(shared[onB]["maxUsers"], 4);
  EXPECT_EQ(shared[onB]["properties"], Json({{"fee", "100"}}));
  EXPECT_EQ(shared[onB]["users"], Json::array({"bob"}));

  // A node that stops takes its file away; a killed one's is left out.
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  dir_.write("rooms-test-killed.json",
             Json({{"server", "test rooms"},
                   {"port", 1},
                   {"pid", gone},
                   {"rooms", Json::array({{{"id", "999999"}, {"users", Json::array()}}})}})
                 .dump());
  b_.server->stop();
  auto after = admin({"--data", dir_.path().string(), "rooms"});
  EXPECT_EQ(after.size(), 1u);
  EXPECT_TRUE(after.count(onA));
}

TEST_F(RoomsFileTest, AdminRefusesStatsFromRedisAndSaysWhenRedisCannotBeRead) {
  std::ostringstream out, err;
  auto never = [](const std::string&, std::vector<room::ClusterRoom>&, std::string&) {
    ADD_FAILURE() << "stats are not read from Redis";
    return false;
  };
  EXPECT_EQ(room::runRoomsAdmin({"stats", "--presence", "redis://127.0.0.1:1"}, out, err, never),
            2);
  EXPECT_NE(err.str().find("--data"), std::string::npos) << err.str();

  std::vector<room::ClusterRoom> rooms;
  std::string error;
  redis_.stop();
  EXPECT_FALSE(readClusterRooms(redis_.address(), {"two-nodes"}, rooms, error));
  EXPECT_NE(error.find("cannot read the rooms of two-nodes"), std::string::npos) << error;
}

}  // namespace
}  // namespace zv::server::redis
