/*
 * Edits a private copy of a text input's text, with the caret counted in code points and the edits
 * made on UTF-8 bytes; byteAt converts from one to the other. begin takes the copy, commit passes
 * it to the engine and cancel discards it. A non-null node_ means that editing is on. Since node_
 * is a bare pointer, check has to run each frame before it is used.
 */
#include "platform/sdl/text_editor.h"

#include <cmath>

namespace zv::sdl {

namespace {
bool continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Whether node is still part of scene's live tree.
bool live(const Node* node, const Node& root) {
  // node is compared by address and not dereferenced, so a pointer to a freed node may be tested.
  if (&root == node) return true;
  for (const auto& c : root.children())
    if (!c->destroyed() && live(node, *c)) return true;
  return false;
}
}  // namespace

void TextEditor::begin(Node& node, double now) {
  if (node_ == &node) return;
  if (node_) commit();
  if (!node.input) return;
  node_ = &node;
  scene_ = &node.scene();
  text_ = node.input->text;
  caret_ = codePoints();
  touched(now);
}

void TextEditor::commit() {
  Node* n = node_;
  std::string text = text_;
  // cancel wipes node_ and text_, hence the copies; it runs before type so that bindings started
  // there find the editor idle.
  cancel();
  if (n && n->activeInHierarchy()) {
    if (auto err = engine_.type(*n, text)) engine_.log().warn("Input", err.message());
  }
}

void TextEditor::cancel() {
  if (node_) engine_.device().showKeyboard(false);
  node_ = nullptr;
  scene_ = nullptr;
  text_.clear();
  caret_ = 0;
}

void TextEditor::check(Scene* scene) {
  if (!node_) return;
  // The order matters: live must confirm node_ before its members are read.
  if (scene != scene_ || !scene || !live(node_, scene->root()) || !node_->activeInHierarchy() ||
      !node_->input)
    cancel();
}

int TextEditor::codePoints() const {
  int n = 0;
  for (unsigned char c : text_)
    if (!continuation(c)) ++n;
  return n;
}

std::size_t TextEditor::byteAt(int cp) const {
  int seen = 0;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (!continuation(static_cast<unsigned char>(text_[i]))) {
      if (seen == cp) return i;
      ++seen;
    }
  }
  return text_.size();
}

void TextEditor::insert(const std::string& utf8, double now) {
  if (!node_) return;
  // Only printable text on one line; the length has a ceiling.
  std::string clean;
  for (unsigned char c : utf8)
    if (c >= 0x20 && c != 0x7F) clean.push_back(char(c));
  int add = 0;
  for (unsigned char c : clean)
    if (!continuation(c)) ++add;
  const int room = int(kMaxCodePoints) - codePoints();
  if (add > room) {
    // Keep whole code points only.
    std::size_t cut = 0;
    int kept = 0;
    // With room for 1 and "éa" to insert, the loop passes both bytes of é and stops at a, so cut
    // is 2.
    for (; cut < clean.size(); ++cut)
      if (!continuation(static_cast<unsigned char>(clean[cut])) && kept++ == room) break;
    clean.resize(cut);
    add = room;
  }
  if (clean.empty()) return;
  text_.insert(byteAt(caret_), clean);
  caret_ += add;
  touched(now);
}

void TextEditor::backspace(double now) {
  if (!node_ || caret_ == 0) return;
  // Both offsets come from the unchanged text, so the whole code point goes at once: in "aé" with
  // the caret at 2 they are 1 and 3.
  const std::size_t from = byteAt(caret_ - 1), to = byteAt(caret_);
  text_.erase(from, to - from);
  --caret_;
  touched(now);
}

void TextEditor::erase(double now) {
  if (!node_ || caret_ >= codePoints()) return;
  const std::size_t from = byteAt(caret_), to = byteAt(caret_ + 1);
  text_.erase(from, to - from);
  touched(now);
}

void TextEditor::left(double now) {
  if (node_ && caret_ > 0) --caret_;
  touched(now);
}
void TextEditor::right(double now) {
  if (node_ && caret_ < codePoints()) ++caret_;
  touched(now);
}
void TextEditor::home(double now) {
  caret_ = 0;
  touched(now);
}
void TextEditor::end(double now) {
  caret_ = codePoints();
  touched(now);
}

bool TextEditor::caretVisible(double now) const {
  if (!node_) return false;
  const double t = now - lastKey_;
  // Steady for 0.5 s, then a cycle of 1.06 s with the hidden half first: hidden at t = 0.6,
  // visible at t = 1.1.
  return t < 0.5 || std::fmod(t - 0.5, 1.06) >= 0.53;
}

}  // namespace zv::sdl
