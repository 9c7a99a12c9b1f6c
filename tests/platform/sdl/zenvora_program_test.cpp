// The zenvora program end to end: a script that plays a practice match in the
// window and takes a screenshot, and what happens without a display.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/temp_dir.h"
#include "xvfb_display.h"

extern char** environ;

#ifdef ZENVORA_PROGRAM
namespace zv::test {
namespace {

// Runs the built zenvora program as a child process and judges it by its exit status, its output
// and the screenshot it saves. Most of the work goes through runZenvora, which waits for the
// program and leaves its two output streams in files that slurp reads back. The test that takes
// the display away uses a pipe instead, because it has to act while the program is still running.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs zenvora with args and the environment prefix env; returns its exit status.
int runZenvora(const TempDir& dir, const std::string& env, const std::string& args) {
  // A shell runs this line: env stays unquoted so that its NAME=value words act as assignments,
  // while the paths are in single quotes. Each run overwrites "out" and "err".
  const std::string cmd = env + " '" + std::string(ZENVORA_PROGRAM) + "' " + args + " > '" +
                          (dir.path() / "out").string() + "' 2> '" + (dir.path() / "err").string() +
                          "'";
  const int status = std::system(cmd.c_str());
  // A run that did not exit normally gives -1, which no real exit status can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZenvoraProgramTest, AScriptPlaysAPracticeMatchAndScreenshotsTheBoard) {
  // Sets DISPLAY in this process, and the child inherits it.
  ZV_NEED_DISPLAY();
  TempDir dir;
  const auto png = dir.path() / "match.png";
  dir.write("script",
            "prefs seti GAME_TYPE 3\nprefs set DISPLAY_NAME Asha\nopen GameScene\n"
            "advance 0.5\nclick GREEN\nautoplay on\nadvance 4\nscreenshot " +
                png.string() + "\nscene\n");
  const int status =
      runZenvora(dir, "SDL_AUDIODRIVER=dummy",
                 "--software --size 360x640 --data '" + (dir.path() / "data").string() +
                     "' --script '" + (dir.path() / "script").string() + "'");
  const std::string out = slurp(dir.path() / "out");
  ASSERT_EQ(status, 0) << out << slurp(dir.path() / "err");
  EXPECT_NE(out.find("\"placeholders\":[]"), std::string::npos) << out;
  EXPECT_NE(out.find("{\"scene\":\"GameScene\"}"), std::string::npos) << out;

  // The four seat colours of the board are plainly there.
  SDL_Surface* loaded = IMG_Load(png.c_str());
  ASSERT_NE(loaded, nullptr) << IMG_GetError();
  // Converted to a known layout, because the shifts below expect alpha, red, green and blue from
  // the top byte down.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  EXPECT_EQ(s->w, 720);
  EXPECT_EQ(s->h, 1280);
  int red = 0, green = 0, yellow = 0, blue = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
      const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
      // Each comparison adds 0 or 1. The ranges do not overlap, so a pixel counts for one colour
      // at most: 0xFFE01020 has r 224, g 16, b 32 and counts as red.
      red += r > 200 && g < 60 && b < 60;
      green += g > 150 && r < 190 && r > 90 && b < 60;
      yellow += r > 220 && g > 160 && b < 60;
      blue += b > 200 && r < 60 && g > 100;
    }
  SDL_FreeSurface(s);
  // The image has 921,600 pixels, so each colour must fill a little over half a percent of it;
  // stray pixels are not enough.
  EXPECT_GT(red, 5000);
  EXPECT_GT(green, 5000);
  EXPECT_GT(yellow, 5000);
  EXPECT_GT(blue, 5000);
}

// SDL's start opens the D-Bus session, which without a session bus forks a
// helper to launch one; a child forked while other threads run can stall on
// a lock one of them held (it did under ASan, with the program waiting on
// its pipe for ever). So the window's libraries start before any thread of
// the program's. The session address here is the test's own socket: when
// the program calls it, its threads are counted, then the call is dropped.
TEST(ZenvoraProgramTest, TheWindowsLibrariesStartBeforeAnyOtherThreadOfTheProgram) {
  ZV_NEED_DISPLAY();
  TempDir dir;
  dir.write("script", "scene\n");
  const auto bus = dir.path() / "bus";
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  ASSERT_LT(bus.string().size(), sizeof at.sun_path);
  bus.string().copy(at.sun_path, sizeof at.sun_path - 1);
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(listen(listener, 4), 0);

  std::vector<std::string> env{"DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus.string(),
                               "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DBUS_SESSION_BUS_ADDRESS=", 0) != 0 &&
        std::string(*e).rfind("SDL_AUDIODRIVER=", 0) != 0)
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args{ZENVORA_PROGRAM, "--software",
                                "--size",        "360x640",
                                "--data",        (dir.path() / "data").string(),
                                "--script",      (dir.path() / "script").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string out = (dir.path() / "out").string(), err = (dir.path() / "err").string();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  ASSERT_EQ(spawned, 0);

  // The program waits in its call until the connection goes.
  std::string threads = "the program never called the session bus";
  pollfd p{listener, POLLIN, 0};
  if (poll(&p, 1, 60000) == 1) {
    const int call = accept(listener, nullptr, nullptr);
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("Threads:", 0) == 0) threads = line.substr(line.find_first_not_of(" \t", 8));
    if (call >= 0) close(call);
  }
  close(listener);
  int exit = 0;
  waitpid(pid, &exit, 0);
  EXPECT_EQ(threads, "1") << "threads of the program when its window's libraries started";
  EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << slurp(dir.path() / "out") << slurp(err);
}

TEST(ZenvoraProgramTest, AScriptedRoomTakesTheScriptsRoomCommandsInsteadOfTheRoomServers) {
  ZV_NEED_DISPLAY();
  TempDir dir;
  dir.write("script", "room calls\n");
  const std::string args = "--software --size 360x640 --data '" + (dir.path() / "data").string() +
                           "' --script '" + (dir.path() / "script").string() + "'";
  EXPECT_EQ(runZenvora(dir, "SDL_AUDIODRIVER=dummy", args), 1);  // the room servers answer
  // Checked before the second run, which replaces the output file.
  EXPECT_NE(slurp(dir.path() / "out").find("room scripting is off"), std::string::npos);
  ASSERT_EQ(runZenvora(dir, "SDL_AUDIODRIVER=dummy", "--scripted-room " + args), 0)
      << slurp(dir.path() / "out") << slurp(dir.path() / "err");
  EXPECT_NE(slurp(dir.path() / "out").find("\"calls\":[]"), std::string::npos)
      << slurp(dir.path() / "out");
}

// A person's terminal: where the data and the servers' log are, and at most
// one line about a missing sound device (ALSA's own lines silenced).
TEST(ZenvoraProgramTest, OnItsOwnServersTheTerminalSaysWhereTheDataAndTheLogAreAndNoMore) {
  ZV_NEED_DISPLAY();
  TempDir dir;
  dir.write("script", "advance 1.5\nscene\n");
  const auto data = dir.path() / "data";
  ASSERT_EQ(runZenvora(dir, "env -u ZENVORA_TABLE_BOTS SDL_AUDIODRIVER=alsa",
                       "--software --size 360x640 --data '" + data.string() + "' --script '" +
                           (dir.path() / "script").string() + "'"),
            0)
      << slurp(dir.path() / "err");
  std::istringstream err(slurp(dir.path() / "err"));
  std::vector<std::string> lines;
  for (std::string l; std::getline(err, l);) lines.push_back(l);
  ASSERT_GE(lines.size(), 3u) << slurp(dir.path() / "err");
  EXPECT_EQ(lines[0], "zenvora: starting on its own servers (3 table bots)");
  EXPECT_EQ(lines[1], "zenvora: data folder " + data.string());
  EXPECT_EQ(lines[2], "zenvora: server log " + (data / "server.log").string());
  for (std::size_t i = 3; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind("[warn] Audio: no audio device", 0), 0u) << lines[i];
  EXPECT_LE(lines.size(), 4u) << slurp(dir.path() / "err");
  EXPECT_NE(slurp(data / "server.log").find("info ludo rooms: listening on"), std::string::npos);
}

TEST(ZenvoraProgramTest, WithoutADisplayItExitsWithStatusOneAndSaysWhatToDo) {
  TempDir dir;
  // The prefix overrides DISPLAY for the child alone, so this test needs no Xvfb and leaves the
  // other tests' display as it is.
  const int status = runZenvora(dir, "DISPLAY=:31999 SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy",
                                "--data '" + (dir.path() / "data").string() + "'");
  EXPECT_EQ(status, 1);
  const std::string err = slurp(dir.path() / "err");
  EXPECT_NE(err.find("cannot start the video system"), std::string::npos) << err;
  EXPECT_NE(err.find("xvfb-run"), std::string::npos) << err;
}

TEST(ZenvoraProgramTest, ADisplayThatGoesAwayClosesTheWindowAndEndsTheProgramCleanly) {
  if (!Xvfb::installed()) GTEST_SKIP() << "no Xvfb";
  Xvfb server;
  ASSERT_EQ(server.start(), "");
  TempDir dir;
  dir.write("script",
            "prefs seti GAME_TYPE 3\nopen GameScene\nadvance 0.5\nclick GREEN\n"
            "autoplay on\nadvance 30\nscene\n");
  // The program runs on its own display, which goes away under it once the
  // match is under way (the fourth answer is the colour click's).
  const std::string cmd =
      "DISPLAY=" + server.display() +
      " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
      std::string(ZENVORA_PROGRAM) + "' --software --size 360x640 --data '" +
      (dir.path() / "data").string() + "' --script '" + (dir.path() / "script").string() +
      "' 2> '" + (dir.path() / "err").string() + "'";
  FILE* running = popen(cmd.c_str(), "r");
  ASSERT_NE(running, nullptr);
  std::string out;
  char line[4096];
  for (int answers = 0; answers < 4 && std::fgets(line, sizeof line, running); ++answers)
    out += line;
  server.stop();
  while (std::fgets(line, sizeof line, running)) out += line;
  const int status = pclose(running);
  const std::string err = slurp(dir.path() / "err");
  EXPECT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 1) << err;
  EXPECT_NE(err.find("the display went away"), std::string::npos) << err;
  const std::string serverLog = slurp(dir.path() / "data" / "server.log");
  EXPECT_NE(serverLog.find("rooms: stopped"), std::string::npos)
      << "the servers were stopped: " << serverLog;
  EXPECT_EQ(out.find("scene"), std::string::npos) << "the script stopped with the window: " << out;
}

}  // namespace
}  // namespace zv::test
#endif
