/*
 * Shows a text in a panel and hides it again; ShowMessage activates the node, and both the close
 * button and the back key end in ClosePanel.
 */
#include "ludo/lobby/error_message_panel.h"

#include "platform/engine.h"

namespace zv::ludo {

void ErrorMessagePanel::fields(Fields& f) {
  f.field("MsgText", MsgText);
  f.field("CloseBtn", CloseBtn);
}

void ErrorMessagePanel::start() {
  if (CloseBtn) CloseBtn->btn().onClick.add(bound([this] { ClosePanel(); }));
}

void ErrorMessagePanel::update() {
  // The hierarchy test keeps the back key from acting on a panel hidden through a parent node.
  if (engine().input().backPressed() && node().activeInHierarchy()) ClosePanel();
}

void ErrorMessagePanel::ShowMessage(const std::string& msg) {
  if (MsgText) MsgText->setText(msg);
  node().setActive(true);
}

void ErrorMessagePanel::ClosePanel() {
  node().setActive(false);
}

}  // namespace zv::ludo
