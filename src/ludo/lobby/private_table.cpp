#include "ludo/lobby/private_table.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"

namespace zv::ludo {

void PrivateTable::fields(Fields& f) {
  f.field("TableCode", TableCode);
}

void PrivateTable::awake() {
  if (!TableCode) TableCode = node().find("TableCode");
}

void PrivateTable::ShareCode() {
  const std::string code = TableCode ? TableCode->textValue() : "";
  const int fee = prefs().getInt(app::keys::ENTRY_FEE);
  app::GameConstantData::shareText(engine(), "Join me on Zenvora table '" + code + "' of Rs." +
                                                 std::to_string(fee) + ". Download Link '" +
                                                 downloadLink() + "'.");
}

void PrivateTable::updateRoomID(const std::string& code) {
  if (TableCode) TableCode->setText(code);
}

std::string PrivateTable::downloadLink() const {
  const std::string& url = engine().settings().ludoUrl;
  const auto scheme = url.find("://");
  const auto path = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return url.substr(0, path) + "/game/ludo.apk";
}

}  // namespace zv::ludo
