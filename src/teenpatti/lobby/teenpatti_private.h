#pragma once
// TeenPattiPrivate: the private table screen ("TeenPattiPrivate"). Creating a
// table goes on to the stake selection (the host chooses the stake); joining
// one opens the table with its join panel, the chips in hand cleared (the
// joined room's stake decides them). Private tables shows the private panel
// (PrivateGameTeenpatti), which takes the back key while it is shown. Back
// (and the back key) hides that panel and opens the main lobby.
#include "platform/component.h"

namespace zv::teenpatti {

class TeenPattiPrivate : public Component {
  ZV_COMPONENT(TeenPattiPrivate)
 public:
  Node* privatePanel = nullptr;

  void fields(Fields& f) override;
  void onEnable() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  void privateTables();  // shows the private panel
  void createTable();
  void joinTable();
  void back();
};

}  // namespace zv::teenpatti
