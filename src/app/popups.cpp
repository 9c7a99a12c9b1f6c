/*
 * Fills the popup labels, where one is set, and closes the popups: PopUp can be shown again,
 * PopUpScript's node is destroyed.
 */
#include "app/popups.h"

namespace zv::app {

void PopUp::setMessage(const std::string& text) {
  if (msg) msg->setText(text);
}

void PopUp::ok() {
  node().setActive(false);
}

void PopUpScript::setMessage(const std::string& text) {
  if (msgText) msgText->setText(text);
}

void PopUpScript::remove() {
  node().destroy();
}

}  // namespace zv::app
