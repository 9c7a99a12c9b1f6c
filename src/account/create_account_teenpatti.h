#pragma once
// The sign-up screen ("Create"): name, mobile number, password twice, an
// optional referral code and the avatar picker.
//
// The backend starts no session at sign-up, so once the account exists the
// screen logs in with the same mobile number and password and stores the
// session as the login screen does; only then does it open "MainLobby". If
// that login fails, the player is sent to "LogIn" to log in by hand.
//
// The back key (tested every frame) opens "LogIn", the screen the player
// came from.
#include <string>

#include "platform/component.h"

namespace zv::account {

class CreateAccountTeenpatti : public Component {
  ZV_COMPONENT(CreateAccountTeenpatti)
 public:
  Node* playerName = nullptr;
  Node* mobileNo = nullptr;
  Node* playerPassword = nullptr;
  Node* playerConfPassword = nullptr;
  Node* refCode = nullptr;
  Node* loading = nullptr;
  Node* avatarPanel = nullptr;  // driven by avtarSelection
  Node* PopUpContainer = nullptr;

  void fields(Fields& f) override;
  void start() override;
  void update() override;
  bool idle() const override { return true; }  // answers the back key only

  void signUp();        // checks the connection, validates, then sends "SIGNUP"
  void selectAvatar();  // shows the avatar panel
  void login();         // the login link: opens "LogIn"

  // The first failing check's message, or "" when the form may be sent.
  static std::string validate(const std::string& name, const std::string& mobile,
                              const std::string& password, const std::string& confirm);

 private:
  void showSpinner(bool on);
  void logInAfterSignUp(const std::string& mobile, const std::string& password);
};

}  // namespace zv::account
