// The engine's text focus: a touch moves it from any state, Tab and Shift-Tab
// walk a panel's fields in reading order, Enter moves on and from the last
// field presses the panel's main button, and ending an edit keeps its text.
#include <gtest/gtest.h>

#include "support/engine_fixture.h"

namespace zv::test {
namespace {

// What a panel's buttons and end-of-edit bindings saw.
struct Form : Component {
  ZV_COMPONENT(Form)
 public:
  static inline std::vector<std::string> seen;
  static inline std::string takeAway;  // a child Name's end of edit destroys
  std::string texts() {
    std::string out;
    for (const char* f : {"Name", "Mobile", "Pass"})
      out += (out.empty() ? "" : "|") + node().find(f)->input->text;
    return out;
  }
};

// A stand-in for the window's editor: what is typed stays here until the
// focus leaves.
struct Keyboard : TextEditing {
  Node* editing = nullptr;
  std::string text;
  std::vector<std::string> started;
  void startEditing(Node& input) override {
    editing = &input;
    text = input.input->text;
    started.push_back(input.name());
  }
  std::optional<std::string> stopEditing() override {
    if (!editing) return std::nullopt;
    editing = nullptr;
    return std::exchange(text, {});
  }
};

class Focus : public EngineFixture {
 protected:
  void SetUp() override {
    registry.component<Form>();
    registry.operation<Form>("send",
                             [](Form& f, const OpArgs&) { Form::seen.push_back(f.texts()); });
    registry.operation<Form>("other", [](Form&, const OpArgs&) { Form::seen.push_back("other"); });
    registry.operation<Form>("edited", [](Form& f, const OpArgs& a) {
      Form::seen.push_back("edited " + (a.empty() ? "" : a.front()));
      if (!Form::takeAway.empty()) f.node().find(Form::takeAway)->destroy();
    });
    EngineFixture::SetUp();
    Form::seen.clear();
    Form::takeAway.clear();
    // Pass comes first in the tree but last in reading order; Name and
    // Mobile share a row. Cover (hidden) is a popup over Pass; Search is a
    // field outside the form.
    layout("T", R"({"nodes":[{"name":"Canvas","size":[720,1280],"children":[
      {"name":"Form","size":[600,700],"image":"panel","components":[{"type":"Form"}],"children":[
        {"name":"Pass","pos":[0,0],"size":[500,80],"input":{"masked":true}},
        {"name":"Name","pos":[-150,150],"size":[280,80],
         "input":{"onEndEdit":["Form.edited name"]}},
        {"name":"Mobile","pos":[150,160],"size":[280,80],"input":{}},
        {"name":"Other","pos":[0,-250],"size":[200,80],"button":{"onClick":["Form.other"]}},
        {"name":"Send","pos":[0,-150],"size":[200,80],
         "button":{"main":true,"onClick":["Form.send"]}}]},
      {"name":"Search","pos":[0,500],"size":[500,80],"input":{}},
      {"name":"Cover","pos":[0,0],"size":[520,100],"image":"popup","active":false}]}]})");
    ASSERT_FALSE(engine().openScene("T"));
    host->journal().take("device");
  }
  Node& field(const std::string& name) { return node("Canvas/Form/" + name); }
  std::vector<std::string>& seen = Form::seen;
};

TEST_F(Focus, TabAndShiftTabWalkThePanelsFieldsInReadingOrderRound) {
  EXPECT_EQ(engine().panelFields(field("Pass")),
            (std::vector<Node*>{&field("Name"), &field("Mobile"), &field("Pass")}));
  EXPECT_EQ(engine().panelMainButton(field("Pass")), &node("Canvas/Form/Send"));
  ASSERT_FALSE(engine().touch({-150, 150}));
  const auto answers = run({"key tab", "key tab", "key tab", "key shift-tab", "focus"});
  EXPECT_EQ(answers, (std::vector<std::string>{
                         R"({"focus":"Canvas/Form/Mobile"})", R"({"focus":"Canvas/Form/Pass"})",
                         R"({"focus":"Canvas/Form/Name"})", R"({"focus":"Canvas/Form/Pass"})",
                         R"({"focus":"Canvas/Form/Pass"})"}));
  // The keyboard stays up while the focus moves between fields.
  EXPECT_EQ(host->journal().take("device"), std::vector<std::string>{"keyboard on"});
}

TEST_F(Focus, EnterMovesOnAndInTheLastFieldPressesTheMainButtonWithEveryText) {
  run({"type Canvas/Form/Name Asha", "type Canvas/Form/Mobile 9876543210",
       "type Canvas/Form/Pass secret"});
  seen.clear();
  ASSERT_FALSE(engine().focus(field("Mobile")));
  ASSERT_FALSE(engine().submit());
  EXPECT_EQ(engine().focusedInput(), &field("Pass"));
  EXPECT_TRUE(seen.empty());
  ASSERT_FALSE(engine().submit());
  EXPECT_EQ(seen, std::vector<std::string>{"Asha|9876543210|secret"});
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_EQ(host->journal().take("device"),
            (std::vector<std::string>{"keyboard on", "keyboard off"}));
  EXPECT_TRUE(engine().submit()) << "Enter with nothing focused does nothing";
  EXPECT_TRUE(engine().focusNext());

  // No main button shown: Enter in the last field only ends the edit.
  node("Canvas/Form/Send").setActive(false);
  ASSERT_FALSE(engine().focus(field("Pass")));
  ASSERT_FALSE(engine().submit());
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Focus, AFieldUnderAPopupIsSkippedAndAFieldOutsideEveryPanelHasNoMainButton) {
  node("Canvas/Cover").setActive(true);
  EXPECT_EQ(engine().panelFields(field("Name")),
            (std::vector<Node*>{&field("Name"), &field("Mobile")}));
  ASSERT_FALSE(engine().focus(field("Mobile")));
  ASSERT_FALSE(engine().focusNext());
  EXPECT_EQ(engine().focusedInput(), &field("Name"));

  Node& search = node("Canvas/Search");
  EXPECT_EQ(engine().panelMainButton(search), nullptr);
  EXPECT_EQ(engine().panelFields(search), std::vector<Node*>{&search})
      << "the form's fields are the form's";
  ASSERT_FALSE(engine().focus(search));
  ASSERT_FALSE(engine().submit());
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_TRUE(Form::seen.empty()) << "the form's button is not the search field's";
}

TEST_F(Focus, MovingTheFocusHandsTheTypedTextOverBeforeTheNextFieldOrButton) {
  Keyboard keys;
  engine().setTextEditing(&keys);
  ASSERT_FALSE(engine().touch({-150, 150}));
  keys.text = "Asha";
  // A touch on another field while Name's text is still being edited.
  ASSERT_FALSE(engine().touch({150, 160}));
  EXPECT_EQ(field("Name").input->text, "Asha");
  EXPECT_EQ(seen, std::vector<std::string>{"edited name"});
  EXPECT_EQ(keys.editing, &field("Mobile"));
  keys.text = "98765";
  ASSERT_FALSE(engine().focusNext());
  keys.text = "pw";
  // A touch on a button ends the edit first, so it sees the finished text.
  ASSERT_FALSE(engine().touch({0, -150}));
  EXPECT_EQ(seen.back(), "Asha|98765|pw");
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_EQ(keys.started, (std::vector<std::string>{"Name", "Mobile", "Pass"}));
  EXPECT_EQ(host->journal().take("device"),
            (std::vector<std::string>{"keyboard on", "keyboard off"}));

  // A touch on nothing also ends the edit, keeping the text.
  ASSERT_FALSE(engine().touch({150, 160}));
  keys.text = "12345";
  EXPECT_TRUE(engine().touch({0, 300}));
  EXPECT_EQ(field("Mobile").input->text, "12345");
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_EQ(keys.editing, nullptr);
  engine().setTextEditing(nullptr);
}

TEST_F(Focus, WhatTheEndOfAnEditTakesAwayIsNeitherFocusedNorPressed) {
  Keyboard keys;
  engine().setTextEditing(&keys);
  Form::takeAway = "Mobile";
  ASSERT_FALSE(engine().touch({-150, 150}));
  keys.text = "A";
  EXPECT_TRUE(engine().touch({150, 160}));
  EXPECT_EQ(field("Name").input->text, "A");
  EXPECT_EQ(engine().focusedInput(), nullptr);
  EXPECT_EQ(host->journal().take("device"),
            (std::vector<std::string>{"keyboard on", "keyboard off"}));

  Form::takeAway = "Send";
  ASSERT_FALSE(engine().touch({-150, 150}));
  keys.text = "B";
  EXPECT_TRUE(engine().touch({0, -150}));
  EXPECT_EQ(field("Name").input->text, "B");
  EXPECT_EQ(Form::seen, (std::vector<std::string>{"edited name", "edited name"}));
  EXPECT_EQ(scene().find("Canvas/Form/Send"), nullptr);
  engine().setTextEditing(nullptr);
}

}  // namespace
}  // namespace zv::test
