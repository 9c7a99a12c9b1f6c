// The window as a player meets it: mouse and touch through the engine's input
// path, the back key, typing, screenshots, the device services, resizing,
// and a window that cannot be opened. Each test opens a real window on a
// private Xvfb display.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/sdl/device_overlay.h"
#include "platform/sdl/text_editor.h"
#include "platform/sdl/window_device.h"
#include "platform/sdl/window_host.h"
#include "support/temp_dir.h"
#include "xvfb_display.h"

namespace zv::test {
namespace {

// Drives a whole WindowHost by pushing SDL events into its queue and stepping frames by hand, then
// checks what reached the scene. The fixture writes two scenes, a plain one opened for each test
// and a sign-up form that some tests open instead. Their bindings and components report into
// static counters and a list of texts, which tests read after each event. Positions are design
// points on a 720 by 1280 canvas with the origin in the middle and y upwards, turned into window
// pixels by the host's own view.
struct Probe : Component {
  ZV_COMPONENT(Probe)
 public:
  static inline int clicks = 0, taps = 0, backs = 0;
  static inline std::vector<std::string> edits;
  void update() override {
    if (engine().input().backPressed()) ++backs;
  }
};

struct Token : Component {
  ZV_COMPONENT(Token)
 public:
  void onTap() override { ++Probe::taps; }
  bool takesTaps() const override { return true; }
};

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come first: it points DISPLAY at the private server before SDL opens a window. When it
    // skips or fails it returns from SetUp, host stays null, and the test body does not run.
    ZV_NEED_DISPLAY();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    registry.component<Probe>();
    registry.component<Token>();
    registry.operation<Probe>("click", [](Probe&, const OpArgs&) { ++Probe::clicks; });
    // Reads the field at the moment the binding runs, so the recorded text also proves that the
    // edit was stored before its binding was called.
    registry.operation<Probe>("edited", [](Probe& p, const OpArgs&) {
      Probe::edits.push_back(p.node().scene().find("Canvas/Name")->input->text);
    });
    // Looks the fields up below the Probe's own node, so it works only where Probe sits on their
    // parent, as on the form's Card. Texts "a", "bc" and "d" are recorded as "a|bc|d".
    registry.operation<Probe>("sent", [](Probe& p, const OpArgs&) {
      std::string texts;
      for (const char* f : {"Name", "Mobile", "Pass"})
        texts += (texts.empty() ? "" : "|") + p.node().find(f)->input->text;
      Probe::edits.push_back(texts);
    });
    // These are static and shared by all tests in the program, so counts left by an earlier test
    // would break the exact comparisons below.
    Probe::clicks = Probe::taps = Probe::backs = 0;
    Probe::edits.clear();
    assets.write("scenes/T.json", R"({"nodes": [{"name": "Canvas", "size": [720, 1280],
      "components": [{"type": "Probe"}], "children": [
        {"name": "Button", "pos": [0, 300], "size": [200, 100], "image": "Common/button_green",
         "button": {"onClick": ["Probe.click"]}},
        {"name": "Token", "pos": [-200, 0], "size": [60, 60], "image": "LudoImage/goti",
         "components": [{"type": "Token"}]},
        {"name": "Name", "pos": [0, -300], "size": [400, 80], "image": "Common/popup",
         "input": {"text": "", "onEndEdit": ["Probe.edited"]}}]}]})");
    // A sign-up form: three fields and the main button, on a card.
    assets.write("scenes/Form.json", R"({"nodes": [{"name": "Canvas", "size": [720, 1280],
      "image": "Splash/background", "children": [
        {"name": "Card", "size": [600, 800], "image": "Common/panel",
         "components": [{"type": "Probe"}], "children": [
          {"name": "Name", "pos": [0, 250], "size": [500, 80], "image": "Common/popup", "input": {}},
          {"name": "Mobile", "pos": [0, 120], "size": [500, 80], "image": "Common/popup",
           "input": {}},
          {"name": "Pass", "pos": [0, -10], "size": [500, 80], "image": "Common/popup",
           "input": {"masked": true}},
          {"name": "Send", "pos": [0, -200], "size": [300, 90], "image": "Common/button_green",
           "button": {"main": true, "onClick": ["Probe.sent"]}}]}]}]})");
    // Stands in for the desktop's address handler: it writes its first argument to the file
    // "opened", replacing what was there.
    handler = assets.write("opener", "#!/bin/sh\nprintf '%s' \"$1\" > '" +
                                         (assets.path() / "opened").string() + "'\n");
    chmod(handler.c_str(), 0700);
    sdl::WindowHostOptions o;
    o.assetsDir = assets.path();
    // Half the canvas size each way, so the canvas fills the window without bars at a scale of
    // 0.5.
    o.window.width = 360;
    o.window.height = 640;
    o.window.renderer = sdl::RendererChoice::Software;
    o.urlOpener = handler.string();
    host = std::make_unique<sdl::WindowHost>(o, registry);
    host->setPaced(false);
    ASSERT_FALSE(host->engine().openScene("T"));
    host->frame();
  }

  // A mouse button event at a design point, then a frame.
  void mouse(Uint32 type, Vec2 design) {
    const sdl::PixelPoint px = host->window().view().toPixels(design);
    SDL_Event e{};
    e.type = type;
    e.button.windowID = host->window().id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = int(px.x);
    e.button.y = int(px.y);
    SDL_PushEvent(&e);
    // The event only waits in SDL's queue until a frame takes it, so stepping here lets callers
    // check the result at once.
    host->frame();
  }
  void clickAt(Vec2 design) {
    mouse(SDL_MOUSEBUTTONDOWN, design);
    mouse(SDL_MOUSEBUTTONUP, design);
  }
  // Pushes a key press alone, with no release and no text. SDL reports typed characters as
  // separate events, which is why letters go through typeText().
  void key(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = host->window().id();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    host->frame();
  }
  // Keys reach the window as text only while SDL's text input is on, as
  // with a real keyboard: typing while it is off is lost.
  void typeText(const char* text) {
    if (!SDL_IsTextInputActive()) {
      host->frame();
      return;
    }
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = host->window().id();
    // The event's buffer is a small fixed array and longer text is cut to fit, so type long text
    // in several calls.
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
    host->frame();
  }
  // The screenshot's pixel at a design point.
  SDL_Color shot(Vec2 design) {
    // The picture has the canvas's design size, not the window's, so a design point maps by
    // shifting the origin to the top left and flipping y: {0, 300} is pixel (360, 340).
    const auto file = assets.path() / "shot.png";
    EXPECT_FALSE(host->screenshot(file));
    SDL_Surface* s = IMG_Load(file.c_str());
    EXPECT_NE(s, nullptr);
    SDL_Color c{};
    if (!s) return c;
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    const Uint32 p = SDL_ReadSurfacePixel(s, int(design.x + 360), int(640 - design.y));
    SDL_GetRGB(p, s->format, &c.r, &c.g, &c.b);
    SDL_FreeSurface(s);
    return c;
  }
  static Uint32 SDL_ReadSurfacePixel(SDL_Surface* s, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is the row length in bytes; divided by 4 it steps over rows in whole pixels,
    // including any padding.
    const Uint32 v = static_cast<const Uint32*>(rgba->pixels)[y * (rgba->pitch / 4) + x];
    SDL_FreeSurface(rgba);
    return v;
  }

  Registry registry;
  TempDir assets;
  std::filesystem::path handler;
  // Declared last so that it is destroyed first, while the registry and the assets folder it was
  // built with still exist.
  std::unique_ptr<sdl::WindowHost> host;
};

TEST_F(WindowHostTest, AButtonClicksOnReleaseOverItAndLooksPressedMeanwhile) {
  const SDL_Color normal = shot({0, 300});
  mouse(SDL_MOUSEBUTTONDOWN, {0, 300});
  const SDL_Color held = shot({0, 300});
  EXPECT_LT(held.g, normal.g) << "darker while held";
  EXPECT_EQ(Probe::clicks, 0);
  mouse(SDL_MOUSEBUTTONUP, {0, 300});
  EXPECT_EQ(Probe::clicks, 1);
  // Sliding off before letting go is no click.
  mouse(SDL_MOUSEBUTTONDOWN, {0, 300});
  // The button reaches from y 250 to 350, so a release at y 100 is well off it.
  mouse(SDL_MOUSEBUTTONUP, {0, 100});
  EXPECT_EQ(Probe::clicks, 1);
}

TEST_F(WindowHostTest, ATouchOnATokenReachesItAsATap) {
  const sdl::PixelPoint px = host->window().view().toPixels({-200, 0});
  const float w = float(host->window().view().outputWidth());
  const float h = float(host->window().view().outputHeight());
  for (Uint32 type : {SDL_FINGERDOWN, SDL_FINGERUP}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = host->window().id();
    // SDL gives finger positions as fractions of the window, from 0 to 1, unlike the pixels of
    // mouse events.
    e.tfinger.x = px.x / w;
    e.tfinger.y = px.y / h;
    SDL_PushEvent(&e);
    host->frame();
  }
  EXPECT_EQ(Probe::taps, 1);
}

TEST_F(WindowHostTest, TypingGoesToTheTouchedInputAndEnterFinishesIt) {
  clickAt({0, -300});
  EXPECT_TRUE(host->device().keyboardShown());
  typeText("As");
  typeText("ha");
  // "As" and "ha" make "Asha", backspace leaves "Ash", and the next "a" restores it, so the result
  // proves that the key removed one letter.
  key(SDLK_BACKSPACE);
  typeText("a");
  EXPECT_TRUE(Probe::edits.empty());
  key(SDLK_RETURN);
  EXPECT_EQ(Probe::edits, std::vector<std::string>{"Asha"});
  EXPECT_FALSE(host->device().keyboardShown());
  // A touch elsewhere also finishes typing, before the button sees it.
  clickAt({0, -300});
  typeText("!");
  clickAt({0, 300});
  EXPECT_EQ(Probe::edits, (std::vector<std::string>{"Asha", "Asha!"}));
  EXPECT_EQ(Probe::clicks, 1);
}

// The form's fields and button at design points.
constexpr Vec2 kName{0, 250}, kMobile{0, 120}, kPass{0, -10}, kSend{0, -200};

TEST_F(WindowHostTest, ClickingEachFieldInTurnTypesIntoItAndTheMainButtonSeesEveryText) {
  ASSERT_FALSE(host->engine().openScene("Form"));
  host->frame();
  clickAt(kName);
  typeText("Asha");
  // Each click moves the typing at once, while the text before is still
  // being edited.
  clickAt(kMobile);
  typeText("98765");
  clickAt(kPass);
  typeText("pw");
  // Moving between fields must not press the main button, the only thing on this form that records
  // texts.
  EXPECT_TRUE(Probe::edits.empty());
  // Back to a field with text: the caret goes where the click was, here
  // past the end, then before the first letter.
  clickAt(kName);
  EXPECT_EQ(host->editor().caret(), 4);
  typeText("!");
  // The field starts at x -250, so this click lands 10 units inside its left edge, before the
  // first letter.
  clickAt({-240, 250});
  EXPECT_EQ(host->editor().caret(), 0);
  typeText(">");
  EXPECT_TRUE(host->device().keyboardShown());
  clickAt(kSend);
  // The last field was never left by key or by another field's click, so its text must be stored
  // before the button's binding runs. The masked field hands over its real text.
  EXPECT_EQ(Probe::edits, std::vector<std::string>{">Asha!|98765|pw"});
  EXPECT_EQ(host->engine().focusedInput(), nullptr);
  EXPECT_FALSE(SDL_IsTextInputActive());
}

TEST_F(WindowHostTest, TabShiftTabAndEnterMoveThroughTheFieldsAndEnterInTheLastSends) {
  ASSERT_FALSE(host->engine().openScene("Form"));
  host->frame();
  clickAt(kName);
  typeText("a");
  key(SDLK_TAB);
  typeText("b");
  key(SDLK_TAB);
  // Tab went on to Pass and this returns to Mobile, where "c" joins the "b" already typed. Enter
  // then moves on to Pass again.
  key(SDLK_TAB, KMOD_LSHIFT);
  typeText("c");
  key(SDLK_RETURN);  // the next field
  EXPECT_EQ(host->engine().focusedInput(), host->engine().scene()->root().find("Canvas/Card/Pass"));
  typeText("d");
  EXPECT_TRUE(Probe::edits.empty());
  key(SDLK_RETURN);  // the last: the main button
  EXPECT_EQ(Probe::edits, std::vector<std::string>{"a|bc|d"});
  EXPECT_FALSE(host->device().keyboardShown());
}

TEST_F(WindowHostTest, AClickOutsideEveryFieldEndsTheEditAndKeepsTheText) {
  ASSERT_FALSE(host->engine().openScene("Form"));
  host->frame();
  clickAt(kName);
  typeText("Asha");
  // The button ends at y -245 and the card at -400, so the click hits the card and no field.
  clickAt({0, -350});  // the card below the button
  Node* name = host->engine().scene()->root().find("Canvas/Card/Name");
  EXPECT_EQ(name->input->text, "Asha");
  EXPECT_EQ(host->engine().focusedInput(), nullptr);
  typeText("x");
  key(SDLK_BACKSPACE);
  EXPECT_EQ(name->input->text, "Asha") << "keys with no field focused go nowhere";
  EXPECT_TRUE(Probe::edits.empty());
}

TEST_F(WindowHostTest, EscapeIsTheBackKeyOnceWhatIsOnTopHasClosed) {
  key(SDLK_ESCAPE);
  host->frame();
  // Two frames have run since the press, so this also checks that one press is seen by only one
  // update.
  EXPECT_EQ(Probe::backs, 1);
  host->engine().device().share("Join my table: 1234");
  host->frame();
  ASSERT_TRUE(host->overlay().sharing());
  key(SDLK_ESCAPE);
  host->frame();
  EXPECT_FALSE(host->overlay().sharing());
  EXPECT_EQ(Probe::backs, 1) << "the share panel took the key";
}

TEST_F(WindowHostTest, DeviceServicesShowAsAPhoneShowsThem) {
  DeviceServices& d = host->engine().device();
  d.toast("Welcome");
  d.toast("Second");
  host->frame();
  // Toasts queue: the second waits while the first shows, though the journal lists both as soon as
  // they are asked for.
  EXPECT_EQ(host->overlay().toastShown(), "Welcome");
  EXPECT_EQ(host->journal().take("toast"), (std::vector<std::string>{"Welcome", "Second"}));

  d.vibrate();
  host->frame();
  const Vec2 shake = host->overlay().shake();
  // The offset may be zero along one axis at a given moment, so the two are added.
  EXPECT_GT(std::abs(shake.x) + std::abs(shake.y), 0.f);

  d.share("Join my table: 1234");
  host->frame();
  ASSERT_TRUE(host->overlay().sharing());
  clickAt({0, 300});
  EXPECT_EQ(Probe::clicks, 0) << "the panel is in front of the screen";
  // This point follows the share panel's own layout, not the scene's, and has to move with the
  // panel's Copy button.
  clickAt({-140, -226});  // Copy
  EXPECT_FALSE(host->overlay().sharing());
  EXPECT_EQ(host->overlay().copied(), "Join my table: 1234");
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "Join my table: 1234");
  SDL_free(clip);

  d.openUrl("https://zenvora.example/store?a=1&b=2");
  // A refused address must not start the handler: it would overwrite the first address in "opened"
  // and fail the comparison below.
  d.openUrl("file:///etc/passwd");
  // The handler is a separate process, so frames run until it has ended. The limit of 200 keeps a
  // stuck one from hanging the test.
  for (int i = 0; i < 200 && host->device().opener().running() > 0; ++i) host->frame();
  std::ifstream in(assets.path() / "opened");
  std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(opened, "https://zenvora.example/store?a=1&b=2");

  EXPECT_FALSE(host->quitRequested());
  d.quit();
  host->run();  // returns at once
  EXPECT_TRUE(host->quitRequested());
}

TEST_F(WindowHostTest, AResizedWindowKeepsTheCanvasFittedAndTouchesOnTarget) {
  // The window system may apply the new size later, so a few frames pass before the view is
  // checked. At 640 high the canvas scales by 0.5 to 360 wide, which leaves (640 - 360) / 2 = 140
  // pixels on each side.
  SDL_SetWindowSize(host->window().sdl(), 640, 640);
  for (int i = 0; i < 5; ++i) host->frame();
  const sdl::CanvasView& v = host->window().view();
  EXPECT_EQ(v.outputWidth(), 640);
  EXPECT_GT(v.left(), 100.f) << "bars beside the canvas";
  clickAt({0, 300});
  EXPECT_EQ(Probe::clicks, 1);
}

TEST_F(WindowHostTest, AScreenshotIsTheCanvasAtDesignSizeAndAFailedWriteSaysWhy) {
  const SDL_Color button = shot({0, 300});
  EXPECT_GT(button.g, 120) << "the green button";
  EXPECT_LT(button.r, 120);
  const Error err = host->screenshot(assets.path() / "no-such-folder" / "x.png");
  ASSERT_TRUE(err);
  EXPECT_NE(err.message().find("no-such-folder"), std::string::npos);
  EXPECT_TRUE(host->placeholdersDrawn().empty());
}

TEST(WindowOpenTest, AWindowThatCannotBeOpenedIsAnErrorThatSaysWhy) {
  const char* was = std::getenv("DISPLAY");
  // Copied because the pointer from getenv may no longer hold the old value after setenv.
  const std::string keep = was ? was : "";
  setenv("DISPLAY", ":31999", 1);
  // Naming the driver keeps SDL from falling back to one that needs no display, with which the
  // window would open.
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Registry registry;
  sdl::WindowHostOptions o;
  o.window.renderer = sdl::RendererChoice::Software;
  try {
    sdl::WindowHost host(o, registry);
    ADD_FAILURE() << "a window opened without a display";
  } catch (const sdl::WindowError& e) {
    EXPECT_NE(std::string(e.what()).find("video"), std::string::npos) << e.what();
  }
  // The private display is set up only once per program, so a DISPLAY left wrong here would break
  // each window test that runs later.
  if (keep.empty())
    unsetenv("DISPLAY");
  else
    setenv("DISPLAY", keep.c_str(), 1);
}

}  // namespace
}  // namespace zv::test
