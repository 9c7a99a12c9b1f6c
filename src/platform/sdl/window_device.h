#pragma once
// WindowDevice: the device services of the window. Each call is recorded in
// the journal, as the headless host does, and handed to the window to show:
// toasts, share panels and vibrations are queued for the device overlay,
// addresses go to the desktop's default handler, the on-screen keyboard is
// SDL's text input, and quit closes the window.
#include <deque>
#include <string>

#include "platform/device.h"
#include "platform/journal.h"
#include "platform/log.h"
#include "platform/sdl/url_opener.h"

namespace zv::sdl {

class WindowDevice : public DeviceServices {
 public:
  WindowDevice(Journal& journal, Log& log, std::string opener = "xdg-open");

  void toast(const std::string& text) override;
  void share(const std::string& text) override;
  void openUrl(const std::string& url) override;
  void vibrate() override;
  bool internetReachable() override { return true; }
  void setOrientation(Orientation o) override;
  void setSleepTimeout(int seconds) override;
  std::string appVersion() override { return "1.0"; }
  void showKeyboard(bool visible) override;
  void quit() override;
  bool quitRequested() const override { return quit_; }

  // What the overlay shows, taken once each.
  std::deque<std::string> takeToasts();
  std::deque<std::string> takeShares();
  int takeVibrations();
  bool keyboardShown() const { return keyboard_; }
  UrlOpener& opener() { return opener_; }

 private:
  Journal& journal_;
  Log& log_;
  UrlOpener opener_;
  std::deque<std::string> toasts_, shares_;
  int vibrations_ = 0;
  bool keyboard_ = false;
  bool quit_ = false;
};

}  // namespace zv::sdl
