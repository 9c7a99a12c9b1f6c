/*
 * Keeps a private copy of the focused input's text and edits it at a caret counted in code points,
 * while the string itself is UTF-8 bytes. The engine opens and closes a session through
 * startEditing and stopEditing; between them, edits turn the caret into byte offsets with byteAt
 * and restart the blink through touched. The node's own text is not written here: stopEditing
 * hands the result back.
 */
#include "platform/sdl/text_editor.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace zv::sdl {

namespace {
bool continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}
}  // namespace

TextEditor::TextEditor(Engine& engine, std::function<double()> now)
    : engine_(engine), now_(std::move(now)) {
  engine_.setTextEditing(this);
}

TextEditor::~TextEditor() {
  engine_.setTextEditing(nullptr);
}

void TextEditor::startEditing(Node& input) {
  node_ = &input;
  text_ = input.input ? input.input->text : std::string();
  caret_ = codePoints();
  touched(now_ ? now_() : 0);
}

// Nullopt means no session was open, which differs from an empty string, a session that ended with
// no text.
std::optional<std::string> TextEditor::stopEditing() {
  if (!node_) return std::nullopt;
  node_ = nullptr;
  caret_ = 0;
  return std::exchange(text_, {});
}

int TextEditor::codePoints() const {
  int n = 0;
  for (unsigned char c : text_)
    if (!continuation(c)) ++n;
  return n;
}

// A position at or past the end gives the byte size, so inserting there appends. In "aéb", code
// point 2 is byte 3, because é takes two bytes.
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
    // Stops at the lead byte of the first code point that does not fit: with room 1, "éa" is cut
    // at byte 2, keeping é whole.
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

void TextEditor::setCaret(int codePoint, double now) {
  if (!node_) return;
  caret_ = std::clamp(codePoint, 0, codePoints());
  touched(now);
}

bool TextEditor::caretVisible(double now) const {
  if (!node_) return false;
  const double t = now - lastKey_;
  // Solid for 0.5 s after the last touch, then hidden and shown for 0.53 s each: hidden at t =
  // 0.6, shown at 1.1.
  return t < 0.5 || std::fmod(t - 0.5, 1.06) >= 0.53;
}

}  // namespace zv::sdl
