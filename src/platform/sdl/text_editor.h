#pragma once
// TextEditor: typing into the focused text input.
//
// The engine decides which input has the focus (a touch, Tab, Enter) and
// tells the editor: editing begins with the input's text and the caret at
// the end (the window then puts it where a touch was). Typed text (SDL text input, so keyboard
// layouts and input methods work) goes in at the caret; Backspace, Delete, Left, Right, Home and
// End edit and move; Ctrl+V pastes the first line of the clipboard. When the focus leaves, the
// engine takes the text and hands it to the input (Engine::type, which runs its end-of-edit
// bindings). The editor registers with the engine for its lifetime.
#include <functional>
#include <string>

#include "platform/engine.h"

namespace zv::sdl {

class TextEditor : public TextEditing {
 public:
  static constexpr std::size_t kMaxCodePoints = 256;

  // now is the window's clock, for the caret's blinking.
  TextEditor(Engine& engine, std::function<double()> now);
  ~TextEditor() override;
  TextEditor(const TextEditor&) = delete;
  TextEditor& operator=(const TextEditor&) = delete;

  // TextEditing: called by the engine as the focus moves.
  void startEditing(Node& input) override;
  std::optional<std::string> stopEditing() override;

  void insert(const std::string& utf8, double now);
  void backspace(double now);
  void erase(double now);  // Delete: the code point after the caret
  void left(double now);
  void right(double now);
  void home(double now);
  void end(double now);
  void setCaret(int codePoint, double now);  // clamped to the text

  // The input being edited; compare only, it may be gone (the engine's
  // focusedInput() is the checked one).
  const Node* editing() const { return node_; }
  const std::string& text() const { return text_; }
  int caret() const { return caret_; }  // in code points
  bool caretVisible(double now) const;  // blinking, steady just after a key

 private:
  std::size_t byteAt(int codePoint) const;
  int codePoints() const;
  void touched(double now) { lastKey_ = now; }

  Engine& engine_;
  std::function<double()> now_;
  const Node* node_ = nullptr;
  std::string text_;
  int caret_ = 0;
  double lastKey_ = 0;
};

}  // namespace zv::sdl
