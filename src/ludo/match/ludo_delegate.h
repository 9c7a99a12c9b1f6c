#pragma once
// LudoDelegate: the Ludo screens' event hub. One process-wide event per kind of
// happening. Components declare their handlers once with
// listen<&T::handler>(LudoDelegate::onX) (in awake); the engine attaches them
// right before each onEnable and detaches them right after each onDisable and
// on destroy, so a screen that is left leaves no handler behind. A raise calls
// every handler synchronously, in subscription order; with no subscriber it
// does nothing.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/math.h"

namespace zv::ludo {

// Die values collected in a turn, each as decimal text.
using TurnValues = std::vector<std::string>;

struct LudoDelegate {
  // ---- events
  static inline Event<Color, const std::string&, int> onSelectColorDone;
  static inline Event<> onGotiMovementComplete;
  static inline Event<const std::string&> onDiceTap;
  static inline Event<bool> onChangeSoundSetting;
  static inline Event<const std::string&, int> onColorUsed;
  static inline Event<const std::string&, const std::string&> onReceivedServerMessage;
  static inline Event<> onStopSelection;
  static inline Event<> onDiceSound;
  static inline Event<> onLeaveGame;
  static inline Event<> onClapSound;
  static inline Event<> onCutGoti;
  static inline Event<> onSafePlaceSound;
  static inline Event<> onGotiSound;
  static inline Event<> onGamePlayStart;
  static inline Event<const std::string&, const TurnValues&, Color, Vec3, int> onShowSelection;
  static inline Event<int, const std::string&, int> onNumberSelection;
  static inline Event<> onRefreshCell;
  static inline Event<const std::string&> onTurnChange;
  static inline Event<int, const std::string&> onGotiWin;
  static inline Event<const std::string&, int> onDiceRollDone;
  static inline Event<> onStartGame;

  // ---- raise operations
  // Colour assignment for one seat: colour, seat tag, colour number.
  static void selectColor(Color c, const std::string& tag, int number) {
    onSelectColorDone.raise(c, tag, number);
  }
  static void movementComplete() { onGotiMovementComplete.raise(); }
  static void diceClick(const std::string& playerId) { onDiceTap.raise(playerId); }
  static void changeSoundSetting(bool on) { onChangeSoundSetting.raise(on); }
  static void usedColor(const std::string& name, int color) { onColorUsed.raise(name, color); }
  static void sendMessage(const std::string& sender, const std::string& text) {
    onReceivedServerMessage.raise(sender, text);
  }
  static void stopAnimation() { onStopSelection.raise(); }
  static void playDiceSound() { onDiceSound.raise(); }
  static void leaveGame() { onLeaveGame.raise(); }
  static void playClapSound() { onClapSound.raise(); }
  static void closeGoti() { onCutGoti.raise(); }
  static void safePlace() { onSafePlaceSound.raise(); }
  static void playGotiSound() { onGotiSound.raise(); }
  static void gamePlay() { onGamePlayStart.raise(); }
  // A token that may use several values asks for a choice: player id, values,
  // colour, the token's world position, token number.
  static void showPanel(const std::string& playerId, const TurnValues& values, Color c, Vec3 pos,
                        int index) {
    onShowSelection.raise(playerId, values, c, pos, index);
  }
  static void selectNumber(int value, const std::string& playerId, int index) {
    onNumberSelection.raise(value, playerId, index);
  }
  static void refreshCell() { onRefreshCell.raise(); }
  static void changeTurn(const std::string& playerId) { onTurnChange.raise(playerId); }
  static void gotiWin(int index, const std::string& playerId) { onGotiWin.raise(index, playerId); }
  static void diceRollDone(const std::string& playerId, int value) {
    onDiceRollDone.raise(playerId, value);
  }
  static void startGame() { onStartGame.raise(); }

  // Handlers attached to every event of the hub together (empty between screens).
  static std::size_t handlerCount() {
    return onSelectColorDone.handlerCount() + onGotiMovementComplete.handlerCount() +
           onDiceTap.handlerCount() + onChangeSoundSetting.handlerCount() +
           onColorUsed.handlerCount() + onReceivedServerMessage.handlerCount() +
           onStopSelection.handlerCount() + onDiceSound.handlerCount() +
           onLeaveGame.handlerCount() + onClapSound.handlerCount() + onCutGoti.handlerCount() +
           onSafePlaceSound.handlerCount() + onGotiSound.handlerCount() +
           onGamePlayStart.handlerCount() + onShowSelection.handlerCount() +
           onNumberSelection.handlerCount() + onRefreshCell.handlerCount() +
           onTurnChange.handlerCount() + onGotiWin.handlerCount() + onDiceRollDone.handlerCount() +
           onStartGame.handlerCount();
  }
};

}  // namespace zv::ludo
