#pragma once
// GameDelegateTeenPatti: the Teen Patti screens' event hub. One process-wide
// event per kind of happening. Components declare their handlers once with
// listen<&T::handler>(GameDelegateTeenPatti::onX) (in awake); the engine
// attaches them right before each onEnable and detaches them right after each
// onDisable and on destroy. A raise calls every handler synchronously, in
// subscription order, over the list as it was when the raise began; with no
// subscriber it does nothing.
#include <cstddef>
#include <string>

#include "platform/event.h"

namespace zv::teenpatti {

struct GameDelegateTeenPatti {
  // ---- events
  // Every room chat message: sender name, message text.
  static inline Event<const std::string&, const std::string&> onRecivedMassage;
  // A player's connection: player id, connected.
  static inline Event<const std::string&, bool> onPlayerConnection;
  static inline Event<int> onTotalGameUser;                    // joined users
  static inline Event<const std::string&> onPrivateTableCode;  // code of a created table
  static inline Event<int> onCollectBootAmount;                // boot of the round
  static inline Event<int> onShowControlPanel;                 // stake of the local turn
  static inline Event<> onHideControlPanel;
  static inline Event<> onGetRoomInfo;
  static inline Event<int> onServerSyncronization;
  static inline Event<> onEnableSideShow;
  static inline Event<> onHideSideShowPanel;
  static inline Event<int> onAddTotalAmount;  // a chip's amount reaching the pot
  // A round of the history list: table id, round.
  static inline Event<const std::string&, const std::string&> onGameDetail;
  static inline Event<> onTurnChange;
  static inline Event<> onBlindChal;
  static inline Event<> onChaalChal;
  static inline Event<> onShowChal;
  static inline Event<> onClappingSound;
  static inline Event<> onDistrubuteCardSound;
  static inline Event<> onCollectBootSound;
  static inline Event<> onStartClockSound;

  // ---- raise operations
  static void chatRecived(const std::string& sender, const std::string& msg) {
    onRecivedMassage.raise(sender, msg);
  }
  static void connctionChange(const std::string& playerID, bool connction) {
    onPlayerConnection.raise(playerID, connction);
  }
  static void ShowTotalGameUser(int user) { onTotalGameUser.raise(user); }
  static void ShowPrivateTableCode(const std::string& code) { onPrivateTableCode.raise(code); }
  static void collectAmount(int amount) { onCollectBootAmount.raise(amount); }
  static void showPanel(int amount) { onShowControlPanel.raise(amount); }
  static void hidePanel() { onHideControlPanel.raise(); }
  static void ShowonGetRoomInfo() { onGetRoomInfo.raise(); }
  static void syncronizedPlayer(int playerID) { onServerSyncronization.raise(playerID); }
  static void ShowEnableSideShow() { onEnableSideShow.raise(); }
  static void hideShowPanel() { onHideSideShowPanel.raise(); }
  static void ShowAddTotalAmount(int amount) { onAddTotalAmount.raise(amount); }
  static void gameDetail(const std::string& tableID, const std::string& round) {
    onGameDetail.raise(tableID, round);
  }
  static void turnChange() { onTurnChange.raise(); }
  static void blindChal() { onBlindChal.raise(); }
  static void challChal() { onChaalChal.raise(); }
  static void showChaal() { onShowChal.raise(); }
  static void ShowClappingSound() { onClappingSound.raise(); }
  static void ShowoDistrubuteCardSound() { onDistrubuteCardSound.raise(); }
  static void ShowCollectBootSound() { onCollectBootSound.raise(); }
  static void ShowStartClockSound() { onStartClockSound.raise(); }

  // Handlers attached to every event of the hub together (none between screens).
  static std::size_t handlerCount() {
    return onRecivedMassage.handlerCount() + onPlayerConnection.handlerCount() +
           onTotalGameUser.handlerCount() + onPrivateTableCode.handlerCount() +
           onCollectBootAmount.handlerCount() + onShowControlPanel.handlerCount() +
           onHideControlPanel.handlerCount() + onGetRoomInfo.handlerCount() +
           onServerSyncronization.handlerCount() + onEnableSideShow.handlerCount() +
           onHideSideShowPanel.handlerCount() + onAddTotalAmount.handlerCount() +
           onGameDetail.handlerCount() + onTurnChange.handlerCount() + onBlindChal.handlerCount() +
           onChaalChal.handlerCount() + onShowChal.handlerCount() + onClappingSound.handlerCount() +
           onDistrubuteCardSound.handlerCount() + onCollectBootSound.handlerCount() +
           onStartClockSound.handlerCount();
  }
};

}  // namespace zv::teenpatti
