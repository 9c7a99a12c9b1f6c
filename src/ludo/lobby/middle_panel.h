#pragma once
// The carousel of the three ways to play: one in the middle, the others at
// the side anchors; the arrows bring the next one to the middle in 1 second,
// and the dots below mark which is there.
#include <vector>

#include "platform/component.h"

namespace zv::ludo {

struct GameButtonType {
  int index = 0;           // -1 left, 0 centre, 1 right
  Node* Button = nullptr;  // the screen object of one way to play
};

class MiddlePanel : public Component {
  ZV_COMPONENT(MiddlePanel)
 public:
  static constexpr double kSlideSeconds = 1;

  Node* OneOnOne = nullptr;
  Node* friends = nullptr;
  Node* practice = nullptr;
  Node* Left = nullptr;
  Node* Rignt = nullptr;
  Node* Mid = nullptr;
  std::vector<Node*> Indicator;  // one dot per way to play, in the same order
  Node* LeftBtn = nullptr;
  Node* RightBtn = nullptr;
  std::vector<GameButtonType> GameButton;

  void fields(Fields& f) override;
  void start() override;
  void LeftClick();
  void RightClick();
  // The way to play now in the middle (its position in the list), or -1.
  int centre() const;

 private:
  void step(bool left);
  Node* anchor(int index) const;
  void dots(int selected);
};

}  // namespace zv::ludo
