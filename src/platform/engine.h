#pragma once
// Engine: the services every screen uses, the clock, the current scene, and
// the frame and fixed-tick steps the host drives.
//
// [SECTION] Services   log, preferences, device, audio, HTTP, room service, random, journal
// [SECTION] Scenes     open by name (deferred while a step runs), current scene
// [SECTION] Steps      fixedTick(), frame(dt): what the host calls
// [SECTION] Operations buttons' bindings and the driver's `call`
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/http.h"
#include "platform/input.h"
#include "platform/journal.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/registry.h"
#include "platform/room_service.h"
#include "platform/scene.h"

namespace zv {

struct EngineServices {
  Log* log = nullptr;
  Preferences* prefs = nullptr;
  DeviceServices* device = nullptr;
  Audio* audio = nullptr;
  HttpClient* http = nullptr;
  RoomService* room = nullptr;
  Journal* journal = nullptr;
};

// Addresses and keys the screens read; every one is a setting.
struct Settings {
  std::string accountUrl = "http://127.0.0.1:8080/app/index.php";
  std::string ludoUrl = "http://127.0.0.1:8080/app/ludo/index.php";
  std::string ludoRoomHost = "127.0.0.1";
  int ludoRoomPort = 12349;
  std::string ludoAppKey = "00000000000000000000";
  std::string teenPattiRoomHost = "127.0.0.1";
  int teenPattiRoomPort = 12317;
  std::string teenPattiAppKey = "00000000000000000000";
  std::string storeUrl;
  std::string socialUrl;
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
  Input& input() { return input_; }
  Clock& clock() { return clock_; }
  Settings& settings() { return settings_; }
  const std::filesystem::path& assetsDir() const { return assets_; }
  double time() const { return clock_.time; }
  double deltaTime() const { return clock_.deltaTime; }

  // ---- [SECTION] Scenes
  // Opens a scene by name. The layout is read at once: a missing or malformed
  // layout is logged, returned as an error, and the current scene stays. While
  // a step is running the switch happens when that step ends.
  std::optional<std::string> openScene(const std::string& name);
  Scene* scene() { return scene_.get(); }
  std::string sceneName() const { return scene_ ? scene_->name() : ""; }
  // Scenes opened since the last call, in order.
  std::vector<std::string> takeOpenedScenes();

  // ---- [SECTION] Steps
  void fixedTick();                           // one fixed tick at the clock's current time
  void frame(double dt);                      // one frame: fixed ticks are the host's to interleave
  void beginFrame() { input_.beginFrame(); }  // before a frame's fixed ticks

  // ---- [SECTION] Operations
  // Runs "Type.op" with args. The target is the first component of Type on
  // context or its ancestors, else the first in the scene, depth first.
  std::optional<std::string> callOperation(const std::string& name, const OpArgs& args,
                                           Node* context = nullptr);
  // Runs a layout binding "Type.op arg ..." for a widget on node.
  void runBinding(const std::string& binding, Node& node, const std::string& extraArg = {});
  // Runs fn as input handling: scenes it opens and nodes it destroys take
  // effect when it returns, never under the code that asked for them.
  void asInput(const std::function<void()>& fn);
  // Clicks a button: error unless active in the hierarchy and interactable.
  std::optional<std::string> click(Node& node);

 private:
  void applyPendingScene();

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
  int stepDepth_ = 0;
};

}  // namespace zv
