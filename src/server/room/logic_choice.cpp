#include "server/room/logic_choice.h"

#include <iostream>

#include "server/ludo/ludo_logic.h"
#include "server/room/relay_logic.h"

namespace zv::server::room {

LogicChooser chooseLogic(const std::string& name, wallet::WalletService* wallet) {
  if (name == "relay") return relayEverywhere();
  if (name == "auto")
    return [wallet](const std::string& owner, const Properties& p) -> std::unique_ptr<RoomLogic> {
      // A Ludo room whose properties describe no table is not made.
      if (owner == "ludo") {
        ludo::LudoOptions o;
        o.wallet = wallet;
        return ludo::makeLudoLogic(p, std::move(o));
      }
      std::cerr << "zenvora-server: no game logic for rooms of \"" << owner
                << "\" in this build; the room relays chat\n";
      return std::make_unique<RelayLogic>();
    };
  return nullptr;
}

}  // namespace zv::server::room
