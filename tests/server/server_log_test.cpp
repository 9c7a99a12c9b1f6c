// The servers' log: standard error by default; a capped file for the servers
// a client starts, with only warnings and errors left on the terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "server/accounts/credentials.h"
#include "server/server_log.h"
#include "support/temp_dir.h"
#include "tools/local_servers.h"

namespace zv::server {
namespace {

// Returns the file's bytes untranslated. A file that cannot be opened yields an empty string
// rather than an error, so the bot test below can poll with it before the log exists.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The comparison is exact, so it also pins that a text line on the terminal carries neither a time
// nor a level, just the prefix and the message.
TEST(ServerLog, WithoutAFileEveryLevelGoesToStandardErrorAsBefore) {
  ::testing::internal::CaptureStderr();
  serverLog(ServerLogLevel::Debug, "ludo rooms: refused joinRoomWithProperties of 3: no room");
  serverLog(ServerLogLevel::Error, "request failed: disk full");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zenvora-server: ludo rooms: refused joinRoomWithProperties of 3: no room\n"
            "zenvora-server: request failed: disk full\n");
}

TEST(ServerLog, TheJsonFormatWritesOneObjectALineOnTheTerminalAndInTheFile) {
  zv::test::TempDir dir;
  const auto file = dir.path() / "server.log";
  ServerLogFormat f{};
  ASSERT_TRUE(parseServerLogFormat("json", f));
  // A near miss is refused, not trimmed or lowercased. The format used below is set explicitly, so
  // it does not depend on what this call leaves in f.
  EXPECT_FALSE(parseServerLogFormat("JSON ", f));
  setServerLogFormat(ServerLogFormat::Json);
  ::testing::internal::CaptureStderr();
  // A quote, a newline and a byte that is never valid UTF-8: each would break a JSON line if
  // written through raw.
  serverLog(ServerLogLevel::Info, "room \"7\" made\nby \xFF");
  {
    // While this object lives, the debug line goes to the file alone and the error to both. With
    // the info line logged before it, that makes two lines on each side.
    ScopedServerLogFile log(file);
    serverLog(ServerLogLevel::Debug, "in the file only");
    serverLog(ServerLogLevel::Error, "disk full");
  }
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  // Put back before the first assertion that follows, since a failing ASSERT returns at once and
  // would leave JSON set for later tests in the same process.
  setServerLogFormat(ServerLogFormat::Text);

  auto lines = [](const std::string& text) {
    std::vector<nlohmann::json> out;
    std::istringstream in(text);
    // parse throws on anything but a complete JSON value, so a message's newline written unescaped
    // would split its object and fail here.
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
  };
  auto shown = lines(terminal);
  ASSERT_EQ(shown.size(), 2u) << terminal;
  EXPECT_EQ(shown[0]["level"], "info");
  EXPECT_EQ(shown[0]["message"], "room \"7\" made\nby \xEF\xBF\xBD");  // one line, U+FFFD
  EXPECT_EQ(shown[1]["message"], "disk full");
  const std::string time = shown[0]["time"];
  // Milliseconds are included, as in "2027-01-02T23:40:01.123Z": the point is at index 19, three
  // digits follow, and Z at 23 ends the 24 characters.
  EXPECT_TRUE(time.size() == 24 && time[10] == 'T' && time[19] == '.' && time[23] == 'Z') << time;
  auto kept = lines(slurp(file));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0]["level"], "debug");
  EXPECT_EQ(kept[1]["level"], "error");
}

TEST(ServerLog, AFileTakesEveryLineAndTheTerminalOnlyWarningsAndErrors) {
  zv::test::TempDir dir;
  const auto file = dir.path() / "server.log";
  ::testing::internal::CaptureStderr();
  {
    ScopedServerLogFile log(file);
    serverLog(ServerLogLevel::Debug, "refused joinRoomWithProperties of 3");
    serverLog(ServerLogLevel::Info, "room 1: 3 joined");
    serverLog(ServerLogLevel::Warn, "cannot write rooms.json");
    serverLog(ServerLogLevel::Error, "request failed: disk full");
  }
  // Logged after the scope has ended, so an info line reaches the terminal again and the file
  // stays at four lines.
  serverLog(ServerLogLevel::Info, "after the file");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "zenvora-server: cannot write rooms.json\n"
            "zenvora-server: request failed: disk full\n"
            "zenvora-server: after the file\n");
  std::istringstream in(slurp(file));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 4u) << slurp(file);
  // "2027-01-02T23:40:01Z debug refused ..."
  EXPECT_TRUE(lines[0].size() > 21 && lines[0][10] == 'T' && lines[0][19] == 'Z') << lines[0];
  // The time takes 20 characters, indexes 0 to 19, and a space follows, so the level starts at 21.
  EXPECT_EQ(lines[0].substr(21), "debug refused joinRoomWithProperties of 3");
  EXPECT_EQ(lines[1].substr(21), "info room 1: 3 joined");
  EXPECT_EQ(lines[3].substr(21), "error request failed: disk full");
  // Owner read and write only, mode 0600; the mask leaves out the file type.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(ServerLog, TheFileNeverOutgrowsItsCapAndKeepsTheNewestLines) {
  zv::test::TempDir dir;
  const auto file = dir.path() / "server.log";
  constexpr std::uintmax_t kCap = 4096;
  {
    ServerLogFile log(file, kCap);
    // Each message is at least 46 bytes, so the loop writes over 92,000 bytes, more than twenty
    // times the cap, and the file must roll over repeatedly.
    for (int i = 0; i < 2000; ++i)
      log.write(ServerLogLevel::Info, "line " + std::to_string(i) + std::string(40, '.'));
    log.write(ServerLogLevel::Info, std::string(10000, 'x'));  // longer than the cap alone
    log.write(ServerLogLevel::Info, "the last line");
    EXPECT_EQ(log.previousPath(), dir.path() / "server.log.1");
  }
  const auto older = dir.path() / "server.log.1";
  // Asserted first because file_size throws on a missing path.
  ASSERT_TRUE(std::filesystem::exists(older));
  EXPECT_LE(std::filesystem::file_size(file), kCap);
  EXPECT_LE(std::filesystem::file_size(older), kCap);
  EXPECT_NE(slurp(file).find("the last line\n"), std::string::npos);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
      << "one file and one older file, however much is written";
  // Opened again, the file goes on from its size.
  ServerLogFile again(file, kCap);
  again.write(ServerLogLevel::Info, "reopened");
  EXPECT_LE(std::filesystem::file_size(file), kCap);
}

TEST(ServerLog, ServersStartedForAPersonLogTheBotsRefusedJoinsToTheFileOnly) {
  zv::test::TempDir dir;
  const auto file = dir.path() / LocalServers::kLogFileName;
  ::testing::internal::CaptureStderr();
  std::string text;
  {
    auto o = LocalServers::embedded(1, file);
    o.hashCost = kTestHashCost;
    o.tableBotsAfterSeconds = 0.05;  // the bot asks for a waiting table at once, and again
    // Declared inside the block so that its destructor runs before the capture ends: lines written
    // during shutdown are then covered by the check on the terminal too.
    LocalServers servers(dir.path() / "server", o);
    // Twenty seconds is a ceiling, not a wait: the loop leaves as soon as the refusal shows up,
    // and on a timeout the expectations below fail and print the log.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      text = slurp(file);
      if (text.find("debug ludo rooms: refused joinRoomWithProperties") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  const std::string terminal = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(text.find("info ludo rooms: listening on 127.0.0.1:"), std::string::npos) << text;
  EXPECT_NE(text.find("debug ludo rooms: refused joinRoomWithProperties"), std::string::npos)
      << text;
  // Read afresh, because text was taken while the servers were still running and cannot hold what
  // they log on stopping.
  EXPECT_NE(slurp(file).find("info ludo rooms: stopped"), std::string::npos)
      << "the servers' last lines reach the file";
  EXPECT_EQ(terminal, "");
}

}  // namespace
}  // namespace zv::server
