/*
 * Fills the bar from stored preferences first, then replaces the balance when the backend answers.
 * Enabling, pausing and focus changes all go through the same request, whose reply either stores
 * and shows the new balance, is ignored, or ends the session. The avatar depends only on the
 * stored picture string.
 */
#include "ludo/lobby/top_bar.h"

#include "app/avatar.h"
#include "app/player_details.h"
#include "app/session.h"
#include "ludo/lobby/ludo_backend.h"
#include "platform/engine.h"

namespace zv::ludo {

using app::PlayerDetails;

void TopBar::fields(Fields& f) {
  f.field("Pic", Pic);
  f.field("Name", Name);
  f.field("Coin", Coin);
  f.field("ClosePanel", ClosePanel);
  f.field("MenuPanel", MenuPanel);
}

void TopBar::start() {
  for (Node* n : {ClosePanel, MenuPanel})
    if (n) n->setActive(false);
}

void TopBar::onEnable() {
  if (Name)
    Name->setText(
        app::GameControllerTeenPatti::UppercaseFirst(prefs().getString(PlayerDetails::RealName)));
  UpdateUserCoin();
  // The stored balance stands in until a successful reply overwrites it.
  if (Coin) Coin->setText(prefs().getString(PlayerDetails::PLAYER_COIN));
  setAvatar();
}

void TopBar::UpdateUserCoin() {
  LudoBackend::userInfo(*this, [this](const BackendReply& r) {
    // A lost connection or unreadable reply says nothing about the account, so the old balance
    // stays and the player remains signed in.
    if (r.kind == BackendReply::Kind::Transport || r.kind == BackendReply::Kind::NotJson) return;
    if (r.ok()) {
      guarded("balance", [&] {
        const std::string coin = storeUserInfo(prefs(), r.row(0), engine().settings().ludoUrl);
        if (Coin) Coin->setText(coin);
      });
      return;
    }
    log().info(typeName(), "the balance refresh was refused: " + r.message);
    // Any other refusal clears the session before the scene changes.
    signOut(prefs());
    node().setActive(false);
    engine().loadScene("firstScene");
  });
}

void TopBar::MenuBarAction() {
  for (Node* n : {ClosePanel, MenuPanel})
    if (n) {
      n->setActive(true);
      n->setAsLastSibling();
    }
}

void TopBar::OnApplicationPause() {
  UpdateUserCoin();
}

void TopBar::OnApplicationFocus() {
  UpdateUserCoin();
}

void TopBar::setAvatar() {
  if (!Pic) return;
  const std::string picture = prefs().getString(PlayerDetails::PLAYER_IMAGE);
  if (picture.empty()) {
    Pic->img().picture = app::kDefaultAvatar;
    return;
  }
  if (picture.find("AVTAR") != std::string::npos) {
    if (picture.find('-') == std::string::npos) return;  // no second piece: left as it is
    Pic->img().picture = app::avatarPicture(picture);
    return;
  }
  // The avatars chosen at sign-up are stored by number.
  if (app::builtInAvatar(picture)) {
    Pic->img().picture = app::avatarPicture(picture);
    return;
  }
  own(engine().http().getPicture(picture, [this, picture](const HttpResponse& r) {
    // A failed or empty download falls back to the default picture; otherwise the address itself
    // becomes the picture key.
    if (Pic) Pic->img().picture = r.ok && !r.body.empty() ? picture : app::kDefaultAvatar;
  }));
}

}  // namespace zv::ludo
