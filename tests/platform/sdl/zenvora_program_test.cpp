// The zenvora program end to end: a script that plays a practice match in the
// window and takes a screenshot, and what happens without a display.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "support/temp_dir.h"
#include "xvfb_display.h"

#ifdef ZENVORA_PROGRAM
namespace zv::test {
namespace {

std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs zenvora with args and the environment prefix env; returns its exit status.
int runZenvora(const TempDir& dir, const std::string& env, const std::string& args) {
  const std::string cmd = env + " '" + std::string(ZENVORA_PROGRAM) + "' " + args + " > '" +
                          (dir.path() / "out").string() + "' 2> '" + (dir.path() / "err").string() +
                          "'";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ZenvoraProgramTest, AScriptPlaysAPracticeMatchAndScreenshotsTheBoard) {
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
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  EXPECT_EQ(s->w, 720);
  EXPECT_EQ(s->h, 1280);
  int red = 0, green = 0, yellow = 0, blue = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
      const int r = int(p >> 16 & 255), g = int(p >> 8 & 255), b = int(p & 255);
      red += r > 200 && g < 60 && b < 60;
      green += g > 150 && r < 190 && r > 90 && b < 60;
      yellow += r > 220 && g > 160 && b < 60;
      blue += b > 200 && r < 60 && g > 100;
    }
  SDL_FreeSurface(s);
  EXPECT_GT(red, 5000);
  EXPECT_GT(green, 5000);
  EXPECT_GT(yellow, 5000);
  EXPECT_GT(blue, 5000);
}

TEST(ZenvoraProgramTest, AScriptedRoomTakesTheScriptsRoomCommandsInsteadOfTheRoomServers) {
  ZV_NEED_DISPLAY();
  TempDir dir;
  dir.write("script", "room calls\n");
  const std::string args = "--software --size 360x640 --data '" + (dir.path() / "data").string() +
                           "' --script '" + (dir.path() / "script").string() + "'";
  EXPECT_EQ(runZenvora(dir, "SDL_AUDIODRIVER=dummy", args), 1);  // the room servers answer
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
