/*
 * Fills the registry with the shell's components, button actions and text operations. Components
 * go in by type, actions tie a name to a member function, and static operations tie a group and a
 * name to a lambda that receives the engine and the arguments. Operations that work on a node look
 * it up in the current scene first and throw std::invalid_argument when it is not found.
 */
#include "app/app_registry.h"

#include "app/animations.h"
#include "app/back_key_link.h"
#include "app/dialogs.h"
#include "app/popups.h"
#include "app/session.h"
#include "app/spinner.h"
#include "app/splash.h"
#include "platform/engine.h"

namespace zv::app {

// Registers a dialog type along with its two buttons. T needs accessible members yes and no, or
// the instantiation does not compile.
template <class T>
static void dialog(Registry& r) {
  r.component<T>();
  r.action<T>("yes", &T::yes);
  r.action<T>("no", &T::no);
}

void registerApp(Registry& r) {
  r.component<SplashScript>();
  r.component<SceneLink>();
  r.action<SceneLink>("open", &SceneLink::open);
  dialog<QuitApplicationTeenpatti>(r);
  dialog<GameOut>(r);
  dialog<QuitGame>(r);
  dialog<LogoutPanel>(r);
  dialog<LogoutScript>(r);
  r.component<VersionPopUp>();
  r.action<VersionPopUp>("openStore", &VersionPopUp::openStore);
  r.operation<VersionPopUp>("setMessage",
                            [](VersionPopUp& v, const OpArgs& a) { v.setMessage(argRest(a, 0)); });
  r.component<Spinner>();
  r.component<WaitingScreenTeenpatti>();
  r.component<ConnctionPanel>();
  r.component<PopUp>();
  r.action<PopUp>("ok", &PopUp::ok);
  r.component<PopUpScript>();
  r.action<PopUpScript>("remove", &PopUpScript::remove);
  r.component<ButtonAnimation>();
  r.component<RotationAnimationScript>();
  r.component<StarScriptAnimation>();
  r.component<Scroll>();
  r.action<Scroll>("btnChangeHeight", &Scroll::btnChangeHeight);

  r.staticOperation("GameControllerTeenPatti", "showToast", [](Engine& e, const OpArgs& a) {
    GameControllerTeenPatti::showToast(e, argRest(a, 0));
  });
  r.staticOperation("GameControllerTeenPatti", "shareText", [](Engine& e, const OpArgs& a) {
    GameControllerTeenPatti::shareText(e, argRest(a, 0));
  });
  r.staticOperation("GameConstantData", "showToast", [](Engine& e, const OpArgs& a) {
    GameConstantData::showToast(e, argRest(a, 0));
  });
  r.staticOperation("GameConstantData", "showPopup", [](Engine& e, const OpArgs& a) {
    // showPopup NODE TEXT: the in-scene popup on NODE.
    Scene* s = e.scene();
    // Having no scene gives null as well, so both cases end in the same exception.
    Node* parent = s ? s->find(argText(a, 0)) : nullptr;
    if (!parent) throw std::invalid_argument("no node \"" + argText(a, 0) + "\"");
    // The overload with a parent node places a popup in the scene, unlike the two-argument one,
    // which shows a device toast. The text starts at argument 1, after the node name.
    GameConstantData::showToast(e, *parent, argRest(a, 1));
  });
  r.component<BackKeyLink>();
  // Panels.show NODE, Panels.hide NODE: show or hide a panel of the scene by
  // path or name, so a button can open a page without a component of its own.
  for (bool show : {true, false})
    r.staticOperation("Panels", show ? "show" : "hide", [show](Engine& e, const OpArgs& a) {
      Scene* s = e.scene();
      Node* n = s ? s->find(argText(a, 0)) : nullptr;
      if (!n) throw std::invalid_argument("no node \"" + argText(a, 0) + "\"");
      // show is captured by value, so "show" keeps true and "hide" keeps false after the loop has
      // ended.
      n->setActive(show);
      if (show) n->setAsLastSibling();
    });
  r.staticOperation("GameConstantData", "shareText", [](Engine& e, const OpArgs& a) {
    GameConstantData::shareText(e, argRest(a, 0));
  });
}

}  // namespace zv::app
