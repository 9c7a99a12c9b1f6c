#pragma once
// DeviceOverlay: how the window presents the device services, drawn over the
// screen the way a phone shows them. It is a small node tree of its own (not
// part of any screen, never seen by the engine's input) drawn by the same
// scene renderer:
//  - a toast is a dark rounded bubble near the bottom for two seconds, fading
//    in and out; toasts that arrive meanwhile wait their turn;
//  - share shows the text in a panel with "Copy" (to the clipboard) and
//    "Close"; while it is open it takes every touch and the back key;
//  - a vibration shakes the content briefly.
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/sdl/canvas_view.h"

namespace zv::sdl {

class DeviceOverlay {
 public:
  // measure gives a text's width in design pixels at a font size.
  using Measure = std::function<float(const std::string& text, float size)>;
  DeviceOverlay(Engine& engine, Measure measure);
  ~DeviceOverlay();

  void toast(const std::string& text);
  void share(const std::string& text);
  void vibrate();
  // Advances the animations to now (seconds, the window's clock).
  void update(double now);
  // Whether a toast or a shake is on show or waiting: update has work.
  bool moving() const { return toastStarted_ >= 0 || !toasts_.empty() || shakeStarted_ >= 0; }

  Scene& scene() { return *scene_; }
  bool sharing() const;
  // The shake of the content, in design pixels (x, y down is not used: y up).
  Vec2 shake() const { return shake_; }

  // Pointer and back key while sharing: true when the overlay took them.
  bool pointerDown(Vec2 design);
  bool pointerUp(Vec2 design);
  bool back();
  // The share panel's "Copy": the text to the clipboard, and the panel closes.
  void copy();
  // The overlay button held down, for the pressed look.
  const Node* pressed() const { return pressed_; }
  // The text last copied to the clipboard.
  const std::string& copied() const { return copied_; }
  const std::string& toastShown() const { return toastText_; }

 private:
  void closeShare();
  Node* buttonAt(Vec2 design) const;

  Measure measure_;
  std::unique_ptr<Scene> scene_;
  Node* toastNode_ = nullptr;
  Node* toastLabel_ = nullptr;
  Node* sharePanel_ = nullptr;
  Node* shareText_ = nullptr;
  Node* copyButton_ = nullptr;
  Node* closeButton_ = nullptr;
  Node* pressed_ = nullptr;
  std::deque<std::string> toasts_;
  std::string toastText_;
  double now_ = 0, toastStarted_ = -1, shakeStarted_ = -1;
  Vec2 shake_;
  std::string copied_;
};

}  // namespace zv::sdl
