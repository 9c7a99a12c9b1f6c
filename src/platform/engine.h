#pragma once
// Engine: the services every screen uses, the clock, the current scene, the
// one input path and the frame and fixed-tick steps a driver paces.
//
// [SECTION] Services   log, preferences, device, audio, HTTP, room service, random, journal
// [SECTION] Scenes     open by name (deferred while a step runs), current scene
// [SECTION] Input      click, tap, type, slide, back key, touch at a point (hit testing)
// [SECTION] Focus      the text input typing goes to; Tab, Shift-Tab and Enter
// [SECTION] Steps      what FramePacer calls; screens see the clock read-only
// [SECTION] Waking     when a window needs the next frame, and what it must draw
// [SECTION] Operations buttons' bindings and the driver's `call`
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/error.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/log.h"
#include "platform/main_loop_queue.h"
#include "platform/math.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/room_service.h"
#include "platform/scene.h"
#include "wire/backend_port.h"

namespace zv {

// The window's editor of the focused text input: it holds the text being typed
// until the edit ends. The headless host has none (scripts set text with type).
class TextEditing {
 public:
  virtual ~TextEditing() = default;
  // A text input got the focus: editing begins with its text.
  virtual void startEditing(Node& input) = 0;
  // The focus left it: the text typed, or nothing when no edit was going on.
  virtual std::optional<std::string> stopEditing() = 0;
};

struct EngineServices {
  Log* log = nullptr;
  Preferences* prefs = nullptr;
  DeviceServices* device = nullptr;
  Audio* audio = nullptr;
  HttpClient* http = nullptr;
  RoomService* room = nullptr;
  Journal* journal = nullptr;
  MainLoopQueue* mainQueue = nullptr;  // drained at the start of every frame
};

// A game's room server and the application key the client presents to it.
struct GameService {
  std::string roomHost;
  int roomPort = 0;
  std::string appKey;
};

// Addresses and keys the screens read; every one is a setting.
struct Settings {
  std::string accountUrl = defaultBackend() + "/app/index.php";
  std::string ludoUrl = defaultBackend() + "/app/ludo/index.php";
  // The room servers, keyed by game: each game names its own, the client's
  // settings file fills them (app/settings_file.h).
  std::map<std::string, GameService> games;
  std::string storeUrl;
  std::string socialUrl;

  // The backends of a zenvora-server started on this machine with its defaults.
  static std::string defaultBackend() {
    return "http://127.0.0.1:" + std::to_string(wire::kDefaultBackendPort);
  }

  // The room server of game; none (no host, port 0) when it has no entry.
  GameService service(const std::string& game) const {
    auto it = games.find(game);
    return it == games.end() ? GameService{} : it->second;
  }
};

class Engine {
 public:
  Engine(EngineServices services, Registry& registry, std::filesystem::path assets,
         std::uint64_t seed = 1);
  ~Engine();

  // ---- [SECTION] Services
  Log& log() { return *s_.log; }
  Preferences& prefs() { return *s_.prefs; }
  DeviceServices& device() { return *s_.device; }
  Audio& audio() { return *s_.audio; }
  HttpClient& http() { return *s_.http; }
  RoomService& room() { return *s_.room; }
  Journal& journal() { return *s_.journal; }
  Random& random() { return random_; }
  Registry& registry() { return registry_; }
  MainLoopQueue& mainQueue() { return *s_.mainQueue; }
  const Input& input() const { return input_; }
  const Clock& clock() const { return clock_; }
  Settings& settings() { return settings_; }
  const std::filesystem::path& assetsDir() const { return assets_; }
  double time() const { return clock_.time; }
  double deltaTime() const { return clock_.deltaTime; }

  // ---- [SECTION] Scenes
  // Opens a scene by name. The layout is read at once: a missing or malformed
  // layout is logged, returned as an error, and the current scene stays. While
  // a step is running the switch happens when that step ends.
  Error openScene(const std::string& name);
  // For screens: opens a scene; a failure is already logged and the current
  // scene stays, so there is nothing more to handle.
  void loadScene(const std::string& name) { (void)openScene(name); }
  Scene* scene() { return scene_.get(); }
  std::string sceneName() const { return scene_ ? scene_->name() : ""; }
  // Scenes opened since the last call, in order.
  std::vector<std::string> takeOpenedScenes();

  // ---- [SECTION] Input
  // Every driver (the headless host, the window, scripts, autoplay) comes in
  // here. Each runs as input handling: scenes it opens and nodes it destroys
  // take effect when it returns. Each fails, changing nothing, on a node that
  // is not active in the hierarchy or has no such widget.
  // A click or a touch on anything but the focused input ends its editing
  // first (keeping what was typed), so a button sees the finished text.
  Error click(Node& node);  // a button, if interactable
  Error tap(Node& node);    // a touch on a non-button object such as a token
  Error type(Node& node, const std::string& text);  // sets text, runs its end-of-edit bindings
  Error slide(Node& node, float value);             // moves a slider
  void pressBack() { input_.pressBack(); }          // the device back key
  // A touch at a canvas point (design pixels, origin at the centre, y up):
  // the front-most drawn node under it that takes input gets it.
  Error touch(Vec2 point);
  // The node a touch at point reaches, or null.
  Node* hitTest(Vec2 point);

  // ---- [SECTION] Focus
  // One text input at most has the focus: a touch on it gives it the focus
  // (and shows the keyboard) from any state, ending the edit of another one.
  // Ending an edit keeps what was typed: the editor's text goes through
  // type(). An input that is hidden, goes away or leaves with its scene
  // loses the focus silently (checked after every frame).
  // The focused text input, while it is still shown; typing goes there.
  Node* focusedInput();
  // Gives input the focus (a touch on it does this).
  Error focus(Node& input);
  // Ends the edit of the focused input, keeping its text; the keyboard hides.
  void endEditing();
  // Tab (Shift-Tab): the next (previous) field of the focused input's panel
  // in reading order, round from the last to the first.
  Error focusNext(bool backwards = false);
  // Enter: the next field of the panel; from its last field the edit ends
  // and the panel's main button is pressed, if it has one.
  Error submit();
  // The fields of input's panel in reading order (top to bottom, then left
  // to right), and its main button or null. A main button (layout:
  // "button": {"main": true}) serves its nearest ancestor that holds a text
  // input; a field's panel is the innermost one served that holds it, else
  // the whole scene. Its fields are the shown text inputs of that panel and
  // no inner one, that a touch can reach (none under a popup).
  std::vector<Node*> panelFields(Node& input);
  Node* panelMainButton(Node& input);
  // The window's editor registers here for the life of the editor.
  void setTextEditing(TextEditing* editing) { editing_ = editing; }

  // ---- [SECTION] Steps (FramePacer drives these)
  void setFixedDeltaTime(double seconds) { clock_.fixedDeltaTime = seconds; }
  void beginFrame() { input_.beginFrame(); }  // before a frame's fixed ticks
  void fixedTick(double time);                // one fixed tick at time
  void frame(double time, double dt);         // one frame at time, dt after the previous

  // ---- [SECTION] Waking
  // A window runs frames only while the engine wants them and draws only when
  // something changed; the headless host runs every frame regardless.
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  // When the next frame is due, on the engine clock, judged between frames:
  // time() or earlier when the next frame is (something changed or happened,
  // and frames go on until a frame and a fixed tick have seen it; input or
  // hand-off work waits; a scene waits to open; the scene moves, see
  // Scene::nextFrameDue); else the earliest routine deadline; kNever when
  // only input or hand-off work can change anything.
  double nextFrameDue() const;
  // Changes to what is drawn so far: to any scene's nodes and widgets, and
  // every input, hand-off item, start, routine step, tween step, update of a
  // component that is not idle, and scene opened. A window draws when it moved.
  std::uint64_t changes() const { return changes_; }
  // Notes a change (nodes and the steps call it; so may a driver for its own).
  void noteChange() {
    ++changes_;
    quietFrames_ = quietTicks_ = 0;
  }

  // ---- [SECTION] Operations
  // Runs "Type.op" with args. The target is the first component of Type on
  // context or its ancestors, else the first in the scene, depth first.
  Error callOperation(const std::string& name, const OpArgs& args, Node* context = nullptr);
  // Runs a layout binding "Type.op arg ..." for a widget on node.
  void runBinding(const std::string& binding, Node& node, const std::string& extraArg = {});
  // Runs fn as input handling: scenes it opens and nodes it destroys take
  // effect when it returns, never under the code that asked for them.
  void asInput(const std::function<void()>& fn);

 private:
  void applyPendingScene();
  void leaveStep();
  Node* panelOf(Node& input, Node** main = nullptr);
  void handOver();    // ends the focused input's edit, keeping the keyboard
  void dropFocus();   // loses the focus without handing text over
  void checkFocus();  // drops a focus whose input is hidden or gone

  EngineServices s_;
  Registry& registry_;
  std::filesystem::path assets_;
  Random random_;
  Clock clock_;
  Input input_{clock_};
  Settings settings_;
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<Scene> pending_;
  std::vector<std::string> opened_;
  std::string focus_;  // path of the focused text input
  TextEditing* editing_ = nullptr;
  int stepDepth_ = 0;
  std::uint64_t changes_ = 0;
  int quietFrames_ = 0, quietTicks_ = 0;  // begun and run since the last change
};

}  // namespace zv
