#include "platform/sdl/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace zv::sdl {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kPressedShade = 0.78f;  // a button held down, and one not interactable
constexpr float kPressedScale = 0.95f;
constexpr float kDisabledAlpha = 0.5f;
constexpr float kMaxSide = 4096;  // output pixels; larger boxes are drawn stretched

// The size a node has when its layout gives none.
constexpr Vec2 kUnsized{100, 100};

// Width in design pixels that a label without a size of its own wraps in.
float labelWidth(const Node& n) {
  for (const Node* a = n.parent(); a && a->parent(); a = a->parent())
    if (a->size() != kUnsized && a->size().x > 0) return a->size().x * 0.92f;
  return kCanvasWidth * 0.92f;
}

Color shaded(Color c, float k, float alpha = 1) {
  return {c.r * k, c.g * k, c.b * k, c.a * alpha};
}

SDL_Color sdlColor(Color c) {
  auto u = [](float v) { return Uint8(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
  return {u(c.r), u(c.g), u(c.b), u(c.a)};
}

// Text shown in place of a masked input: a dot for each code point, as phones
// show passwords (an asterisk sits high on the line).
std::string masked(const std::string& text) {
  static constexpr std::string_view kDot = "\u2022";
  std::string out;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) out += kDot;
  return out;
}

}  // namespace

// A node's box on the output: its centre and the half-size axes of its local
// x (right) and y (up), in output pixels (y down).
struct SceneRenderer::Frame {
  PixelPoint centre;
  PixelPoint ex, ey;
  float width = 0, height = 0;  // output pixels
  float angle = 0;              // degrees, counter-clockwise as seen
  bool mirrored = false;
  float scale = 1;  // output pixels per design pixel of the node's content

  bool axisAligned() const {
    const float a = std::fmod(std::fabs(angle), 360.f);
    return a < 0.01f || a > 359.99f;
  }
  // u: 0 left .. 1 right, v: 0 top .. 1 bottom, in the node's own frame.
  PixelPoint at(float u, float v) const {
    return {centre.x + ex.x * (2 * u - 1) - ey.x * (2 * v - 1),
            centre.y + ex.y * (2 * u - 1) - ey.y * (2 * v - 1)};
  }
  Frame part(float u0, float v0, float u1, float v1) const {
    Frame f = *this;
    const PixelPoint a = at(u0, v0), b = at(u1, v1);
    f.centre = {(a.x + b.x) / 2, (a.y + b.y) / 2};
    f.ex = {ex.x * (u1 - u0), ex.y * (u1 - u0)};
    f.ey = {ey.x * (v1 - v0), ey.y * (v1 - v0)};
    f.width = width * (u1 - u0);
    f.height = height * (v1 - v0);
    return f;
  }
  SDL_Rect bounds() const {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto [u, v] : {std::pair{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}, {1.f, 1.f}}) {
      const PixelPoint p = at(u, v);
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    return {int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1 - x0)),
            int(std::lround(y1 - y0))};
  }
};

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, PictureStore& pictures, SpriteCache& sprites,
                             TextRenderer& text)
    : renderer_(renderer), pictures_(pictures), sprites_(sprites), text_(text) {}

void SceneRenderer::forgetNodes() {
  lastKey_.clear();
  thisKey_.clear();
  lastGood_.clear();
}

void SceneRenderer::draw(Scene& scene, const CanvasView& view, const RenderState& state) {
  const bool fresh = &scene != scene_;
  if (fresh) {
    forgetNodes();
    scene_ = &scene;
  }
  ++frame_;
  if (fresh || frame_ % 30 == 0)
    for (const auto& c : scene.root().children()) prefetchHidden(*c, false);
  stats_ = {};
  thisKey_.clear();
  const SDL_Rect canvas{int(std::lround(view.left())), int(std::lround(view.top())),
                        int(std::lround(view.width())), int(std::lround(view.height()))};
  SDL_RenderSetClipRect(renderer_, &canvas);
  // The root has no picture of its own; its children are the screen.
  for (const auto& c : scene.root().children()) drawNode(*c, view, state, {});
  SDL_RenderSetClipRect(renderer_, nullptr);
  std::swap(lastKey_, thisKey_);
}

void SceneRenderer::prefetchHidden(const Node& n, bool hidden) {
  if (n.destroyed()) return;
  hidden = hidden || !n.activeSelf();
  if (hidden && n.image && !n.image->picture.empty()) pictures_.prefetch(n.image->picture);
  for (const auto& c : n.children()) prefetchHidden(*c, hidden);
}

SceneRenderer::Frame SceneRenderer::place(const Node& n, const CanvasView& view,
                                          const RenderState& state, const Press& press) const {
  const Vec2 size = n.size();
  Vec3 c = n.toWorld({0, 0, 0});
  Vec3 ax = n.toWorld({size.x / 2, 0, 0}) - c;
  Vec3 ay = n.toWorld({0, size.y / 2, 0}) - c;
  Vec3 sc = n.worldScale();
  if (press.on) {
    c = press.centre + (c - press.centre) * kPressedScale;
    ax = ax * kPressedScale;
    ay = ay * kPressedScale;
    sc = sc * kPressedScale;
  }
  Frame f;
  const PixelPoint p = view.toPixels({c.x, c.y});
  const float s = view.scale();
  f.centre = {p.x + state.offset.x, p.y + state.offset.y};
  f.ex = {ax.x * s, -ax.y * s};
  f.ey = {ay.x * s, -ay.y * s};
  f.width = 2 * std::hypot(f.ex.x, f.ex.y);
  f.height = 2 * std::hypot(f.ey.x, f.ey.y);
  f.mirrored = ax.x * ay.y - ax.y * ay.x < 0;
  // A mirrored box takes its angle from its y axis, so that a flip is a flip
  // and not a half turn.
  f.angle = f.mirrored ? std::atan2(ay.y, ay.x) * 180.f / kPi - 90.f
                       : std::atan2(ax.y, ax.x) * 180.f / kPi;
  if (size.x == 0) f.angle = std::atan2(ay.y, ay.x) * 180.f / kPi - 90.f;
  f.scale = s * std::max(std::fabs(sc.x), std::fabs(sc.y));
  return f;
}

void SceneRenderer::drawNode(const Node& n, const CanvasView& view, const RenderState& state,
                             Press press) {
  if (n.destroyed() || !n.activeInHierarchy()) return;
  if (&n == state.pressed) press = {true, n.toWorld({0, 0, 0})};
  const Frame f = place(n, view, state, press);
  ++stats_.nodes;
  float shade = press.on ? kPressedShade : 1.f;
  if (n.image) {
    Color tint = shaded(n.image->color, shade);
    if (n.button && !n.button->interactable && !press.on)
      tint = shaded(n.image->color, kPressedShade, kDisabledAlpha);
    drawImage(n, f, tint, state);
  }
  if (n.slider) drawSlider(n, f, state);
  if (n.input)
    drawInput(n, f, state);
  else if (n.text)
    drawLabel(n, f, shade);
  for (const auto& c : n.children()) drawNode(*c, view, state, press);
}

void SceneRenderer::drawImage(const Node& n, const Frame& f, Color tint, const RenderState& state) {
  const std::string& name = n.image->picture;
  if (name.empty()) return;
  const StoredPicture* p = pictures_.get(name);
  const std::string path = n.path();
  if (p) {
    lastGood_[&n] = {path, name};
  } else {
    // Not drawable (yet): the picture this node showed before, if any.
    auto it = lastGood_.find(&n);
    if (it == lastGood_.end() || it->second.first != path) return;
    p = pictures_.get(it->second.second);
    if (!p) return;
  }
  if (p->placeholder) stats_.placeholders.push_back(name);
  drawSprite(n, 0, *p, f, tint, state);
}

void SceneRenderer::drawNamed(const Node& owner, int part, const std::string& picture,
                              const Frame& f, Color tint, const RenderState& state) {
  if (const StoredPicture* p = pictures_.get(picture)) drawSprite(owner, part, *p, f, tint, state);
}

void SceneRenderer::drawSprite(const Node& owner, int part, const StoredPicture& p, const Frame& f,
                               Color tint, const RenderState& state) {
  if (!(tint.a > 0.002f) || !(f.width >= 0.5f) || !(f.height >= 0.5f) || p.image.empty()) return;
  ++stats_.sprites;
  // The border keeps its design size, scaled with the node.
  const float border =
      p.slice > 0 ? float(p.slice) / PictureStore::kImagePixelsPerDesign * f.scale : 0.f;
  const int w = int(std::lround(f.width)), h = int(std::lround(f.height));
  SpriteKey key{p.id, w, h, int(std::lround(border)), packColor(tint)};
  const auto slot = std::make_pair(&owner, part);
  SDL_Texture* tex = nullptr;
  if (f.width <= kMaxSide && f.height <= kMaxSide) {
    tex = sprites_.findBaked(key);
    if (!tex) {
      auto last = lastKey_.find(slot);
      const bool steady = last != lastKey_.end() && last->second == key;
      if (steady || state.bakeAll) tex = sprites_.bake(key, p, state.bakeAll);
    }
  }
  thisKey_[slot] = key;
  if (tex) {
    if (f.axisAligned() && !f.mirrored) {
      const SDL_Rect d{int(std::lround(f.centre.x - float(w) / 2)),
                       int(std::lround(f.centre.y - float(h) / 2)), w, h};
      SDL_RenderCopy(renderer_, tex, nullptr, &d);
    } else {
      const SDL_FRect d{f.centre.x - float(w) / 2, f.centre.y - float(h) / 2, float(w), float(h)};
      SDL_RenderCopyExF(renderer_, tex, nullptr, &d, -f.angle, nullptr,
                        f.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    }
    return;
  }
  // Stretched from the native texture, tinted per vertex: a grid of nine
  // quads when the picture has a border, else one.
  SDL_Texture* native = sprites_.native(p);
  if (!native) return;
  ++stats_.fallback;
  // Grid lines across the box (us, vs) and across the picture (tu, tv).
  std::vector<float> us{0, 1}, vs{0, 1}, tu{0, 1}, tv{0, 1};
  if (p.slice > 0 && border > 0) {
    const float bu = std::min(0.5f, border / f.width), bv = std::min(0.5f, border / f.height);
    const float su = std::min(0.5f, float(p.slice) / float(p.image.width));
    const float sv = std::min(0.5f, float(p.slice) / float(p.image.height));
    us = {0, bu, 1 - bu, 1}, vs = {0, bv, 1 - bv, 1};
    tu = {0, su, 1 - su, 1}, tv = {0, sv, 1 - sv, 1};
  }
  const int lines = int(us.size());
  const SDL_Color color = sdlColor(tint);
  SDL_Vertex verts[16];
  int indices[54];
  int nv = 0, ni = 0;
  for (int j = 0; j < lines; ++j)
    for (int i = 0; i < lines; ++i) {
      const PixelPoint pt = f.at(us[i], vs[j]);
      verts[nv++] = {{pt.x, pt.y}, color, {tu[i], tv[j]}};
    }
  for (int j = 0; j + 1 < lines; ++j)
    for (int i = 0; i + 1 < lines; ++i) {
      const int k = j * lines + i;
      for (int v : {k, k + 1, k + lines, k + 1, k + lines + 1, k + lines}) indices[ni++] = v;
    }
  SDL_RenderGeometry(renderer_, native, verts, nv, indices, ni);
}

void SceneRenderer::drawSlider(const Node& n, const Frame& f, const RenderState& state) {
  const SliderWidget& s = *n.slider;
  const float range = s.maxValue - s.minValue;
  const float k = range > 0 ? std::clamp((s.value - s.minValue) / range, 0.f, 1.f) : 0.f;
  // A track across the middle, the filled part up to the knob, and the knob.
  const float trackV = f.height > 0 ? std::min(0.5f, 14.f * f.scale / f.height) : 0.5f;
  const Frame track = f.part(0, 0.5f - trackV / 2, 1, 0.5f + trackV / 2);
  drawNamed(n, 1, "images/gray_panal_samll", track, Color::white(), state);
  if (k > 0) drawNamed(n, 2, "images/blue_panal", track.part(0, 0, k, 1), Color::white(), state);
  const float knob = std::min(f.height, 36.f * f.scale);
  const float ku = f.width > 0 ? knob / f.width / 2 : 0;
  const float kv = f.height > 0 ? knob / f.height / 2 : 0;
  drawNamed(n, 3, "LudoImage/number", f.part(k - ku, 0.5f - kv, k + ku, 0.5f + kv), Color::white(),
            state);
}

struct SceneRenderer::InputLine {
  std::string shown;  // masked when the input is
  float size = 0;     // output pixels
  Color color;
  SDL_Rect clip{};
  int caret = -1;  // while being edited
};

SceneRenderer::InputLine SceneRenderer::inputLine(const Node& n, const Frame& f,
                                                  const RenderState& state) const {
  const InputWidget& in = *n.input;
  const bool editing = &n == state.editing;
  const std::string& raw = editing ? state.editText : in.text;
  InputLine l;
  l.shown = in.masked ? masked(raw) : raw;
  l.size = (n.text ? n.text->fontSize : n.size().y * 0.4f) * f.scale;
  l.color = n.text ? n.text->color : Color{0.12f, 0.12f, 0.16f, 1};
  l.clip = f.bounds();
  const int inset = std::max(2, int(l.clip.w * 0.04f));
  l.clip.x += inset;
  l.clip.w -= 2 * inset;
  l.caret = editing ? state.caret : -1;
  return l;
}

void SceneRenderer::drawInput(const Node& n, const Frame& f, const RenderState& state) {
  const InputLine l = inputLine(n, f, state);
  if (l.shown.empty()) {
    // The placeholder, greyed; the caret sits at the start.
    const Color hint{l.color.r, l.color.g, l.color.b, l.color.a * 0.45f};
    if (!n.input->placeholder.empty())
      text_.drawField(n.input->placeholder, l.size, hint, l.clip, -1, l.color);
    if (l.caret >= 0 && state.caretOn) text_.drawField("", l.size, l.color, l.clip, 0, l.color);
  } else {
    text_.drawField(l.shown, l.size, l.color, l.clip, l.caret, l.color, state.caretOn);
  }
  ++stats_.labels;
  // The renderer's clip was the canvas; drawField restored it.
}

int SceneRenderer::inputCaretAt(const Node& n, const CanvasView& view, const RenderState& state,
                                PixelPoint px) {
  if (!n.input) return 0;
  const InputLine l = inputLine(n, place(n, view, state, {}), state);
  return text_.fieldCaretAt(l.shown, l.size, l.clip, l.caret, px.x);
}

void SceneRenderer::drawLabel(const Node& n, const Frame& f, float shade) {
  const TextWidget& t = *n.text;
  if (t.text.empty()) return;
  TextStyle style;
  style.pixelSize = t.fontSize * f.scale;
  style.color = shaded(t.color, shade);
  parseAlign(t.align, style.h, style.v);
  style.ellipsis = t.ellipsis;
  if (t.ellipsis) style.wrap = false;
  TextBox box{f.centre.x, f.centre.y, f.width, f.height, f.angle};
  if (n.size() == kUnsized) {
    // A label the layout gave no size to lines up on its own position and
    // wraps within the nearest box that has one (a button, a panel, the canvas).
    box.width = labelWidth(n) * f.scale;
    box.height = 0;
  }
  text_.draw(t.text, style, box);
  ++stats_.labels;
}

}  // namespace zv::sdl
