#pragma once
// ErrorMessagePanel: a dismissable message box. Its close button and the
// device back key hide it.
#include <string>

#include "platform/component.h"

namespace zv::ludo {

class ErrorMessagePanel : public Component {
  ZV_COMPONENT(ErrorMessagePanel)
 public:
  Node* MsgText = nullptr;   // the message
  Node* CloseBtn = nullptr;  // wired to ClosePanel when the panel starts

  void fields(Fields& f) override;
  void start() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  // Sets the message and shows the panel.
  void ShowMessage(const std::string& msg);
  void ClosePanel();
};

}  // namespace zv::ludo
