// Typing into a text input: the caret, code points, the length ceiling, and
// how editing ends.
#include <gtest/gtest.h>

#include "platform/sdl/text_editor.h"
#include "support/engine_fixture.h"

namespace zv::test {
namespace {

// Checks the typing buffer of a TextEditor against the input it edits, in a scene with one field
// that starts as "Bo". Focusing the field through the engine starts an edit, keys then go straight
// to the editor, and the field's own text changes only when the edit ends normally. Sink records
// each run of the field's end binding, which tells an edit handed over from one dropped.
struct Sink : Component {
  ZV_COMPONENT(Sink)
 public:
  static inline std::vector<std::string> got;
};

class TextEditorTest : public EngineFixture {
 protected:
  void SetUp() override {
    registry.component<Sink>();
    registry.operation<Sink>(
        "got", [](Sink&, const OpArgs& a) { Sink::got.push_back(a.empty() ? "" : a.front()); });
    EngineFixture::SetUp();
    Sink::got.clear();
    layout("T", R"({"nodes": [{"name": "Canvas", "components": [{"type": "Sink"}], "children": [
      {"name": "Name", "size": [300, 60], "input": {"text": "Bo", "onEndEdit": ["Sink.got"]}}]}]})");
    ASSERT_FALSE(engine().openScene("T"));
    // The lambda reads clock at each call, so a test moves the editor's time by assigning it.
    edit = std::make_unique<sdl::TextEditor>(engine(), [this] { return clock; });
  }
  void TearDown() override { edit.reset(); }
  Node& field() { return node("Canvas/Name"); }
  void begin() { ASSERT_FALSE(engine().focus(field())); }
  double clock = 0;
  std::unique_ptr<sdl::TextEditor> edit;
};

TEST_F(TextEditorTest, TypingEditsAtTheCaretByCodePoint) {
  begin();
  EXPECT_EQ(edit->text(), "Bo");
  EXPECT_EQ(edit->caret(), 2);
  edit->insert("é", 0);
  edit->home(0);
  edit->insert("¡", 0);
  EXPECT_EQ(edit->text(), "¡Boé");
  edit->end(0);
  edit->backspace(0);
  EXPECT_EQ(edit->text(), "¡Bo");
  // Home and erase drop "¡", leaving "Bo"; right puts the caret at 1, and of the four characters
  // inserted only X stays, giving "BXo" with the caret at 2.
  edit->home(0);
  edit->erase(0);
  edit->right(0);
  edit->insert("\n\tX\x7f", 0);  // controls never get in
  EXPECT_EQ(edit->text(), "BXo");
  EXPECT_EQ(edit->caret(), 2);
  EXPECT_TRUE(field().input->text == "Bo") << "the input changes when editing ends";
}

TEST_F(TextEditorTest, TextStopsAtTheLengthCeilingOnAWholeCodePoint) {
  begin();
  // "Bo" plus this fill leaves room for one code point, so of the three "ñ" only the first fits,
  // and both of its bytes must be there.
  edit->insert(std::string(sdl::TextEditor::kMaxCodePoints - 3, 'a'), 0);
  edit->insert("ñññ", 0);
  EXPECT_EQ(edit->caret(), int(sdl::TextEditor::kMaxCodePoints));
  EXPECT_EQ(edit->text().substr(edit->text().size() - 2), "ñ");
}

TEST_F(TextEditorTest, EndingTheEditHandsTheTextToTheInputsBindings) {
  begin();
  edit->insert("b", 0);
  engine().endEditing();
  EXPECT_EQ(edit->editing(), nullptr);
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_EQ(field().input->text, "Bob");
  EXPECT_EQ(Sink::got, std::vector<std::string>{""});
  EXPECT_EQ(host->journal().take("device").back(), "keyboard off");
}

TEST_F(TextEditorTest, AScriptsTextReplacesWhatTheEditorHolds) {
  begin();
  edit->insert("b", 0);
  ASSERT_FALSE(engine().type(field(), "Cy"));
  EXPECT_EQ(edit->text(), "Cy");
  EXPECT_EQ(edit->caret(), 2);
  engine().endEditing();
  EXPECT_EQ(field().input->text, "Cy");
}

TEST_F(TextEditorTest, AnInputHiddenOrGoneWhileEditedEndsTheEditSilently) {
  begin();
  edit->insert("b", 0);
  // Hiding drops the typed "b": after one step the field still reads "Bo" and the binding has not
  // run.
  field().setActive(false);
  host->advance(0.02);
  EXPECT_EQ(edit->editing(), nullptr);
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_TRUE(Sink::got.empty());
  EXPECT_EQ(field().input->text, "Bo");
  EXPECT_EQ(host->journal().take("device").back(), "keyboard off");

  field().setActive(true);
  EXPECT_EQ(engine().focusedInput(), nullptr) << "shown again, it has no focus back";
  begin();
  ASSERT_FALSE(engine().openScene("T"));  // the old input is destroyed
  EXPECT_EQ(edit->editing(), nullptr);
  EXPECT_EQ(engine().focusedInput(), nullptr) << "the same path in the new scene has no focus";
  engine().endEditing();  // nothing to hand over
  EXPECT_TRUE(Sink::got.empty());
}

TEST_F(TextEditorTest, TheCaretBlinksButStaysSteadyJustAfterAKey) {
  clock = 10;
  begin();
  EXPECT_TRUE(edit->caretVisible(10.2));
  bool hidden = false, shown = false;
  // Samples 1.5 seconds in steps of 0.05 and asks only that both states occur, so no blink period
  // is fixed here.
  for (double t = 10.5; t < 12; t += 0.05) (edit->caretVisible(t) ? shown : hidden) = true;
  EXPECT_TRUE(hidden && shown);
}

}  // namespace
}  // namespace zv::test
