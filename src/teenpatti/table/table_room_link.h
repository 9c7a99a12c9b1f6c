#pragma once
// TableRoomLink: connects the table to the engine's room service until the
// Teen Patti room client takes this over. It hands every room chat message and
// presence change to the hub, and installs the outbox's sender and
// disconnecter over the room service while the table lives. A room client
// that installs its own sender first is left alone; the table layout drops
// this link once the room client sits on the table.
#include <string>

#include "platform/component.h"
#include "platform/room_service.h"

namespace zv::teenpatti {

class TableRoomLink : public Component, public RoomListener {
  ZV_COMPONENT(TableRoomLink)
 public:
  void awake() override;
  void onDestroy() override;
  bool installed() const { return installed_; }

  void onChatReceived(const std::string& sender, const std::string& message) override;
  void onUserPaused(const std::string& user) override;
  void onUserResumed(const std::string& user) override;

 private:
  bool installed_ = false;
};

}  // namespace zv::teenpatti
