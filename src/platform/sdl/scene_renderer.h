#pragma once
// SceneRenderer: draws a scene's node tree onto an SDL renderer.
//
// Nodes are drawn depth first in sibling order (a parent, then its children,
// first child first), skipping nodes that are hidden or destroyed with their
// subtrees. For each node: its image (picture times colour, placed by the
// node's world position, scale and rotation and stretched to its size,
// nine-sliced when the picture has a border), then a slider's track, fill and
// knob, then a text input's text, placeholder and caret, then its label.
// Buttons show a pressed look while held and a dimmed one when not
// interactable. Everything is clipped to the canvas.
//
// A picture that cannot be drawn yet (an address still loading, or one that
// failed) leaves the picture the node showed before.
//
// The pictures of hidden nodes (panels not shown yet, the winner's trophy)
// are asked for ahead when a scene is first drawn and every half second
// after, so that they are drawn off the main loop and kept while the scene
// may show them.
#include <SDL2/SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/sdl/canvas_view.h"
#include "platform/sdl/picture_store.h"
#include "platform/sdl/sprite_cache.h"
#include "platform/sdl/text_renderer.h"

namespace zv::sdl {

// What the window adds to the scene graph while drawing it.
struct RenderState {
  const Node* pressed = nullptr;  // a button held down under the pointer
  const Node* editing = nullptr;  // the text input being typed into
  std::string editText;           // its text while editing
  int caret = 0;                  // code points before the caret
  bool caretOn = false;           // the caret's blink phase
  PixelPoint offset;              // the content's shake, in output pixels
  bool bakeAll = false;           // bake every sprite now (screenshots)
};

struct RenderStats {
  int nodes = 0;     // nodes drawn
  int sprites = 0;   // pictures drawn
  int fallback = 0;  // of those, drawn stretched (not baked yet, or changing)
  int labels = 0;
  std::vector<std::string> placeholders;  // placeholder pictures drawn, by name
};

class SceneRenderer {
 public:
  SceneRenderer(SDL_Renderer* renderer, PictureStore& pictures, SpriteCache& sprites,
                TextRenderer& text);

  // Draws scene into the view's canvas (the caller clears and presents).
  void draw(Scene& scene, const CanvasView& view, const RenderState& state);
  const RenderStats& stats() const { return stats_; }
  // Forgets what it remembers of nodes (the scene changed).
  void forgetNodes();
  // The caret position (code points) that a touch at px puts in text input
  // n, as state draws it (scrolled, when being edited).
  int inputCaretAt(const Node& n, const CanvasView& view, const RenderState& state, PixelPoint px);

 private:
  struct Frame;   // one node's placement on the output
  struct Press {  // the pressed look, inherited by a held button's subtree
    bool on = false;
    Vec3 centre;  // world point the subtree shrinks towards
  };
  void drawNode(const Node& n, const CanvasView& view, const RenderState& state, Press press);
  void prefetchHidden(const Node& n, bool hidden);
  Frame place(const Node& n, const CanvasView& view, const RenderState& state,
              const Press& press) const;
  void drawImage(const Node& n, const Frame& f, Color tint, const RenderState& state);
  void drawSlider(const Node& n, const Frame& f, const RenderState& state);
  void drawInput(const Node& n, const Frame& f, const RenderState& state);
  struct InputLine;  // a text input's line: text, size, clip and caret
  InputLine inputLine(const Node& n, const Frame& f, const RenderState& state) const;
  void drawLabel(const Node& n, const Frame& f, float shade);
  // Draws a picture by name for owner; part tells apart several on one node.
  void drawNamed(const Node& owner, int part, const std::string& picture, const Frame& f,
                 Color tint, const RenderState& state);
  void drawSprite(const Node& owner, int part, const StoredPicture& p, const Frame& f, Color tint,
                  const RenderState& state);

  SDL_Renderer* renderer_;
  PictureStore& pictures_;
  SpriteCache& sprites_;
  TextRenderer& text_;
  RenderStats stats_;
  const Scene* scene_ = nullptr;
  std::int64_t frame_ = 0;
  // Per node: the sprite drawn last frame (a key seen twice in a row is
  // stable and gets baked) and the last picture that could be drawn.
  std::map<std::pair<const Node*, int>, SpriteKey> lastKey_, thisKey_;
  std::map<const Node*, std::pair<std::string, std::string>> lastGood_;  // path, picture
};

}  // namespace zv::sdl
