#pragma once
// IPanel (the information panel) and VariationPanel (the variations): panels
// of the table whose one control closes them.
#include "platform/component.h"

namespace zv::teenpatti {

class IPanel : public Component {
  ZV_COMPONENT(IPanel)
 public:
  void Back() { node().setActive(false); }
};

class VariationPanel : public Component {
  ZV_COMPONENT(VariationPanel)
 public:
  void Back() { node().setActive(false); }
};

}  // namespace zv::teenpatti
