#include "teenpatti/table/table_room_link.h"

#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

void TableRoomLink::awake() {
  // A room client holds the connection, recovers it and feeds the hub: a
  // second listener would hear and recover everything twice.
  if (TeenPattiOutbox::sender) return;
  link_.attach();
  TeenPattiOutbox::sender = bound([this](const std::string& text) { link_.send(text); });
  TeenPattiOutbox::disconnecter = bound([this] { link_.close(); });
  installed_ = true;
}

void TableRoomLink::onDestroy() {
  // Only the link that filled the outbox slots clears them; another owner's functions stay in
  // place.
  if (!installed_) return;
  TeenPattiOutbox::sender = nullptr;
  TeenPattiOutbox::disconnecter = nullptr;
  installed_ = false;
}

void TableRoomLink::onChatReceived(const std::string& sender, const std::string& message) {
  GameDelegateTeenPatti::chatRecived(sender, message);
}

void TableRoomLink::onUserPaused(const std::string& user) {
  GameDelegateTeenPatti::connctionChange(user, false);
}

void TableRoomLink::onUserResumed(const std::string& user) {
  GameDelegateTeenPatti::connctionChange(user, true);
}

}  // namespace zv::teenpatti
