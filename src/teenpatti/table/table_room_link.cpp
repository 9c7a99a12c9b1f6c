/*
 * Bridges room service callbacks to the table hub and lends the outbox its send and disconnect
 * functions. Incoming chat and presence changes are forwarded unchanged, while outgoing text goes
 * from the outbox to sendChat.
 */
#include "teenpatti/table/table_room_link.h"

#include "platform/engine.h"
#include "teenpatti/table/game_delegate_teenpatti.h"
#include "teenpatti/table/teenpatti_outbox.h"

namespace zv::teenpatti {

void TableRoomLink::awake() {
  // Listening starts before the sender check, so events are forwarded even when another sender is
  // already installed.
  own(engine().room().listen(*this));
  if (TeenPattiOutbox::sender) return;
  RoomService* room = &engine().room();
  TeenPattiOutbox::sender = bound([room](const std::string& text) { room->sendChat(text); });
  TeenPattiOutbox::disconnecter = bound([room] { room->disconnect(); });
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
