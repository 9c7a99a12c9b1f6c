#pragma once
// Panels around the Ludo board: turn timer, quick chat, emoji, sounds and the
// winner panel.
#include <string>
#include <vector>

#include "platform/component.h"
#include "wire/ludo/ludo_tags.h"

namespace zv::ludo {

// Turn timer on the panel "Time": counts down once a second and hides itself
// when the count runs out.
class TimerScript : public Component {
  ZV_COMPONENT(TimerScript)
 public:
  int counter = 0;
  Node* tim = nullptr;  // child text "Text"
  void fields(Fields& f) override;
  void start() override;
  void update() override;
  bool idle() const override { return true; }  // shows a counter that an invoke changes
  // Shows the panel counting down from seconds.
  void startTimer(int seconds);

 private:
  void tick();
};

// Quick-chat phrases; a pressed row is sent as "MESSAGE".
class MessagePanel : public Component {
  ZV_COMPONENT(MessagePanel)
 public:
  std::vector<std::string> message = {"Play Fast",         "Hahahahaha",   "Game is still on",
                                      "Today is my day",   "LOL",          "#$%@#$@#%$",
                                      "Well Played",       "Hard Luck",    "I am Lucky",
                                      "You can't beat me", "All the best", "I am the Best"};
  Node* cellSample = nullptr;  // row template: child text "Text" and a button
  void fields(Fields& f) override;
  void start() override;
  void clickBtn(Node& row);
};

// Emoji buttons "Emoji/E_1".."Emoji/E_46"; only online.
class smileyScript : public Component {
  ZV_COMPONENT(smileyScript)
 public:
  static constexpr int kEmojiCount = wire::ludo::kEmojiCount;
  Node* buttonSample = nullptr;
  void fields(Fields& f) override;
  void start() override;
  void sendSmiley(Node& button);
};

// Match sounds on two players: effects (cut off by the next effect) and music.
class SoundScript : public Component {
  ZV_COMPONENT(SoundScript)
 public:
  std::string GotiSound, DiceSound, closeSound, TurnSound, ClappingSound, safePlaceSound,
      backGroundSound;
  // Audio player names of the effects and of the background music.
  std::string effectsPlayer() const;
  std::string musicPlayer() const;

  void fields(Fields& f) override;
  void awake() override;
  void start() override;

  void onDiceSound();
  void onClappingSound(int index, const std::string& id);
  void onClapSound();
  void onTurnChange(const std::string& id);
  void onGotiSound();
  void onSafePlaceSound();
  void onCloseGoti();

 private:
  bool soundOn() const;
  void effect(const std::string& clip);
  void clap();
};

// Winner panel on "WinnerPanel".
class WinnerClass : public Component {
  ZV_COMPONENT(WinnerClass)
 public:
  Node* winnerPlayer = nullptr;  // child "PlayerName"; its child "Text" shows the name
  Node* winnerLogo = nullptr;    // child image "Trophy"
  void fields(Fields& f) override;
  void awake() override;
  void showWinner(const std::string& name, bool won);
};

}  // namespace zv::ludo
