/*
 * Turns loading icons clockwise by a fixed step per call, passing over missing or hidden ones.
 */
#include "app/spinner.h"

#include "platform/engine.h"

namespace zv::app {

void turnIcon(Node* icon, float degrees) {
  // y points up, so a clockwise turn lowers the angle about z.
  if (icon && icon->activeInHierarchy()) icon->setRotation(icon->rotation() - degrees);
}

bool shownIcon(const Node* icon) {
  return icon && icon->activeInHierarchy();
}

void Spinner::turn() {
  // The same fallback as in idle(), which must agree on the icon.
  turnIcon(loadingIcon ? loadingIcon : &node(), degrees);
}
void Spinner::update() {
  // perFrame picks one of the two callbacks, so they never both turn the icon.
  if (perFrame) turn();
}
void Spinner::fixedUpdate() {
  if (!perFrame) turn();
}

void WaitingScreenTeenpatti::fixedUpdate() {
  turnIcon(loadingIcon, 3);
  if (engine().input().backPressed()) engine().loadScene("FirstSceneTeenpatti");
}

void ConnctionPanel::fixedUpdate() {
  turnIcon(loadingIcon, 3);
}

}  // namespace zv::app
