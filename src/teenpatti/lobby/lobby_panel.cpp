/*
 * Shows the player's stored details at once, then corrects them from a balance check. The reply
 * decides what comes next: sign out, show maintenance, or store the new balance and offer an
 * update. The game buttons write static session fields before they open a scene, and later scenes
 * read their choices from there. Panels are shown and hidden through one helper that accepts nodes
 * left unset.
 */
#include "teenpatti/lobby/lobby_panel.h"

#include "account/account_client.h"
#include "app/avatar.h"
#include "app/dialogs.h"
#include "app/player_details.h"
#include "app/scene_gate.h"
#include "app/session.h"
#include "platform/engine.h"

namespace zv::teenpatti {

using account::BackendReply;
using app::GameControllerTeenPatti;
using app::PlayerDetails;

namespace {
constexpr const char* kTeenPattiNotYet = "Teen Patti tables are not available yet.";
constexpr const char* kNoConnection =
    "Could not reach the server. Your balance may be out of date.";
}  // namespace

void LobbyPanel::fields(Fields& f) {
  f.field("nameText", nameText);
  f.field("coinText", coinText);
  f.field("avatar", avatar);
  f.field("Coins", Coins);
  f.field("settingsPanel", settingsPanel);
  f.field("logoutPanel", logoutPanel);
  f.field("variationPanel", variationPanel);
  f.field("informationPanel", informationPanel);
  f.field("maintenancePanel", maintenancePanel);
  f.field("maintenanceText", maintenanceText);
  f.field("AppUpdatePopUp", AppUpdatePopUp);
  f.field("loadingScreen", loadingScreen);
  f.field("url", url);
}

void LobbyPanel::awake() {
  // A url set through the fields wins; the configured store page fills in only when it is empty.
  if (url.empty()) url = engine().settings().storeUrl;
}

void LobbyPanel::show(Node* n, bool on) {
  if (!n) return;
  n->setActive(on);
  // Moving the node behind its siblings in order puts the panel opened last after those already
  // open.
  if (on) n->setAsLastSibling();
}

void LobbyPanel::start() {
  // Set before anything else, so later onEnable calls know that start has run and may check the
  // balance themselves.
  started_ = true;
  // The first balance check goes out after these steps, so its reply never
  // meets a panel that start is about to hide.
  guarded("start", [&] {
    show(maintenancePanel, false);
    engine().device().setOrientation(Orientation::Portrait);
    const std::string stored = prefs().getString(PlayerDetails::PLAYER_COIN);
    auto coins = parseInt32(stored);
    if (!coins) {
      log().warn(typeName(), "the stored balance is not a number: \"" + stored + "\"");
      // Leaves only these guarded steps; the balance check below still goes out and can replace
      // the bad stored value.
      return;
    }
    Coins = *coins;
    show(settingsPanel, false);
    show(logoutPanel, false);
    show(variationPanel, false);
    if (nameText) nameText->setText(prefs().getString(PlayerDetails::RealName));
    if (coinText) coinText->setText(std::to_string(Coins));
    if (avatar)
      avatar->img().picture = app::avatarPicture(prefs().getString(PlayerDetails::PLAYER_IMAGE));
    prefs().setInt(app::keys::Sound, 1);
  });
  checkBalance();
}

void LobbyPanel::onEnable() {
  // An onEnable that comes before start does nothing here, so the first showing sends one check
  // and not two.
  if (started_) checkBalance();
}

void LobbyPanel::update() {
  if (!engine().input().backPressed()) return;
  // While the dialog is up the press is its own: it logs out.
  if (logoutPanel && logoutPanel->activeInHierarchy()) return;
  logout();
}

void LobbyPanel::checkBalance() {
  show(loadingScreen, true);
  account::AccountClient::getCoin(*this, [this](const BackendReply& r) {
    if (r.kind == BackendReply::Kind::NotJson) {
      log().warn(typeName(), "the balance reply is not JSON");
      return;
    }
    if (r.kind == BackendReply::Kind::Transport) {
      log().warn(typeName(), "balance check failed: " + r.error);
      // The stored balance stays on screen, hence a toast that it may be out of date.
      engine().device().toast(kNoConnection);
      return show(loadingScreen, false);
    }
    if (r.ok()) {
      guarded("balance reply", [&] {
        const WireReader row = r.row(0);
        if (row.textOr("token", "") == account::kStaleSession) {
          // The backend's message comes first, then the row's stop_reason, then a fixed sentence.
          // The reason is worked out before the store is cleared and the scene changes.
          const std::string why =
              !r.message.empty() ? r.message : row.textOr("stop_reason", "Please log in again.");
          prefs().clear();
          engine().device().toast(why);
          engine().loadScene("LogIn");
          return;
        }
        if (row.integer("game_running") == 1) {
          const std::string balance = row.textOr("balance", "");
          // Stored and shown as the text received; Coins follows only if that text is a 32-bit
          // number.
          prefs().setString(PlayerDetails::PLAYER_COIN, balance);
          if (coinText) coinText->setText(balance);
          if (auto c = parseInt32(balance)) Coins = *c;
          auto theirs = parseDecimal(row.textOr("app_version", ""));
          auto ours = parseDecimal(engine().device().appVersion());
          // Thrown after the balance has been stored and shown, so a bad version costs only the
          // update prompt.
          if (!theirs || !ours) throw WireError("a version is not a decimal number");
          const bool newer = *theirs > *ours;
          // The dialog gets its link before it is shown. With 2.5 on the server and 2.4 here,
          // newer is true.
          if (newer && AppUpdatePopUp)
            if (auto* v = AppUpdatePopUp->getComponent<app::VersionPopUp>()) v->setMessage(url);
          // Also hides the prompt when this check finds no newer version.
          show(AppUpdatePopUp, newer);
        } else {
          if (maintenanceText) maintenanceText->setText(row.textOr("stop_reason", ""));
          show(maintenancePanel, true);
        }
      });
    }
    // Reached after a refused reply as well as a good one, so neither leaves the loading screen
    // up.
    show(loadingScreen, false);
  });
}

void LobbyPanel::openTeenPatti(const std::string& scene) {
  // Teen Patti scenes go through openIfBuilt along with the message to give; ludo loads its scene
  // directly.
  app::openIfBuilt(engine(), scene, kTeenPattiNotYet);
}

void LobbyPanel::classic() {
  GameControllerTeenPatti::GameType = "PUBLIC";
  // The session fields are static and keep earlier choices, so a private choice made before must
  // be cleared for a public game.
  GameControllerTeenPatti::PrivateGameType = "";
  GameControllerTeenPatti::isChallenge = false;
  GameControllerTeenPatti::variation = false;
  openTeenPatti("AmountSelectionTeenpatti");
}

void LobbyPanel::playNow() {
  classic();
}

void LobbyPanel::variation() {
  GameControllerTeenPatti::GameType = "PUBLIC";
  GameControllerTeenPatti::PrivateGameType = "";
  GameControllerTeenPatti::isChallenge = false;
  GameControllerTeenPatti::variation = true;
  openTeenPatti("AmountSelectionTeenpatti");
}

void LobbyPanel::privateTables() {
  // PrivateGameType is not set here: the create and join buttons of the private table screen write
  // it.
  GameControllerTeenPatti::GameType = "PRIVATE";
  GameControllerTeenPatti::isChallenge = true;
  GameControllerTeenPatti::variation = true;
  openTeenPatti("TeenPattiPrivate");
}

void LobbyPanel::teenPattiLobby() {
  openTeenPatti("LobbyTeenPatti");
}

void LobbyPanel::ludo() {
  engine().loadScene("LobiScene");
}

void LobbyPanel::share() {
  GameControllerTeenPatti::shareText(engine(),
                                     "Invite your friend for play TeenPatti Download Now : " + url);
}

void LobbyPanel::updateApp() {
  // With no url given or configured, the button does nothing.
  if (!url.empty()) engine().device().openUrl(url);
}

void LobbyPanel::information() {
  show(informationPanel, true);
}
void LobbyPanel::closeInformation() {
  show(informationPanel, false);
}
void LobbyPanel::showVariations() {
  show(variationPanel, true);
}
void LobbyPanel::closeVariations() {
  show(variationPanel, false);
}
void LobbyPanel::settings() {
  show(settingsPanel, true);
}
void LobbyPanel::logout() {
  // Opens the dialog without signing anyone out; the back key comes through here too.
  show(logoutPanel, true);
}

}  // namespace zv::teenpatti
