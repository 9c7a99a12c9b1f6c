#pragma once
// TopTeenpatti: the table's top bar, with the sound switch and the menu.
#include "platform/component.h"

namespace zv::teenpatti {

class TopTeenpatti : public Component {
  ZV_COMPONENT(TopTeenpatti)
 public:
  Node* soundButton = nullptr;
  Node* GameMenu = nullptr;
  Node* Closepanel = nullptr;
  void fields(Fields& f) override {
    f.field("soundButton", soundButton);
    f.field("GameMenu", GameMenu);
    f.field("Closepanel", Closepanel);
  }
  // Flips the table's sound for this visit only (the stored setting applies
  // again on the next table).
  void SoundAction();
  void MenuBar();
  void InvitePeopleAction() {}
  void CurrencyAction() {}
  void QuestionMarkAction() {}
};

}  // namespace zv::teenpatti
