#pragma once
// TableRoomLink: the table's room link (the engine's RoomLink) over the room
// connection the Teen Patti room client opens. It hands every room chat
// message and presence change to the hub, and installs the outbox's sender
// and disconnecter over the link while the table lives, so messages sent
// while the connection is being recovered go out once it is back. When a
// room client (TeenPattiRoomClient) has installed its own sender first, this
// link stays out of the way entirely: the room client does all of it.
#include <string>

#include "platform/component.h"
#include "platform/room_link.h"

namespace zv::teenpatti {

class TableRoomLink : public Component, public RoomLinkListener {
  ZV_COMPONENT(TableRoomLink)
 public:
  // The table's recovery allowance, and how often a lost connection is asked
  // to recover again.
  static constexpr int kRecoverySeconds = 100;
  static constexpr double kRecoveryRetrySeconds = 9.0;

  void awake() override;
  void onDestroy() override;
  bool installed() const { return installed_; }
  const RoomLink& link() const { return link_; }

  void onChatReceived(const std::string& sender, const std::string& message) override;
  void onUserPaused(const std::string& user) override;
  void onUserResumed(const std::string& user) override;

 private:
  RoomLink link_{*this, *this, RoomLinkOptions{kRecoverySeconds, kRecoveryRetrySeconds}};
  bool installed_ = false;
};

}  // namespace zv::teenpatti
