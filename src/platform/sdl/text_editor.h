#pragma once
// TextEditor: typing into the focused text input.
//
// A touch on a text input focuses it (the engine's input path) and editing
// begins with its current text and the caret at the end. Typed text (SDL
// text input, so keyboard layouts and input methods work) goes in at the
// caret; Backspace, Delete, Left, Right, Home and End edit and move; Ctrl+V
// pastes the first line of the clipboard. Enter, a touch elsewhere or the
// back key ends editing and hands the text to the engine (Engine::type, which
// runs the input's end-of-edit bindings). An input that is hidden or goes
// away while being edited ends the editing without handing anything over.
#include <string>

#include "platform/engine.h"

namespace zv::sdl {

class TextEditor {
 public:
  static constexpr std::size_t kMaxCodePoints = 256;

  explicit TextEditor(Engine& engine) : engine_(engine) {}

  // Starts editing node (a text input); ends editing of another one first.
  void begin(Node& node, double now);
  // Ends editing, handing the text to the engine.
  void commit();
  // Ends editing without handing the text over.
  void cancel();
  // Drops editing of a node that is gone or hidden; call once a frame.
  void check(Scene* scene);

  void insert(const std::string& utf8, double now);
  void backspace(double now);
  void erase(double now);  // Delete: the code point after the caret
  void left(double now);
  void right(double now);
  void home(double now);
  void end(double now);

  Node* editing() const { return node_; }
  const std::string& text() const { return text_; }
  int caret() const { return caret_; }  // in code points
  bool caretVisible(double now) const;  // blinking, steady just after a key

 private:
  std::size_t byteAt(int codePoint) const;
  int codePoints() const;
  void touched(double now) { lastKey_ = now; }

  Engine& engine_;
  Node* node_ = nullptr;
  Scene* scene_ = nullptr;
  std::string text_;
  int caret_ = 0;
  double lastKey_ = 0;
};

}  // namespace zv::sdl
