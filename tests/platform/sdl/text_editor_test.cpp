// Typing into a text input: the caret, code points, the length ceiling, and
// how editing ends.
#include <gtest/gtest.h>

#include "platform/sdl/text_editor.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

// Exercises sdl::TextEditor on a single input in a real scene, with Sink recording what the
// input's onEndEdit binding delivers. Typed text lives in the editor until commit copies it to the
// input and runs the binding; an edit dropped by check does neither. The static list in Sink
// outlives a scene, so SetUp empties it before the scene is opened.
struct Sink : Component {
  ZV_COMPONENT(Sink)
 public:
  static inline std::vector<std::string> got;
};

class TextEditorTest : public EngineFixture {
 protected:
  void SetUp() override {
    // The component and its operation are registered before the scene that names them is opened.
    registry.component<Sink>();
    registry.operation<Sink>(
        "got", [](Sink&, const OpArgs& a) { Sink::got.push_back(a.empty() ? "" : a.front()); });
    EngineFixture::SetUp();
    Sink::got.clear();
    layout("T", R"({"nodes": [{"name": "Canvas", "components": [{"type": "Sink"}], "children": [
      {"name": "Name", "size": [300, 60], "input": {"text": "Bo", "onEndEdit": ["Sink.got"]}}]}]})");
    ASSERT_FALSE(engine().openScene("T"));
    edit = std::make_unique<sdl::TextEditor>(engine());
  }
  Node& field() { return node("Canvas/Name"); }
  std::unique_ptr<sdl::TextEditor> edit;
};

TEST_F(TextEditorTest, TypingEditsAtTheCaretByCodePoint) {
  edit->begin(field(), 0);
  EXPECT_EQ(edit->text(), "Bo");
  // The caret counts code points, not bytes: after "é" and "¡" go in, the text has four code
  // points in six bytes, and one backspace removes both bytes of "é".
  EXPECT_EQ(edit->caret(), 2);
  edit->insert("é", 0);
  edit->home(0);
  edit->insert("¡", 0);
  EXPECT_EQ(edit->text(), "¡Boé");
  edit->end(0);
  edit->backspace(0);
  EXPECT_EQ(edit->text(), "¡Bo");
  edit->home(0);
  // From "¡Bo" with the caret at 0, erase leaves "Bo", right moves to 1, and of the four
  // characters inserted only "X" survives, giving "BXo" with the caret at 2.
  edit->erase(0);
  edit->right(0);
  edit->insert("\n\tX\x7f", 0);  // controls never get in
  EXPECT_EQ(edit->text(), "BXo");
  EXPECT_EQ(edit->caret(), 2);
  EXPECT_TRUE(field().input->text == "Bo") << "the input changes when editing ends";
}

TEST_F(TextEditorTest, TextStopsAtTheLengthCeilingOnAWholeCodePoint) {
  edit->begin(field(), 0);
  // "Bo" plus kMaxCodePoints - 3 letters leaves room for exactly one more, so only the first "ñ"
  // below fits.
  edit->insert(std::string(sdl::TextEditor::kMaxCodePoints - 3, 'a'), 0);
  edit->insert("ñññ", 0);
  EXPECT_EQ(edit->caret(), int(sdl::TextEditor::kMaxCodePoints));
  // "ñ" takes two bytes in UTF-8, so comparing the last two bytes shows that it was not cut in
  // half.
  EXPECT_EQ(edit->text().substr(edit->text().size() - 2), "ñ");
}

TEST_F(TextEditorTest, EndingTheEditHandsTheTextToTheInputsBindings) {
  edit->begin(field(), 0);
  edit->insert("b", 0);
  edit->commit();
  EXPECT_EQ(edit->editing(), nullptr);
  EXPECT_EQ(field().input->text, "Bob");
  // The binding has no argument, so Sink records an empty string; the new text is read from the
  // input itself.
  EXPECT_EQ(Sink::got, std::vector<std::string>{""});
  EXPECT_EQ(host->journal().take("device").back(), "keyboard off");
}

TEST_F(TextEditorTest, AnInputHiddenOrGoneWhileEditedEndsTheEditSilently) {
  edit->begin(field(), 0);
  edit->insert("b", 0);
  field().setActive(false);
  // The test calls check after hiding the field so that the editor notices; the typed "b" is then
  // dropped and the input keeps "Bo".
  edit->check(engine().scene());
  EXPECT_EQ(edit->editing(), nullptr);
  EXPECT_TRUE(Sink::got.empty());
  EXPECT_EQ(field().input->text, "Bo");

  field().setActive(true);
  edit->begin(field(), 0);
  ASSERT_FALSE(engine().openScene("T"));  // the old input is destroyed
  edit->check(engine().scene());
  EXPECT_EQ(edit->editing(), nullptr);
  edit->commit();  // nothing to commit
  EXPECT_TRUE(Sink::got.empty());
}

TEST_F(TextEditorTest, TheCaretBlinksButStaysSteadyJustAfterAKey) {
  edit->begin(field(), 10);
  EXPECT_TRUE(edit->caretVisible(10.2));
  bool hidden = false, shown = false;
  // Samples 1.5 seconds in steps of 0.05 and asks only that both states occur, so the test does
  // not depend on the exact blink period.
  for (double t = 10.5; t < 12; t += 0.05) (edit->caretVisible(t) ? shown : hidden) = true;
  EXPECT_TRUE(hidden && shown);
}

}  // namespace
}  // namespace zv::test
