/*
 * Makes the lobby's components and their methods known to the registry under string names. The
 * helper actions covers components whose methods take no arguments, and feePopup adds the
 * operations that carry a message or a stake. registerLudoLobby applies them type by type. The
 * strings are separate from the C++ names, so renaming a method does not change the name it is
 * called by.
 */
#include "ludo/lobby/lobby_registry.h"

#include "ludo/lobby/account_dialogs.h"
#include "ludo/lobby/bottom_script.h"
#include "ludo/lobby/create_private_table.h"
#include "ludo/lobby/fee_popups.h"
#include "ludo/lobby/frnd_reach_online.h"
#include "ludo/lobby/game_type.h"
#include "ludo/lobby/lobi_script.h"
#include "ludo/lobby/menu_bar_script.h"
#include "ludo/lobby/middle_panel.h"
#include "ludo/lobby/setting_panel_script.h"
#include "ludo/lobby/share_refrel_code.h"
#include "ludo/lobby/top_bar.h"
#include "ludo/lobby/transaction_panel.h"
#include "platform/registry.h"

namespace zv::ludo {

namespace {

// Registers the component type and then each listed method on it. The list accepts only methods
// that take nothing and return void, which is why CreatePrivateTable::selectPrice and
// LobiScript::onChangeSoundSetting are not in the lists below. T is named at each call.
template <class T>
void actions(Registry& r, std::initializer_list<std::pair<const char*, void (T::*)()>> list) {
  r.component<T>();
  for (auto [op, fn] : list) r.action<T>(op, fn);
}

// Registers what the fee popups share. T must be default-constructible and its stakes() must not
// depend on fields set later, because the list is read from a temporary object.
template <class T>
void feePopup(Registry& r) {
  r.component<T>();
  r.operation<T>("Showpopup", [](T& p, const OpArgs& a) { p.Showpopup(argRest(a, 0)); });
  // One operation is made for each stake, its name built from the number: 50 becomes "Click50" and
  // calls click(50). The stake is captured by value, so each operation keeps its own. Adding a
  // stake to a popup's list adds its operation here without further change.
  for (int stake : T().stakes())
    r.operation<T>("Click" + std::to_string(stake),
                   [stake](T& p, const OpArgs&) { p.click(stake); });
  // PlayNow and ClosedPanelAction are inherited from FeePopup, so one body serves both popups.
  r.action<T>("PlayNow", &T::PlayNow);
  r.action<T>("ClosedPanelAction", &T::ClosedPanelAction);
}

}  // namespace

// Each type is registered once, together with its whole list; a new button method on one of these
// components needs an entry here to be callable by name.
void registerLudoLobby(Registry& r) {
  actions<LobiScript>(r, {{"one_on_one", &LobiScript::one_on_one},
                          {"one_on_Four", &LobiScript::one_on_Four},
                          {"PlayWithFrnds", &LobiScript::PlayWithFrnds},
                          {"PracticeGame", &LobiScript::PracticeGame},
                          {"facebookAction", &LobiScript::facebookAction},
                          {"rateUsAction", &LobiScript::rateUsAction},
                          {"Back", &LobiScript::Back},
                          {"HidePopUp", &LobiScript::HidePopUp},
                          {"GetUserID", &LobiScript::GetUserID}});
  // startGame and JoinTableAction both load "GameScene", but only the second marks the table as
  // one to join, so the two names are not interchangeable.
  actions<CreatePrivateTable>(r, {{"CreateTableAction", &CreatePrivateTable::CreateTableAction},
                                  {"startGame", &CreatePrivateTable::startGame},
                                  {"JoinTableAction", &CreatePrivateTable::JoinTableAction},
                                  {"ClosedPanelAction", &CreatePrivateTable::ClosedPanelAction}});
  actions<MiddlePanel>(
      r, {{"LeftClick", &MiddlePanel::LeftClick}, {"RightClick", &MiddlePanel::RightClick}});
  // Yields "Click10", "Click50", "Click100", "Click200", "Click500" and "Click1000". This popup
  // adds no click handlers in code, so a press reaches click through these names.
  feePopup<OneOnOneScript>(r);
  // Yields "Click50", "Click100", "Click200" and "Click500", beside the handlers the panel adds in
  // its own start.
  feePopup<SelectAmoutPanel>(r);
  actions<GameType>(
      r, {{"selectCoin", &GameType::selectCoin}, {"updateGameType", &GameType::updateGameType}});
  actions<gameTypeScript>(r, {{"ClosePanelAction", &gameTypeScript::ClosePanelAction}});
  actions<FrndReachOnline>(r, {{"ChallengeFrnd", &FrndReachOnline::ChallengeFrnd},
                               {"DismisAction", &FrndReachOnline::DismisAction}});
  actions<TransactionPanel>(r, {{"ShowPanel", &TransactionPanel::ShowPanel},
                                {"CoinPurchaseAction", &TransactionPanel::CoinPurchaseAction},
                                {"CoinRedeemAction", &TransactionPanel::CoinRedeemAction},
                                {"getPurchaseHistory", &TransactionPanel::getPurchaseHistory},
                                {"getRedeemHistory", &TransactionPanel::getRedeemHistory},
                                {"ClosePanel", &TransactionPanel::ClosePanel}});
  actions<TopBar>(r, {{"UpdateUserCoin", &TopBar::UpdateUserCoin},
                      {"MenuBarAction", &TopBar::MenuBarAction},
                      {"OnApplicationPause", &TopBar::OnApplicationPause},
                      {"OnApplicationFocus", &TopBar::OnApplicationFocus}});
  actions<MenuBarScript>(r, {{"MyAccountAction", &MenuBarScript::MyAccountAction},
                             {"RedeemCoinAction", &MenuBarScript::RedeemCoinAction},
                             {"TransactionAction", &MenuBarScript::TransactionAction},
                             {"WinAction", &MenuBarScript::WinAction},
                             {"TermConditionAction", &MenuBarScript::TermConditionAction},
                             {"privacyPolicyAction", &MenuBarScript::privacyPolicyAction},
                             {"AboutUsAction", &MenuBarScript::AboutUsAction},
                             {"ReferfrndsAction", &MenuBarScript::ReferfrndsAction},
                             {"ChangePasswordAction", &MenuBarScript::ChangePasswordAction},
                             {"ComplaintAction", &MenuBarScript::ComplaintAction},
                             {"LogoutAction", &MenuBarScript::LogoutAction},
                             {"HidePanel", &MenuBarScript::HidePanel}});
  // "LogoutAction" also appears in the MenuBarScript list; the entries stay apart because each is
  // registered for its own component type.
  actions<BottomScript>(r, {{"LogoutAction", &BottomScript::LogoutAction},
                            {"PeopleAction", &BottomScript::PeopleAction},
                            {"SettingAction", &BottomScript::SettingAction},
                            {"RedeemCashAction", &BottomScript::RedeemCashAction}});
  actions<SettingPanelScript>(r, {{"ShowPopup", &SettingPanelScript::ShowPopup},
                                  {"MusicAction", &SettingPanelScript::MusicAction},
                                  {"SoundAction", &SettingPanelScript::SoundAction},
                                  {"VibrationAction", &SettingPanelScript::VibrationAction},
                                  {"NotificationAction", &SettingPanelScript::NotificationAction},
                                  {"ClosePanel", &SettingPanelScript::ClosePanel}});
  actions<ShareRefrelCode>(r, {{"BackbuttonAction", &ShareRefrelCode::BackbuttonAction},
                               {"ShareAction", &ShareRefrelCode::ShareAction}});
  actions<QuitApplication>(
      r, {{"yesAction", &QuitApplication::yesAction}, {"noAction", &QuitApplication::noAction}});
  actions<GameProfile>(r, {{"CloseAction", &GameProfile::CloseAction}});
}

}  // namespace zv::ludo
