// zenvora-server's default ports: its --help, the client's settings and the
// room protocol's document all name the same ones.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/engine.h"
#include "support/temp_dir.h"
#include "tools/child_process.h"
#include "wire/backend_port.h"
#include "wire/ludo/ludo_tags.h"
#include "wire/teenpatti/teenpatti_tags.h"

namespace zv::server {
namespace {

using namespace std::chrono_literals;

// Takes the three default ports from the wire constants and requires the program's help text, the
// room protocol document and a default-constructed Settings to show the same numbers. Changing a
// constant therefore means updating those places too.
TEST(ServerProgram, HelpDocsAndTheClientsDefaultsNameTheSamePorts) {
  const std::string http = std::to_string(wire::kDefaultBackendPort);
  const std::string ludo = std::to_string(wire::ludo::kDefaultRoomPort);
  const std::string teenPatti = std::to_string(wire::teenpatti::kDefaultRoomPort);

  test::TempDir dir;
  {
    // Both output streams go to files, which are read only after the child has exited.
    test::ChildProcess help({ZENVORA_SERVER, "--help"}, dir.path() / "out", dir.path() / "err");
    EXPECT_EQ(help.wait(30s), 0);
  }
  const std::string out = test::slurp(dir.path() / "out");
  // The character after the number is part of the match: without it, a default of 80 would also be
  // found in "--http-port 8080".
  EXPECT_NE(out.find("--http-port " + http + ","), std::string::npos) << out;
  EXPECT_NE(out.find("--ludo-port " + ludo + ","), std::string::npos) << out;
  EXPECT_NE(out.find("--teenpatti-port " + teenPatti + "\n"), std::string::npos) << out;

  const std::string protocol = test::slurp(ZENVORA_ROOM_PROTOCOL_DOC);
  EXPECT_NE(protocol.find("Ludo on port " + ludo + ","), std::string::npos);
  EXPECT_NE(protocol.find("Teen Patti on port " + teenPatti + " "), std::string::npos);

  const Settings client;
  EXPECT_EQ(client.accountUrl, "http://127.0.0.1:" + http + "/app/index.php");
  EXPECT_EQ(client.ludoUrl, "http://127.0.0.1:" + http + "/app/ludo/index.php");
}

}  // namespace
}  // namespace zv::server
