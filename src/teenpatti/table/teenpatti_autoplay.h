#pragma once
// Demo autoplay of the local Teen Patti seat, through the same input path a
// player uses. On each local turn, after a short pause, it makes one choice:
// it sees its cards once two blind turns have passed (and waits for the seen
// state), then bets the smaller amount, packing now and then (one turn in
// twenty-five) or when the coins do not cover the bet. It accepts side shows
// and presses Join when watching.
//
// A plan (the driver's `autoplay plan MOVE...`) asks for one move a round, in
// order: "see" (sees at its first turn), "chaal", "sideshow" (sees, then asks
// for a side show once one is offered), "show" (once two players are left)
// or "pack" (at its first turn). A move counts as made once the server says
// so (the seen cards, the accepted chaal, the side show passed on, the show
// announced, the seat packed); one not possible or not confirmed in its round
// is tried in the next. While a plan is pending it never packs by chance, and
// the moves made are kept in `done`.
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"

namespace zv::teenpatti {

class BottomTeenpatti;
class CurrentPlayerTeenpatti;
class SideShowPopUp;

class TeenPattiAutoplay : public Component {
  ZV_COMPONENT(TeenPattiAutoplay)
 public:
  // Process-wide switch, set by the driver's `autoplay on|off`.
  static inline bool on = false;
  static constexpr double kThinkSeconds = 0.6;
  static constexpr double kSeeWaitSeconds = 3.0;
  static constexpr int kPackOneIn = 25;
  static inline std::vector<std::string> plan;  // moves still to make, next first
  static inline std::vector<std::string> done;  // planned moves made, in order
  static bool knownMove(const std::string& move);

  int blindTurns = 0;  // local turns played blind this round

  void fields(Fields& f) override;
  void awake() override;
  void update() override;
  bool idle() const override { return !on; }
  // Makes one move if one is due; whether it did.
  bool step();
  void onCollectBootAmount(int amount);
  void onRecivedMassage(const std::string& sender, const std::string& msg);

 private:
  const std::string& goal() const;  // this round's planned move, or ""
  void met();                       // the goal was carried out
  std::string asked_;               // the planned move sent, awaiting the server
  bool goalMet_ = false;            // this round's planned move is made
  template <class T>
  T* find(std::function<void(T*&)>& probe);
  std::function<void(BottomTeenpatti*&)> bottom_;
  std::function<void(CurrentPlayerTeenpatti*&)> seat_;
  std::function<void(SideShowPopUp*&)> popup_;
  bool turnOpen_ = false;
  bool acted_ = false;
  bool seeAsked_ = false;
  bool joinPressed_ = false;
  double turnAt_ = 0;
  double seeAt_ = 0;
};

}  // namespace zv::teenpatti
