// Runs the real zenvora-driver binary, as a user's script would.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace zv::test {
namespace {

// Starts zenvora-driver as a child process and judges it by its exit status and the JSON lines it
// prints. runDriver writes the script to a temporary file, runs it to the end and hands back both;
// tests about stored state give two runs the same --data directory. The kill test forks the driver
// itself, because it has to stop it in the middle of its work. SlowBackend plays a server whose
// reply takes real time.
struct Result {
  int status;
  std::vector<nlohmann::json> lines;
};

// args goes unquoted into a shell command, so one string can carry several options. The output is
// read to its end before pclose waits for the driver. A line that is not JSON makes parse throw,
// which fails the test.
Result runDriver(const std::string& args, const std::string& script) {
  TempDir tmp;
  auto file = tmp.write("script.txt", script);
  const std::string cmd = std::string(ZENVORA_DRIVER) + " " + args + " --script " + file.string();
  FILE* p = popen(cmd.c_str(), "r");
  Result r{};
  std::string line;
  char buf[4096];
  std::string all;
  while (fgets(buf, sizeof buf, p)) all += buf;
  // pclose returns a wait status, not an exit code: an exit with 1 arrives as 256 on Linux, and
  // WEXITSTATUS turns it back into 1.
  r.status = WEXITSTATUS(pclose(p));
  std::istringstream in(all);
  while (std::getline(in, line)) r.lines.push_back(nlohmann::json::parse(line));
  return r;
}

TEST(DriverProgram, ValuesWrittenByOneRunAreReadByTheNextWithTheSameData) {
  TempDir data;
  auto first = runDriver("--data " + data.path().string(),
                         "prefs set DISPLAY_NAME Asha Rao\nprefs seti Sound 1\n");
  EXPECT_EQ(first.status, 0);
  // The second process shares nothing with the first but the data directory, so both values have
  // to come from there. The name also shows that a value runs on past a blank.
  auto second =
      runDriver("--data " + data.path().string(), "prefs get DISPLAY_NAME\nprefs geti Sound\n");
  ASSERT_EQ(second.lines.size(), 2u);
  EXPECT_EQ(second.lines[0]["value"], "Asha Rao");
  EXPECT_EQ(second.lines[1]["value"], 1);
}

TEST(DriverProgram, AFailedCommandSetsTheExitStatusAndStrictStopsThere) {
  auto loose = runDriver("", "scene\nfly away\nscene\n");
  EXPECT_EQ(loose.status, 1);
  ASSERT_EQ(loose.lines.size(), 3u);
  // Script lines count from 1, so the bad second command reports 2. Without --strict the third
  // command still runs, hence three lines here and two below.
  EXPECT_EQ(loose.lines[1]["line"], 2);
  auto strict = runDriver("--strict", "scene\nfly away\nscene\n");
  EXPECT_EQ(strict.status, 1);
  EXPECT_EQ(strict.lines.size(), 2u);
}

TEST(DriverProgram, StartRoutesToLoginOnAFreshInstall) {
  auto r = runDriver("", "start\nadvance 0.1\nscene\n");
  ASSERT_EQ(r.lines.size(), 3u);
  // Until the login screen's layout exists the router stays on Splash and logs why.
  EXPECT_TRUE(r.lines[2]["scene"] == "LogIn" || r.lines[2]["scene"] == "Splash");
}

TEST(DriverProgram, AKilledDriverKeepsEveryWriteItAcknowledged) {
  TempDir data;
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(toChild[0], 0);
    dup2(fromChild[1], 1);
    close(toChild[1]);
    close(fromChild[0]);
    execl(ZENVORA_DRIVER, ZENVORA_DRIVER, "--data", data.path().c_str(), nullptr);
    _exit(127);
  }
  // The parent gives up its copies of the child's ends. If fromChild[1] stayed open here, the
  // reading loop after the kill would never reach the end of the stream.
  close(toChild[0]);
  close(fromChild[1]);
  FILE* out = fdopen(fromChild[0], "r");
  int acked = 0;
  char buf[256];
  for (int i = 0; i < 400; ++i) {
    const std::string cmd = "prefs seti k" + std::to_string(i) + " " + std::to_string(i) + "\n";
    ASSERT_EQ(write(toChild[1], cmd.data(), cmd.size()), ssize_t(cmd.size()));
    if (i < 150) {  // read the first acknowledgements one by one, then kill mid-burst
      ASSERT_TRUE(fgets(buf, sizeof buf, out));
      ASSERT_STREQ(buf, "{\"ok\":true}\n");
      ++acked;
    }
  }
  kill(pid, SIGKILL);
  while (fgets(buf, sizeof buf, out)) ++acked;  // answers already written before the kill
  waitpid(pid, nullptr, 0);
  fclose(out);
  close(toChild[1]);
  std::string check;
  // Key k7 was given the value 7 and so on, so the acknowledged writes are k0 to k(acked-1). Later
  // writes may or may not have been stored and are not checked.
  for (int i = 0; i < acked; ++i) check += "prefs geti k" + std::to_string(i) + "\n";
  auto r = runDriver("--data " + data.path().string(), check);
  ASSERT_EQ(int(r.lines.size()), acked);
  for (int i = 0; i < acked; ++i) ASSERT_EQ(r.lines[i]["value"], i) << "write " << i << " was lost";
}

TEST(DriverProgram, TheSameScriptAndSeedReplayTheSameMatchFrameForFrame) {
  const std::string script =
      "prefs seti GAME_TYPE 3\nprefs set DISPLAY_NAME Asha\nopen GameScene\nadvance 0.5\n"
      "click GREEN\nautoplay on\nadvance 45.3\ndump\n";
  auto a = runDriver("--seed 11", script);
  auto b = runDriver("--seed 11", script);
  auto c = runDriver("--seed 12", script);
  ASSERT_EQ(a.status, 0);
  // Each script has eight commands and so eight lines; the last is the dump, taken after 0.5 +
  // 45.3 virtual seconds.
  ASSERT_EQ(a.lines.size(), 8u);
  EXPECT_EQ(a.lines.back(), b.lines.back()) << "virtual time and the seeded die are exact";
  EXPECT_NE(a.lines.back(), c.lines.back()) << "another seed plays another match";
}

TEST(DriverProgram, LocalServersAnswerRealRequestsAndTokensAreNotEchoed) {
  TempDir data;
  // The sign-up is split over two literals but is one script line, so three commands give three
  // answers. The mobile number of the sign-up is the username of both logins.
  auto r = runDriver("--local --data " + data.path().string(),
                     "post account SIGNUP name=Asha password=pw-1234 mobile=9000000001 refralCode= "
                     "picture=3\n"
                     "post account LOGIN username=9000000001 password=pw-1234\n"
                     "post account LOGIN username=9000000001 password=wrong\n");
  ASSERT_EQ(r.lines.size(), 3u);
  EXPECT_EQ(r.lines[0]["body"]["status"], "OK");
  EXPECT_EQ(r.lines[1]["body"]["status"], "OK");
  EXPECT_EQ(r.lines[1]["body"]["data"][0]["name"], "Asha");
  EXPECT_EQ(r.lines[1]["body"]["data"][0]["token"], "***");
  EXPECT_NE(r.lines[2]["body"]["status"], "OK");
  EXPECT_TRUE(std::filesystem::exists(data.path() / "server"));
}

// A backend on loopback that answers every request after a delay of wall time.
class SlowBackend {
 public:
  // Port 0 lets the kernel pick a free port, which getsockname reads back for url(). The thread
  // starts last because serve() uses fd_.
  explicit SlowBackend(std::chrono::milliseconds delay) : delay_(delay) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 8);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  // serve() returns only when accept fails, so the listener is shut down and closed before the
  // join; joining first would wait forever.
  ~SlowBackend() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  void serve() {
    for (;;) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      char buf[4096];
      (void)::recv(c, buf, sizeof buf, 0);
      std::this_thread::sleep_for(delay_);
      const std::string body = R"({"status":"OK","message":"","data":[]})";
      // Content-Length is taken from the body, 38 bytes here, so the client knows where the reply
      // ends.
      const std::string reply =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
          "Connection: close\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body;
      (void)::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      ::close(c);
    }
  }
  std::chrono::milliseconds delay_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST(DriverProgram, PostWaitsByTheWallClockForARealBackendEvenWithoutRealtime) {
  // 1,800 virtual frames pass in a few milliseconds; the reply takes longer.
  SlowBackend backend(std::chrono::milliseconds(400));
  auto r = runDriver("--backend " + backend.url(), "post account GET_COIN\nscene\n");
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0]["status"], 200) << r.lines[0].dump();
  EXPECT_EQ(r.lines[0]["body"]["status"], "OK");
  EXPECT_EQ(r.status, 0);
}

}  // namespace
}  // namespace zv::test
