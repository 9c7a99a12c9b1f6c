/*
 * Swaps two nodes by switching one on before the other goes off, skipping whichever is not bound.
 */
#include "teenpatti/table/bottom_button.h"

namespace zv::teenpatti {

void BottomButton::leftButton() {
  if (RightBtn) RightBtn->setActive(true);
  if (LeftBtn) LeftBtn->setActive(false);
}

void BottomButton::rightButton() {
  if (LeftBtn) LeftBtn->setActive(true);
  if (RightBtn) RightBtn->setActive(false);
}

}  // namespace zv::teenpatti
