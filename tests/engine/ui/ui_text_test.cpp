// Text entry: the editing model and the input field driven through the UI input.
#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextEdit.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace mopo::ui {
namespace {

// The limit counts characters while the caret counts bytes: "abcdé" is five characters but six
// bytes, so the caret is compared with text().size() and not with the limit.
TEST(TextEdit, CharacterLimitKeepsWhatFitsAndCountsCharactersNotBytes) {
  TextEdit e;
  e.setCharacterLimit(5);
  EXPECT_TRUE(e.insert("abc"));
  EXPECT_TRUE(e.insert("déf"));  // only "dé" fits
  EXPECT_EQ(e.text(), "abcdé");
  EXPECT_FALSE(e.insert("x")) << "a full field ignores typing";
  EXPECT_EQ(e.caret(), e.text().size());
  e.setText("toolongname");
  EXPECT_EQ(e.text(), "toolo");
  // Lowering the limit cuts text already held, and the caret has to come back with it instead of
  // pointing past the new end.
  e.setCharacterLimit(3);
  EXPECT_EQ(e.text(), "too");
  EXPECT_EQ(e.caret(), 3u);
}

// In bytes, "héllo" is six long: the caret goes from 6 to 4 with the two lefts, then to 3 and 1 as
// the "l" and the "é" go. At either end of the text there is nothing to remove, and the call
// reports false.
TEST(TextEdit, BackspaceAndDeleteWorkAroundTheCaret) {
  TextEdit e;
  e.insert("héllo");
  e.left(false);
  e.left(false);  // before "lo"
  EXPECT_TRUE(e.backspace());  // removes the first "l"
  EXPECT_EQ(e.text(), "hélo");
  EXPECT_TRUE(e.backspace());  // removes the two-byte "é" whole
  EXPECT_EQ(e.text(), "hlo");
  EXPECT_EQ(e.caret(), 1u);
  EXPECT_TRUE(e.deleteForward());
  EXPECT_EQ(e.text(), "ho");
  e.home(false);
  EXPECT_FALSE(e.backspace());
  e.end(false);
  EXPECT_FALSE(e.deleteForward());
}

TEST(TextEdit, SelectionGrowsWithShiftAndIsReplacedByTyping) {
  TextEdit e;
  e.insert("rider");
  e.home(false);
  e.right(true);
  e.right(true);
  EXPECT_EQ(e.selectedText(), "ri");
  e.left(false);  // collapses to the selection's start
  EXPECT_FALSE(e.hasSelection());
  EXPECT_EQ(e.caret(), 0u);
  e.end(true);
  EXPECT_EQ(e.selectedText(), "rider");
  e.insert("Max");
  EXPECT_EQ(e.text(), "Max");
  e.selectAll();
  EXPECT_TRUE(e.backspace());
  EXPECT_EQ(e.text(), "");
}

// An insert made up of nothing but dropped characters changes nothing and reports false.
TEST(TextEdit, LineBreaksAndControlCharactersAreDropped) {
  TextEdit e;
  e.insert("a\nb\tc\x7f");
  EXPECT_EQ(e.text(), "abc");
  EXPECT_FALSE(e.insert("\n"));
}

// With "cd" selected, two of the four characters stay, which leaves room for two more.
TEST(TextEdit, LimitCountsTheSelectionAsFreeRoom) {
  TextEdit e;
  e.setCharacterLimit(4);
  e.insert("abcd");
  e.left(true);
  e.left(true);
  EXPECT_TRUE(e.insert("XYZ"));  // "cd" goes, two of three fit
  EXPECT_EQ(e.text(), "abXY");
}

// The engine is declared before the input because members are built in order and UiInput takes the
// engine. The three listeners write to one log, so tests can check the order of events as well as
// their text.
class InputFieldTest : public ::testing::Test {
 protected:
  InputFieldTest() {
    engine.registerScene(0, "ui", [](Scene&) {});
    engine.loadSceneNow(0);
    canvas = &makeCanvas(*engine.scene());
    object = &makeInputField(*canvas, "Name", "Your name", {400, 60}, {0, 100, 0});
    field = object->getComponent<InputField>();
    input.setTextInputSwitch([this](bool on) { textInput.push_back(on); });
    field->onValueChanged.listen([this](const Arg& a) { log.push_back("changed " + std::get<std::string>(a)); });
    field->onSubmit.listen([this](const Arg& a) { log.push_back("submit " + std::get<std::string>(a)); });
    field->onEndEdit.listen([this](const Arg& a) { log.push_back("end " + std::get<std::string>(a)); });
  }
  // No frame runs here, so two taps in a row reach the field with no engine time between them.
  void tap(Vec2 canvasPoint) {
    Vec2 p = input.mapping().toPixels(canvasPoint);
    input.pointerDown(-1, p);
    input.pointerUp(-1, p);
  }
  // Each key is released before the next goes down, so a modifier that must stay held is sent
  // through input.key instead.
  void keys(std::initializer_list<SDL_Keycode> codes) {
    for (SDL_Keycode k : codes) {
      input.key(k, true);
      input.key(k, false);
    }
  }
  void frame() { engine.frame(1.f / 60.f); }

  Engine engine;
  UiInput input{engine};
  GameObject* canvas = nullptr;
  GameObject* object = nullptr;
  InputField* field = nullptr;
  std::vector<bool> textInput;
  std::vector<std::string> log;
};

// "Robert" fills the limit of six, so the "o" is refused and logs nothing. Backspace leaves
// "Rober" with the caret at 5, two lefts take it to 3, and the "-" lands there. Moving the caret
// logs nothing, and the submit comes before the end of the edit.
TEST_F(InputFieldTest, ClickFocusesTypingEditsAndEnterSubmits) {
  field->setCharacterLimit(6);
  tap({0, 100});
  frame();
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(input.focused(), field);
  EXPECT_EQ(textInput, std::vector<bool>{true});

  input.textInput("Robert");
  input.textInput("o");  // over the limit
  keys({SDLK_BACKSPACE, SDLK_LEFT, SDLK_LEFT});
  input.textInput("-");
  frame();
  EXPECT_EQ(field->text(), "Rob-er");
  EXPECT_EQ(field->edit().caret(), 4u);

  keys({SDLK_RETURN});
  frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(textInput, (std::vector<bool>{true, false}));
  EXPECT_EQ(log, (std::vector<std::string>{"changed Robert", "changed Rober", "changed Rob-er", "submit Rob-er",
                                           "end Rob-er"}));
}

TEST_F(InputFieldTest, TypingWithoutFocusGoesNowhere) {
  input.textInput("lost");
  frame();
  EXPECT_EQ(field->text(), "");
  field->typeText("scripted");  // scripts type straight into a field
  EXPECT_EQ(field->text(), "scripted");
}

// The second tap selects the whole name, so "Mo" replaces it instead of being added to it.
TEST_F(InputFieldTest, DoubleClickSelectsAllAndShiftArrowsSelect) {
  field->setTextWithoutNotify("Danny");
  tap({0, 100});
  tap({0, 100});
  frame();
  EXPECT_EQ(field->edit().selectedText(), "Danny");
  input.textInput("Mo");
  keys({SDLK_HOME});
  input.key(SDLK_LSHIFT, true);
  keys({SDLK_RIGHT});
  input.key(SDLK_LSHIFT, false);
  frame();
  EXPECT_EQ(field->text(), "Mo");
  EXPECT_EQ(field->edit().selectedText(), "M");
  keys({SDLK_DELETE});
  frame();
  EXPECT_EQ(field->text(), "o");
}

TEST_F(InputFieldTest, TappingElsewhereOrHidingTheFieldEndsTheEdit) {
  tap({0, 100});
  input.textInput("Al");
  tap({0, -200});
  frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(log.back(), "end Al");

  tap({0, 100});
  frame();
  // Hiding the object sends the field no tap or key; by the end of the next frame focus must be
  // gone and text input switched off.
  object->setActive(false);
  frame();
  EXPECT_EQ(input.focused(), nullptr);
  EXPECT_EQ(textInput.back(), false);
}

TEST_F(InputFieldTest, DisabledFieldTakesNoFocus) {
  field->interactable = false;
  tap({0, 100});
  frame();
  EXPECT_FALSE(field->isFocused());
  // The switch is not called at all, not even with false.
  EXPECT_TRUE(textInput.empty());
}

// Setting by name obeys the limit, so "abcdef" is cut to three characters, and a number offered as
// text is refused.
TEST_F(InputFieldTest, TextAndLimitAreFieldsByName) {
  const Field* text = field->type().findField("text");
  const Field* limit = field->type().findField("characterLimit");
  ASSERT_TRUE(text && limit);
  EXPECT_TRUE(limit->set(*field, Value{3}));
  EXPECT_TRUE(text->set(*field, Value{std::string("abcdef")}));
  EXPECT_EQ(std::get<std::string>(text->get(*field)), "abc");
  EXPECT_FALSE(text->set(*field, Value{5}));
}

}  // namespace
}  // namespace mopo::ui
