/*
 * Shows a private table's code and builds the invitation text from that code, the stored entry fee
 * and a download link. The label itself holds the code: updateRoomID writes it there and ShareCode
 * reads it back, so the code must be set before sharing.
 */
#include "ludo/lobby/private_table.h"

#include "app/player_details.h"
#include "app/session.h"
#include "ludo/lobby/ludo_backend.h"
#include "platform/engine.h"

namespace zv::ludo {

void PrivateTable::fields(Fields& f) {
  f.field("TableCode", TableCode);
}

void PrivateTable::awake() {
  // A node bound through the fields wins; the search by name only fills a gap.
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
  // The backend's address when it sent one, else the one it offers by default.
  const std::string stored = prefs().getString(app::keys::APP_DOWNLOAD_URL);
  return stored.empty() ? appDownloadLink(engine().settings().ludoUrl) : stored;
}

}  // namespace zv::ludo
