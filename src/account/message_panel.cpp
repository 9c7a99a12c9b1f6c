/*
 * Creates the account screens' shared message panel hidden and later sets its text and brings it
 * to the front.
 */
#include "account/message_panel.h"

#include "app/popups.h"
#include "platform/engine.h"
#include "platform/layout.h"

namespace zv::account {

Node* createMessagePanel(Component& screen, Node& under) {
  // Stays null if building the template throws, as the assignment is then never reached.
  Node* panel = nullptr;
  screen.guarded("message panel", [&] {
    panel = &instantiateTemplate(screen.scene(), "_prefeb/ShowMsgPanel", under);
    panel->setPosition({0, 0, 0});
    panel->setScale({1, 1, 1});
    panel->setActive(false);
  });
  return panel;
}

void setMessage(Node* panel, const std::string& text, bool show) {
  // Lets callers pass the result of createMessagePanel without testing it.
  if (!panel || panel->destroyed()) return;
  if (auto* p = panel->getComponent<app::PopUp>()) p->setMessage(text);
  if (show) {
    panel->setActive(true);
    panel->setAsLastSibling();
  }
}

}  // namespace zv::account
