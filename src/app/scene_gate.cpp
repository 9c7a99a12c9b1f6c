/*
 * Looks for the layout before loading, so a scene without one leads to a log entry and a toast,
 * not a load attempt.
 */
#include "app/scene_gate.h"

#include "platform/engine.h"
#include "platform/layout.h"

namespace zv::app {

bool openIfBuilt(Engine& e, const std::string& scene, const std::string& notYet) {
  if (!layoutExists(e.assetsDir(), scene)) {
    e.log().info("Scene", "\"" + scene + "\" is not part of this build");
    e.device().toast(notYet);
    return false;
  }
  e.loadScene(scene);
  return true;
}

}  // namespace zv::app
