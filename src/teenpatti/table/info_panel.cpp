/*
 * Copies the limits out of the shared session record once, in start, so later changes to the
 * record do not reach the texts. The blind limit is a fixed 4.
 */
#include "teenpatti/table/info_panel.h"

#include "app/session.h"

namespace zv::teenpatti {

using app::GameControllerTeenPatti;

void InfoPanel::start() {
  if (bootText) bootText->setText(std::to_string(GameControllerTeenPatti::BootAmount));
  if (maxBlindText) maxBlindText->setText("4");
  if (chaalLimitText) chaalLimitText->setText(std::to_string(GameControllerTeenPatti::MaxBetAmt));
  if (potLimitText) potLimitText->setText(std::to_string(GameControllerTeenPatti::PortLimit));
}

void InfoPanel::Back() {
  node().setActive(false);
}

}  // namespace zv::teenpatti
