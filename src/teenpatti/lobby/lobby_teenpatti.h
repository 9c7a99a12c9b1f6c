#pragma once
// LobbyTeenPatti: the Teen Patti lobby ("LobbyTeenPatti"), reached from the
// main lobby. Play now goes to the stake selection at a public table of the
// kind last chosen (classic or variation stays as the main lobby left it);
// private tables opens the private table screen. Back (and the back key,
// every frame) opens the main lobby.
#include "platform/component.h"

namespace zv::teenpatti {

class LobbyTeenPatti : public Component {
  ZV_COMPONENT(LobbyTeenPatti)
 public:
  Node* kindText = nullptr;  // says which kind of table play now joins

  void fields(Fields& f) override;
  void onEnable() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  void playNow();
  void privateTables();
  void back();
};

}  // namespace zv::teenpatti
