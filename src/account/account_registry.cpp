/*
 * Makes the account screens known to the registry: each component type first, then its methods
 * under string names. The compiler checks the member pointers but not the strings, so a renamed
 * method must be changed here while its string has to keep matching whatever refers to it.
 */
#include "account/account_registry.h"

#include "account/avtar_selection.h"
#include "account/change_password.h"
#include "account/create_account_teenpatti.h"
#include "account/login_script_teenpatti.h"
#include "account/reset_pwd.h"
#include "account/setting_script.h"
#include "platform/registry.h"

namespace zv::account {

void registerAccount(Registry& r) {
  r.component<LoginScriptTeenpatti>();
  r.action<LoginScriptTeenpatti>("login", &LoginScriptTeenpatti::login);
  r.action<LoginScriptTeenpatti>("createAccount", &LoginScriptTeenpatti::createAccount);
  r.action<LoginScriptTeenpatti>("rememberPassword", &LoginScriptTeenpatti::rememberPassword);

  r.component<CreateAccountTeenpatti>();
  r.action<CreateAccountTeenpatti>("signUp", &CreateAccountTeenpatti::signUp);
  r.action<CreateAccountTeenpatti>("selectAvatar", &CreateAccountTeenpatti::selectAvatar);
  // Leads to the "LogIn" scene and sends nothing, unlike the "login" action of
  // LoginScriptTeenpatti. Names are given per component type, so the two do not collide.
  r.action<CreateAccountTeenpatti>("login", &CreateAccountTeenpatti::login);

  r.component<avtarSelection>();
  // An operation and not an action because the method needs a value: argument 0 is read as an
  // integer and passed on, and selectAvtar does the range check itself.
  r.operation<avtarSelection>(
      "selectAvtar", [](avtarSelection& a, const OpArgs& args) { a.selectAvtar(argInt(args, 0)); });
  r.action<avtarSelection>("ok", &avtarSelection::ok);

  r.component<ChangePassword>();
  r.action<ChangePassword>("showPassword", &ChangePassword::showPassword);
  r.action<ChangePassword>("send", &ChangePassword::send);
  r.action<ChangePassword>("close", &ChangePassword::close);

  r.component<SettingScript>();
  r.action<SettingScript>("changePassword", &SettingScript::changePassword);
  r.action<SettingScript>("updateName", &SettingScript::updateName);
  r.action<SettingScript>("sound", &SettingScript::sound);
  r.action<SettingScript>("vibration", &SettingScript::vibration);
  r.action<SettingScript>("logout", &SettingScript::logout);
  r.action<SettingScript>("back", &SettingScript::back);

  r.component<ResetPwd>();
  r.action<ResetPwd>("back", &ResetPwd::back);
}

}  // namespace zv::account
