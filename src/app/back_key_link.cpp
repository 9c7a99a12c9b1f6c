/*
 * Loads the configured scene on the back key; while the scene name is empty the key is not even
 * polled.
 */
#include "app/back_key_link.h"

#include "platform/engine.h"

namespace zv::app {

void BackKeyLink::update() {
  if (!scene.empty() && engine().input().backPressed()) engine().loadScene(scene);
}

}  // namespace zv::app
