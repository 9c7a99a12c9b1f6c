#pragma once
// Message panel (PopUp) and in-scene popup (PopUpScript).
#include <string>

#include "platform/component.h"

namespace zv::app {

// Message panel of the account screens: a label and an OK button that hides it.
class PopUp : public Component {
  ZV_COMPONENT(PopUp)
 public:
  Node* msg = nullptr;  // label
  void fields(Fields& f) override { f.field("msg", msg); }
  void setMessage(const std::string& text);
  void ok();  // OK button: hide the panel
};

// In-scene popup: a label and a remove button that destroys the popup object.
class PopUpScript : public Component {
  ZV_COMPONENT(PopUpScript)
 public:
  Node* msgText = nullptr;
  void fields(Fields& f) override { f.field("msgText", msgText); }
  void setMessage(const std::string& text);
  void remove();
};

}  // namespace zv::app
