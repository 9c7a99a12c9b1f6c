/*
 * Runs the stake panel by turning a click on a price button into a stored entry fee. Showing the
 * panel finds the tagged buttons, attaches a handler to each and sets a stake of 50; a click goes
 * through selectPrice to CreateTableAction, which checks coin against the stored balance before
 * writing ENTRY_FEE. Hiding the panel detaches the handlers again, so onEnable and onDisable must
 * stay paired.
 */
#include "ludo/lobby/create_private_table.h"

#include "app/player_details.h"
#include "app/session.h"
#include "platform/engine.h"
#include "platform/json_wire.h"

namespace zv::ludo {

namespace keys = app::keys;

namespace {
constexpr const char* kPlain = "images/Button_coins";
constexpr const char* kSelected = "images/Button_coins_selected";
}  // namespace

void CreatePrivateTable::onEnable() {
  buttons_ = scene().findAllWithTag("PriceBtn");
  // Handlers are added on each show and removed on each hide, so a panel
  // shown again never answers one click twice.
  for (Node* b : buttons_)
    if (b->button)
      listening_.push_back({b, b->btn().onClick.add(bound([this, b] { selectPrice(*b); }))});
  // The button found first is drawn as selected while the stake below is set to 50, so the panel
  // counts on the 50 button being first among the tagged ones.
  for (std::size_t i = 0; i < buttons_.size(); ++i)
    buttons_[i]->img().picture = i == 0 ? kSelected : kPlain;
  coin = 50;
  prefs().setInt(keys::ENTRY_FEE, 50);
  if (prefs().getInt(keys::ROOM_TYPE) == 2)
    prefs().setString(keys::PRIVATE_TABLE_TYPE, "CREATE_TABLE");
}

void CreatePrivateTable::onDisable() {
  // A button may be gone before the panel is hidden, so its handler is removed only where the node
  // and its button still exist.
  for (auto [b, id] : listening_)
    if (!b->destroyed() && b->button) b->button->onClick.remove(id);
  listening_.clear();
}

void CreatePrivateTable::selectPrice(Node& button) {
  for (Node* b : buttons_)
    if (!b->destroyed()) b->img().picture = kPlain;
  button.img().picture = kSelected;
  // The fee comes from the node's name: "200" gives 200, and a name that is not a number gives 0,
  // which CreateTableAction answers with the "first select" toast.
  auto fee = parseInt32(button.name());
  coin = fee ? *fee : 0;
  CreateTableAction();
}

void CreatePrivateTable::CreateTableAction() {
  if (coin <= 0)
    return app::GameConstantData::showToast(engine(), "first select the coin to start game?");
  const std::string stored = prefs().getString(app::PlayerDetails::PLAYER_COIN);
  // A balance that does not parse throws instead of counting as zero. With a balance of "150", a
  // stake of 150 passes and 200 only shows the toast, leaving ENTRY_FEE as it was.
  auto balance = parseInt32(stored);
  if (!balance) throw WireError("the stored balance is not a number: \"" + stored + "\"");
  if (coin > *balance)
    return app::GameConstantData::showToast(engine(), "You do not have sufficient coin.");
  prefs().setInt(keys::ENTRY_FEE, coin);
  if (prefs().getInt(keys::ROOM_TYPE) == 2)
    prefs().setString(keys::PRIVATE_TABLE_TYPE, "CREATE_TABLE");
}

void CreatePrivateTable::startGame() {
  engine().loadScene("GameScene");
}

void CreatePrivateTable::JoinTableAction() {
  prefs().setString(keys::PRIVATE_TABLE_TYPE, "JOIN_TABLE");
  engine().loadScene("GameScene");
}

void CreatePrivateTable::ClosedPanelAction() {
  // Deactivating the node leads to onDisable; the next show sets the stake back to 50.
  coin = 0;
  node().setActive(false);
}

}  // namespace zv::ludo
