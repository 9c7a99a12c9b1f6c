#pragma once
// CoinSlider: a whole number of coins chosen with a slider, kept as a 32-bit
// integer. The slider only picks one of at most kSteps whole positions
// between the two ends (one coin a step when the range is that small); the
// amount is computed from the position in integers and kept here, so it is
// never read back from a float or a label, however large.
#include <cstdint>

namespace zv {
class Node;
}

namespace zv::app {

class CoinSlider {
 public:
  static constexpr std::int32_t kSteps = 1000;

  // The slider node (with a slider widget) and the labels it keeps up to date;
  // any may be null.
  void bind(Node* slider, Node* minLabel, Node* maxLabel, Node* valueLabel);
  // Sets both ends and the amount (clamped), moves the slider and shows all three.
  void setRange(std::int32_t low, std::int32_t high, std::int32_t value);
  // The slider moved to position: the amount follows.
  void moved(float position);

  std::int32_t amount() const { return amount_; }
  std::int32_t low() const { return low_; }
  std::int32_t high() const { return high_; }

 private:
  void show();
  Node* slider_ = nullptr;
  Node* min_ = nullptr;
  Node* max_ = nullptr;
  Node* value_ = nullptr;
  std::int32_t low_ = 0, high_ = 0, amount_ = 0;
};

}  // namespace zv::app
