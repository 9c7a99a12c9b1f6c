// The window at rest: with real pacing it runs frames only while the engine
// wants them and draws only what changed, yet a change made between frames,
// a routine's deadline and an animation are all drawn. Counts of frames, not
// times, are checked: a loaded machine draws fewer frames, never more.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <ctime>

#include "platform/sdl/window_host.h"
#include "support/temp_dir.h"
#include "xvfb_display.h"

namespace zv::test {
namespace {

struct Later : Component {
  ZV_COMPONENT(Later)
 public:
  void start() override { startRoutine(show()); }
  Routine show() {
    co_await wait(0.3);
    node().setText("later");
  }
};

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

TEST(WindowRest, AScreenWhereNothingMovesCostsNoFramesAndWhatChangesIsDrawn) {
  ZV_NEED_DISPLAY();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir assets;
  assets.write("scenes/T.json", R"({"nodes": [{"name": "Canvas", "size": [720, 1280],
    "children": [
      {"name": "Panel", "size": [400, 400], "image": "Common/popup"},
      {"name": "Title", "pos": [0, 300], "size": [400, 80], "text": {"text": "Hello"}},
      {"name": "Note", "pos": [0, -300], "size": [400, 80], "text": {"text": ""}}]}]})");
  Registry registry;
  registry.component<Later>();
  sdl::WindowHostOptions o;
  o.assetsDir = assets.path();
  o.window.width = 360;
  o.window.height = 640;
  o.window.renderer = sdl::RendererChoice::Software;
  sdl::WindowHost host(o, registry);
  ASSERT_FALSE(host.engine().openScene("T"));
  host.runFor(0.3);  // the first drawings, and the bakes after them
  ASSERT_GT(host.framesDrawn(), 0);

  auto counts = [&](double seconds) {
    const auto stepped = host.framesStepped(), drawn = host.framesDrawn();
    host.runFor(seconds);
    return std::pair{host.framesStepped() - stepped, host.framesDrawn() - drawn};
  };
  // At rest: no frames to speak of, no drawings, and the wait is a sleep.
  const double cpu = threadCpuSeconds();
  auto [stepped, drawn] = counts(0.5);
  EXPECT_LE(stepped, 1);
  EXPECT_EQ(drawn, 0);
  EXPECT_LT(threadCpuSeconds() - cpu, 0.1) << "the window spins instead of sleeping";

  // A change made between frames (as a script command makes it) is drawn.
  host.engine().scene()->find("Title")->setText("Bye");
  std::tie(stepped, drawn) = counts(0.2);
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, 4);

  // An event is drawn (a key nobody answers changes nothing else).
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.windowID = host.window().id();
  e.key.keysym.sym = SDLK_F5;
  SDL_PushEvent(&e);
  std::tie(stepped, drawn) = counts(0.2);
  EXPECT_GE(drawn, 1);
  EXPECT_LE(drawn, 4);

  // An animation gets a frame and a drawing at every refresh while it runs.
  host.engine().scene()->tweens().move(*host.engine().scene()->find("Panel"), {100, 0, 0}, 0.5);
  std::tie(stepped, drawn) = counts(0.6);
  EXPECT_GE(stepped, 10);
  EXPECT_GE(drawn, 10);
  std::tie(stepped, drawn) = counts(0.5);
  EXPECT_LE(stepped, 1);
  EXPECT_EQ(drawn, 0);

  // A routine's deadline wakes the window, whose frame draws what it did.
  Node* note = host.engine().scene()->find("Note");
  note->addComponent<Later>();
  std::tie(stepped, drawn) = counts(0.6);
  EXPECT_EQ(note->textValue(), "later");
  EXPECT_GE(drawn, 2);  // the start, and the routine's change
  EXPECT_LE(stepped, 10) << "a routine waiting on time costs frames only at its deadline";
}

}  // namespace
}  // namespace zv::test
