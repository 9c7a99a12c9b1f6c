#pragma once
// PrivateTable: the panel that shows a created private table's code and
// shares it with an invitation through the device's share sheet.
#include <string>

#include "platform/component.h"

namespace zv::ludo {

class PrivateTable : public Component {
  ZV_COMPONENT(PrivateTable)
 public:
  Node* TableCode = nullptr;  // text: the table code

  void fields(Fields& f) override;
  void awake() override;

  // Shares the code, the stake and the download link.
  void ShareCode();
  void updateRoomID(const std::string& code);
  // The app's download address: the one the backend sent, else its origin
  // with "/game/ludo.apk".
  std::string downloadLink() const;
};

}  // namespace zv::ludo
