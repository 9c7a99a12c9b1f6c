/*
 * Builds a hidden toast bubble and share panel once, then shows, sizes and fades those same nodes
 * as requests come in. Toast and vibration calls just record a request; update turns them into
 * visible node state and a shake offset, so it has to keep being called while either runs. Share
 * calls change the nodes at once. While the panel is open, a press is remembered in pressed_, and
 * its release decides whether to copy, close or do nothing.
 */
#include "platform/sdl/device_overlay.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace zv::sdl {

namespace {

constexpr double kToastSeconds = 2.0;
constexpr double kFadeSeconds = 0.18;
constexpr double kShakeSeconds = 0.35;
constexpr float kToastTextSize = 26;
constexpr float kToastMaxTextWidth = 600;

Node& box(Node& parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& picture,
          Color color) {
  Node& n = parent.addChild(name);
  n.setPosition({pos.x, pos.y, 0});
  n.setSize(size);
  if (!picture.empty()) n.image = ImageWidget{picture, color};
  return n;
}

Node& label(Node& parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& text,
            float fontSize, Color color, const std::string& align = "center") {
  Node& n = parent.addChild(name);
  n.setPosition({pos.x, pos.y, 0});
  n.setSize(size);
  n.text = TextWidget{text, fontSize, color, align};
  return n;
}

// Local coordinates start at the node's centre, so a button 240 wide takes x from -120 to 120,
// edges included. Inactive nodes take no hits.
bool inside(const Node& n, Vec2 p) {
  if (!n.activeInHierarchy()) return false;
  const Vec3 l = n.toLocal({p.x, p.y, 0});
  return std::fabs(l.x) <= n.size().x / 2 && std::fabs(l.y) <= n.size().y / 2;
}

}  // namespace

DeviceOverlay::DeviceOverlay(Engine& engine, Measure measure)
    : measure_(std::move(measure)), scene_(std::make_unique<Scene>(engine, "DeviceOverlay")) {
  Node& root = scene_->root();
  Node& canvas = box(root, "Canvas", {0, 0}, {kCanvasWidth, kCanvasHeight}, "", {});

  toastNode_ =
      &box(canvas, "Toast", {0, -540}, {400, 72}, "Common/popup", {0.13f, 0.12f, 0.16f, 0.92f});
  toastLabel_ = &label(*toastNode_, "Text", {0, 0}, {kToastMaxTextWidth, 60}, "", kToastTextSize,
                       {1, 1, 1, 1});
  toastNode_->setActive(false);

  sharePanel_ =
      &box(canvas, "Share", {0, 0}, {kCanvasWidth, kCanvasHeight}, "Common/dim", {0, 0, 0, 0.4f});
  // Must stay the first child of sharePanel_: pointerUp finds it as child(0) to tell a tap outside
  // the panel.
  Node& panel =
      box(*sharePanel_, "Panel", {0, 0}, {620, 600}, "Common/panel", {0.97f, 0.96f, 1, 1});
  label(panel, "Title", {0, 248}, {560, 60}, "Share", 36, {0.22f, 0.12f, 0.45f, 1});
  Node& well = box(panel, "Well", {0, 22}, {556, 350}, "Common/popup", {0.9f, 0.89f, 0.95f, 1});
  shareText_ =
      &label(well, "Text", {0, 0}, {516, 320}, "", 24, {0.1f, 0.1f, 0.14f, 1}, "upper left");
  copyButton_ = &box(panel, "Copy", {-140, -226}, {240, 84}, "Common/button_green", {1, 1, 1, 1});
  copyButton_->btn();
  label(*copyButton_, "Text", {0, 2}, {220, 70}, "Copy", 32, {1, 1, 1, 1});
  closeButton_ = &box(panel, "Close", {140, -226}, {240, 84}, "Common/button_red", {1, 1, 1, 1});
  closeButton_->btn();
  label(*closeButton_, "Text", {0, 2}, {220, 70}, "Close", 32, {1, 1, 1, 1});
  sharePanel_->setActive(false);
  scene_->activate();
}

DeviceOverlay::~DeviceOverlay() = default;

void DeviceOverlay::toast(const std::string& text) {
  // The toast on show has already left the queue, so up to eight more can wait behind it.
  if (toasts_.size() < 8) toasts_.push_back(text);  // a flood shows its first few
}

void DeviceOverlay::share(const std::string& text) {
  shareText_->setText(text);
  sharePanel_->setActive(true);
  pressed_ = nullptr;
}

void DeviceOverlay::vibrate() {
  // Uses the time of the last update, and restarts a shake that is still running.
  shakeStarted_ = now_;
}

bool DeviceOverlay::sharing() const {
  return sharePanel_->activeSelf();
}

void DeviceOverlay::closeShare() {
  sharePanel_->setActive(false);
  pressed_ = nullptr;
}

void DeviceOverlay::update(double now) {
  now_ = now;
  // The toast on show, then the next one.
  if (toastStarted_ >= 0 && now - toastStarted_ >= kToastSeconds) {
    toastStarted_ = -1;
    toastNode_->setActive(false);
    toastText_.clear();
  }
  // Runs after the expiry step, so a waiting toast takes over in the same update with no gap.
  if (toastStarted_ < 0 && !toasts_.empty()) {
    toastText_ = toasts_.front();
    toasts_.pop_front();
    toastStarted_ = now;
    const float w = measure_ ? measure_(toastText_, kToastTextSize) : kToastMaxTextWidth;
    // A text 1300 wide gives ceil(1300 / 600) = 3 lines, so a label of 604 x 112 in a bubble of
    // 664 x 142. The minimum of 1 covers a zero width.
    const int lines = std::max(1, int(std::ceil(w / kToastMaxTextWidth)));
    const float textW = std::min(w, kToastMaxTextWidth);
    toastLabel_->setText(toastText_);
    toastLabel_->setSize({textW + 4, 34.f * float(lines) + 10});
    toastNode_->setSize({textW + 64, 34.f * float(lines) + 40});
    toastNode_->setActive(true);
  }
  if (toastStarted_ >= 0) {
    const double t = now - toastStarted_;
    const double fade =
        std::clamp(std::min(t / kFadeSeconds, (kToastSeconds - t) / kFadeSeconds), 0.0, 1.0);
    // 0.92 is the bubble's resting alpha from the constructor; keep the two equal.
    toastNode_->img().color.a = 0.92f * float(fade);
    toastLabel_->label().color.a = float(fade);
  }
  // A shake that dies away.
  shake_ = {};
  if (shakeStarted_ >= 0) {
    const double t = now - shakeStarted_;
    if (t >= kShakeSeconds) {
      shakeStarted_ = -1;
    } else {
      // Falls from 1 to 0, so halfway through the sideways swing is at most 4.5 design pixels. The
      // differing frequencies keep the path from being a straight line.
      const double k = 1 - t / kShakeSeconds;
      shake_ = {float(std::sin(t * 2 * 3.14159265 * 22) * 9 * k),
                float(std::sin(t * 2 * 3.14159265 * 17 + 1) * 4 * k)};
    }
  }
}

Node* DeviceOverlay::buttonAt(Vec2 p) const {
  for (Node* b : {copyButton_, closeButton_})
    if (inside(*b, p)) return b;
  return nullptr;
}

bool DeviceOverlay::pointerDown(Vec2 p) {
  if (!sharing()) return false;
  pressed_ = buttonAt(p);
  return true;
}

bool DeviceOverlay::pointerUp(Vec2 p) {
  if (!sharing()) return false;
  Node* was = std::exchange(pressed_, nullptr);
  Node* now = buttonAt(p);
  // A button acts only if press and release are both on it; sliding off a button and releasing
  // elsewhere leaves the panel open.
  if (was && was == now) {
    if (now == copyButton_)
      copy();
    else
      closeShare();
  } else if (!was && !inside(*sharePanel_->child(0), p)) {
    closeShare();  // a tap outside the panel dismisses it, as a share sheet does
  }
  return true;
}

void DeviceOverlay::copy() {
  copied_ = shareText_->textValue();
  // SDL returns 0 on success. The panel closes either way, and the toast tells the user the
  // result.
  toast(SDL_SetClipboardText(copied_.c_str()) == 0 ? "Copied to the clipboard"
                                                   : "Cannot copy to the clipboard");
  closeShare();
}

bool DeviceOverlay::back() {
  if (!sharing()) return false;
  closeShare();
  return true;
}

}  // namespace zv::sdl
