#include "app/coin_slider.h"

#include <algorithm>
#include <string>

#include "platform/node.h"

namespace zv::app {

void CoinSlider::bind(Node* slider, Node* minLabel, Node* maxLabel, Node* valueLabel) {
  slider_ = slider && slider->slider ? slider : nullptr;
  min_ = minLabel;
  max_ = maxLabel;
  value_ = valueLabel;
}

void CoinSlider::setRange(std::int32_t low, std::int32_t high, std::int32_t value) {
  low_ = low;
  high_ = std::max(low, high);
  amount_ = std::clamp(value, low_, high_);
  if (slider_) {
    SliderWidget& s = *slider_->slider;
    const std::int64_t span = std::int64_t(high_) - low_;
    const std::int64_t steps = std::min<std::int64_t>(span, kSteps);
    s.wholeNumbers = true;
    s.minValue = 0;
    s.maxValue = float(steps);
    // Set directly: a notification would recompute the amount from the position.
    s.value = span == 0 ? 0 : float((std::int64_t(amount_) - low_) * steps / span);
  }
  if (min_) min_->setText(std::to_string(low_));
  if (max_) max_->setText(std::to_string(high_));
  show();
}

void CoinSlider::moved(float position) {
  const std::int64_t steps = slider_ ? std::int64_t(slider_->slider->maxValue) : 0;
  const std::int64_t span = std::int64_t(high_) - low_;
  const std::int64_t pos = std::clamp<std::int64_t>(std::int64_t(position + 0.5f), 0, steps);
  // The last position is the top end exactly.
  amount_ = steps == 0 ? low_ : std::int32_t(low_ + span * pos / steps);
  show();
}

void CoinSlider::show() {
  if (value_) value_->setText(std::to_string(amount_));
}

}  // namespace zv::app
