#pragma once
// Confirmation dialogs and the update prompt. Each dialog is a panel shown by
// another screen: yes() performs its positive action, no() hides the panel.
#include <string>

#include "platform/component.h"

namespace zv::app {

class QuitApplicationTeenpatti : public Component {
  ZV_COMPONENT(QuitApplicationTeenpatti)
 public:
  Node* title = nullptr;
  void fields(Fields& f) override { f.field("title", title); }
  void start() override;
  void yes();
  void no();
};

class GameOut : public Component {
  ZV_COMPONENT(GameOut)
 public:
  void yes();
  void no();
};

class QuitGame : public Component {
  ZV_COMPONENT(QuitGame)
 public:
  void yes();
  void no();
};

// Logout of the main lobby and its settings panel; the back key while it is
// shown logs out too.
class LogoutPanel : public Component {
  ZV_COMPONENT(LogoutPanel)
 public:
  void update() override;
  bool idle() const override { return true; }  // answers the back key only
  void yes();
  void no();
};

class LogoutScript : public Component {
  ZV_COMPONENT(LogoutScript)
 public:
  void yes();
  void no();
};

// Update prompt: its button opens the store page address.
class VersionPopUp : public Component {
  ZV_COMPONENT(VersionPopUp)
 public:
  std::string url;
  void fields(Fields& f) override { f.field("url", url); }
  void setMessage(const std::string& address) { url = address; }
  void openStore();
};

}  // namespace zv::app
