/*
 * Turns device requests from the game into journal entries plus queued or immediate effects.
 * Toasts, shares and vibrations wait here until the window's loop takes them, and quit only sets a
 * flag that the loop polls. Addresses, the screen saver and text input are dealt with at once.
 */
#include "platform/sdl/window_device.h"

#include <SDL2/SDL.h>

#include <utility>

namespace zv::sdl {

WindowDevice::WindowDevice(Journal& journal, Log& log, std::string opener)
    : journal_(journal), log_(log), opener_(std::move(opener)) {}

void WindowDevice::toast(const std::string& text) {
  journal_.record("toast", text);
  toasts_.push_back(text);
}

void WindowDevice::share(const std::string& text) {
  journal_.record("share", text);
  shares_.push_back(text);
}

void WindowDevice::openUrl(const std::string& url) {
  journal_.record("opened", url);
  // The journal already holds the address, even if opening fails. The failure message goes
  // straight into the queue, so it leaves no "toast" entry in the journal.
  if (std::string why = opener_.open(url); !why.empty()) {
    log_.warn("Device", "address not opened: " + why);
    toasts_.push_back("Cannot open the address");
  }
}

void WindowDevice::vibrate() {
  journal_.record("vibrate", "vibrate");
  ++vibrations_;
}

void WindowDevice::setOrientation(Orientation o) {
  journal_.record("device", o == Orientation::Portrait ? "portrait" : "landscape");
  if (o == Orientation::Landscape) log_.info("Device", "the window stays portrait");
}

// Only the sign matters to SDL: -1 keeps the screen awake, while 0 and 30 both allow the screen
// saver.
void WindowDevice::setSleepTimeout(int seconds) {
  journal_.record("device", "sleep " + std::to_string(seconds));
  // Never sleeping keeps the screen saver away while the screen is shown.
  if (seconds < 0)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void WindowDevice::showKeyboard(bool visible) {
  journal_.record("device", visible ? "keyboard on" : "keyboard off");
  keyboard_ = visible;
  if (visible)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
}

void WindowDevice::quit() {
  journal_.record("device", "quit");
  quit_ = true;
}

std::deque<std::string> WindowDevice::takeToasts() {
  // The exchange leaves an empty queue behind, so no toast is handed out twice.
  return std::exchange(toasts_, {});
}

std::deque<std::string> WindowDevice::takeShares() {
  return std::exchange(shares_, {});
}

int WindowDevice::takeVibrations() {
  return std::exchange(vibrations_, 0);
}

}  // namespace zv::sdl
