// Widgets: drop-downs, scroll views, how a canvas draws its tree, and the overlay.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/FrameContents.h"
#include "engine/render/PictureSource.h"
#include "engine/render/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Look.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "engine/ui/Widgets.h"

namespace mopo::ui {
namespace {

// Keeps every drawing call, in order.
class RecordingContext final : public DrawContext {
 public:
  // One flat record serves all kinds of call, and each call fills the members it has: a push sets
  // the clip, a pop nothing but its kind, and an expectPicture call has the kind "expect" with the
  // picture's index in text.
  struct Call {
    std::string kind;  // picture, rect, text, push, pop
    Affine transform;
    Vec2 size;
    Color color;
    float fill = 1;
    std::string text;
    TextStyle style;
    Rect clip;
  };
  std::vector<Call> calls;
  // An id is the position of a name in this sorted map, so adding a name can shift the ids after
  // it. Fill the map before ids are taken from it.
  std::map<std::string, Vec2, std::less<>> pictures;  // name -> design size

  // The pointers lead into calls, so they last until another call is recorded or the context goes
  // away. Keep the context in a variable when the result is used past one expression.
  std::vector<const Call*> of(const std::string& kind) const {
    std::vector<const Call*> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(&c);
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Call* c : of("text")) out.push_back(c->text);
    return out;
  }

  DrawPass pass() const override { return DrawPass::Ui; }
  PictureId picture(std::string_view name) override {
    auto it = pictures.find(name);
    return it == pictures.end() ? PictureId{} : PictureId{static_cast<int>(std::distance(pictures.begin(), it))};
  }
  // The index is trusted to lie inside this context's own map, so an id that came from the picture
  // source needs the same names here.
  Vec2 pictureSize(PictureId id) const override {
    return id.valid() ? std::next(pictures.begin(), id.index)->second : Vec2{};
  }
  void drawPicture(PictureId, const Affine& t, Vec2 size, Color tint, float fill, bool, bool) override {
    calls.push_back({"picture", t, size, tint, fill});
  }
  void expectPicture(PictureId id, const Affine& t, Vec2 size) override {
    Call c{"expect", t, size};
    c.text = std::to_string(id.index);  // the index of the picture source's id
    calls.push_back(c);
  }
  void fillRect(const Affine& t, Vec2 size, Color color) override { calls.push_back({"rect", t, size, color}); }
  void drawText(std::string_view text, const Affine& t, Vec2 box, const TextStyle& style) override {
    Call c{"text", t, box, style.color};
    c.text = std::string(text);
    c.style = style;
    calls.push_back(c);
  }
  // A made-up but predictable measure: half the font size per byte and one font size per line.
  // "ab\nc" at size 20 gives 40 by 40, as the line break counts towards the width too.
  Vec2 measureText(std::string_view text, const TextStyle& style) override {
    const auto lines = static_cast<float>(1 + std::count(text.begin(), text.end(), '\n'));
    return {static_cast<float>(text.size()) * style.size * 0.5f, style.size * lines};
  }
  void pushClip(const Rect& r) override {
    Call c{"push"};
    c.clip = r;
    calls.push_back(c);
  }
  void popClip() override { calls.push_back({"pop"}); }
};

// The art library as the engine's services offer it to images at start.
class Pictures final : public PictureSource {
 public:
  // Numbered the same way as the recording context, by position in name order, so ids agree
  // between the two when both hold the same names.
  std::map<std::string, Vec2, std::less<>> designs;
  PictureId find(std::string_view name) const override {
    auto it = designs.find(name);
    return it == designs.end() ? PictureId{} : PictureId{static_cast<int>(std::distance(designs.begin(), it))};
  }
  Vec2 designSize(PictureId id) const override { return id.valid() ? std::next(designs.begin(), id.index)->second : Vec2{}; }
  // No test here looks at pixels, so an empty image will do.
  mopo::Image rasterise(PictureId, int) override { return {}; }
};

class Recorder : public Component {
  MOPO_COMPONENT(Recorder)
 public:
  std::vector<int> values;
  void take(int v) { values.push_back(v); }
  void unregistered(int) {}  // not in the type's operation table
};

// The type is built once, on the first call, and lists take alone. The binding test relies on the
// other method being left out.
const TypeInfo& Recorder::staticType() {
  static const TypeInfo t = TypeBuilder<Recorder>("Recorder").op("take", &Recorder::take).build();
  return t;
}

// The pictures are declared before the engine, which is given a pointer to them, so they are
// destroyed after it. They are also provided before the scene loads, so images find them when they
// start.
class WidgetTest : public ::testing::Test {
 protected:
  WidgetTest() {
    engine.services().provide<PictureSource>(&pictures);
    engine.registerScene(0, "ui", [](Scene&) {});
    engine.loadSceneNow(0);
    canvas = &makeCanvas(scene());
  }
  Scene& scene() { return *engine.scene(); }
  Vec2 px(Vec2 canvasPoint) const { return input.mapping().toPixels(canvasPoint); }
  void frame() { engine.frame(1.f / 60.f); }
  // The frame after the release lets the tap take effect, so a test can check the result straight
  // away.
  void tap(Vec2 at) {
    input.pointerDown(0, px(at));
    input.pointerUp(0, px(at));
    frame();
  }
  // This context knows no picture names of its own. Images that got their id from the picture
  // source at start still draw; a test that needs names or design sizes from the context fills one
  // itself.
  RecordingContext drawn() {
    RecordingContext c;
    canvas->getComponent<Canvas>()->draw(c);
    return c;
  }

  Pictures pictures;
  Engine engine;
  UiInput input{engine};
  GameObject* canvas = nullptr;
};

// ---- drop-down -------------------------------------------------------------------------------------

class DropdownTest : public WidgetTest {
 protected:
  // The box spans y 170 to 230. The binding has no fixed argument, so the recorder receives the
  // index the drop-down sends, and the frame lets the new components start before a test uses
  // them.
  DropdownTest() {
    object = &makeDropdown(*canvas, "Level", {"Easy", "Normal", "Hard"}, {300, 60}, {0, 200, 0});
    dropdown = object->getComponent<Dropdown>();
    recorder = &scene().createObject("Recorder").addComponent<Recorder>();
    dropdown->onValueChanged.bind(recorder->gameObject(), "take");
    frame();
  }
  GameObject* object = nullptr;
  Dropdown* dropdown = nullptr;
  Recorder* recorder = nullptr;
};

TEST_F(DropdownTest, ChoosingAnOptionClosesTheListAndSendsItsIndex) {
  ASSERT_TRUE(input.clickElement(*object));
  ASSERT_TRUE(dropdown->isOpen());
  GameObject* hard = dropdown->item(2);
  ASSERT_NE(hard, nullptr);
  EXPECT_LT(hard->getComponent<Button>()->canvasCentre().y, 200 - 30) << "the list opens below the box";
  EXPECT_TRUE(input.clickElement(*hard));
  EXPECT_FALSE(dropdown->isOpen());
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(recorder->values, std::vector<int>{2});
  // The drop-down counts as closed at once, but its objects are looked for only after a frame,
  // since destroyed objects leave at the end of one. What remains on the canvas is the drop-down's
  // own object.
  frame();
  EXPECT_EQ(dropdown->item(0), nullptr);
  EXPECT_EQ(canvas->childCount(), 1) << "the list is gone at the end of the frame";
}

// Option 0 is already the value, so choosing it closes the list without sending anything.
TEST_F(DropdownTest, ReChoosingTheSameOptionOrTappingOutsideChangesNothing) {
  input.clickElement(*object);
  EXPECT_TRUE(input.clickElement(*dropdown->item(0)));
  EXPECT_FALSE(dropdown->isOpen());
  input.clickElement(*object);
  tap({500, -300});  // outside the list
  EXPECT_FALSE(dropdown->isOpen());
  EXPECT_TRUE(recorder->values.empty());
}

// The button spans y 110 to 170 and touches the box's lower edge, right where the list opens. With
// the list over it, the click is refused and its listener stays silent.
TEST_F(DropdownTest, OpenListCoversWhatIsBelowIt) {
  GameObject& below = makeButton(*canvas, "Below", "Below", {300, 60}, {0, 140, 0});
  bool clicked = false;
  below.getComponent<Button>()->onClick.listen([&](const Arg&) { clicked = true; });
  input.clickElement(*object);
  EXPECT_FALSE(input.clickElement(below));
  EXPECT_FALSE(clicked);
}

// From 0, the first call sends 1, the repeat sends nothing, and 7 becomes 2 and is sent. The
// silent reset to 0 makes the later set by name a real change, so that one sends 1.
TEST_F(DropdownTest, SetValueNotifiesOnlyOnChange) {
  dropdown->setValue(1);
  dropdown->setValue(1);
  dropdown->setValue(7);  // clamped to the last option
  dropdown->setValueWithoutNotify(0);
  EXPECT_EQ(recorder->values, (std::vector<int>{1, 2}));
  EXPECT_EQ(dropdown->value(), 0);
  EXPECT_EQ(dropdown->caption(), "Easy");
  const Field* value = dropdown->type().findField("value");
  ASSERT_NE(value, nullptr);
  EXPECT_TRUE(value->set(*dropdown, Value{1}));
  EXPECT_EQ(recorder->values.back(), 1);
}

// ---- typed bindings --------------------------------------------------------------------------------

TEST_F(WidgetTest, TypedBindingsKeepTheOperationsNameAndReportBadTargetsAtOnce) {
  GameObject& button = makeButton(*canvas, "Go", "Go", {200, 60});
  GameObject& target = scene().createObject("target");
  auto& recorder = target.addComponent<Recorder>();
  GameObject& bare = scene().createObject("bare");
  UiEvent& click = button.getComponent<Button>()->onClick;

  // The fixed argument is what the recorder gets when the button is clicked, whatever the click
  // itself carries.
  EXPECT_TRUE(bind(click, target, &Recorder::take, Arg{4}));
  ASSERT_EQ(click.bindings().size(), 1u);
  // The bind was given a member pointer; the name stored here was found through the type's
  // operation table.
  EXPECT_EQ(click.bindings()[0].operation, Name("take"));
  EXPECT_TRUE(input.clickElement(button));
  EXPECT_EQ(recorder.values, std::vector<int>{4});
  EXPECT_TRUE(scene().lookups().faults().empty());

  struct Case {
    bool bound;
    const char* fault;
  };
  // The binds run while this array is being filled, and a braced list is evaluated from first to
  // last. That is why fault i belongs to case i; binding anywhere else in between would shift
  // them.
  const Case cases[] = {
      {bind(click, bare, &Recorder::take, Arg{1}), "ui binding take: bare has no Recorder"},
      {bind(click, target, &Recorder::unregistered),
       "ui binding on target: the member is not an operation of Recorder"},
      {bind(click, target, &Recorder::take, Arg{std::string("x")}),
       "ui binding take on target cannot take text \"x\""},
  };
  ASSERT_EQ(scene().lookups().faults().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_FALSE(cases[i].bound) << cases[i].fault;
    EXPECT_EQ(scene().lookups().faults()[i], cases[i].fault);
  }
}

// Where the list opens on screens of several shapes: it stays on the screen, and every option can be
// reached, by scrolling when the screen is too short for the whole list.
TEST_F(WidgetTest, DropdownListOpensWhereItFitsAndScrollsWhenNothingFits) {
  struct Case {
    Screen screen;
    float boxY;
    int options;
    const char* expected;  // below, above or scrolls
  };
  // Fifteen rows of 32 need 480 units. Held upright, the box at 160 has 128 + 640 = 768 below it.
  // On the 720-high canvas it has 488 below, a bare 8 more than the rows, and is still expected to
  // scroll. At 2340x1080 the canvas is also 720 high, so a box at 0 has 328 on each side.
  const Case cases[] = {
      {{1280, 720}, 200, 3, "below"},
      {{1280, 720}, -300, 3, "above"},
      {{1280, 720}, 160, 15, "scrolls"},  // fifteen boards: too many for either side
      {{720, 1280}, 160, 15, "below"},    // held upright there is room below
      {{2340, 1080}, 0, 15, "scrolls"},
  };
  for (const Case& c : cases) {
    // A copy for this case; the service is a pointer to it, replaced at the start of the next
    // case.
    Screen screen = c.screen;
    engine.services().provide<Screen>(&screen);
    std::vector<std::string> options;
    for (int i = 0; i < c.options; ++i) options.push_back("Option " + std::to_string(i));
    GameObject& o = makeDropdown(*canvas, "Boards", options, {460, 64}, {0, c.boxY, 0});
    auto& dropdown = *o.getComponent<Dropdown>();
    // Set before the list is opened, as the room it needs depends on it. The check on the list's
    // height below counts on the same 32.
    dropdown.itemHeight = 32;
    frame();
    ASSERT_TRUE(input.clickElement(o)) << c.expected;
    const Vec2 box = canvas->getComponent<Canvas>()->box();
    // Three parents up from an option is the list's outer element, whose rectangle is what shows
    // on the screen. If the drop-down nests its options differently, this walk has to change with
    // it.
    const Rect list = dropdown.item(0)->parent()->parent()->parent()->getComponent<UiElement>()->canvasRect();
    EXPECT_GE(list.y, -box.y / 2) << c.expected << " at " << screen.width << "x" << screen.height;
    EXPECT_LE(list.y + list.h, box.y / 2) << c.expected << " at " << screen.width << "x" << screen.height;
    // A rectangle's y is its lower edge, so y + h is the top. A list whose top is under the box's
    // centre opened below.
    const std::string side = list.y + list.h < c.boxY ? "below" : "above";
    // A list shorter than all its rows together must be hiding some of them, which here means it
    // scrolls.
    const bool allShow = list.h >= 32.f * static_cast<float>(c.options);
    EXPECT_EQ(allShow ? side : "scrolls", c.expected) << screen.width << "x" << screen.height;
    // The last option: hidden behind the clip until the list scrolls to it, then chosen by a tap.
    GameObject* last = dropdown.item(c.options - 1);
    // If the last option shows, this click chooses it and closes the list. If it is clipped, the
    // click must fail and leave the list open, so that scrolling to it can follow.
    EXPECT_EQ(input.clickElement(*last), allShow) << c.expected;
    if (!allShow) {
      ASSERT_TRUE(dropdown.isOpen());
      dropdown.scrollToItem(c.options - 1);
      EXPECT_TRUE(input.clickElement(*last)) << c.expected;
    }
    EXPECT_EQ(dropdown.value(), c.options - 1) << c.expected;
    // Destroyed objects leave at the end of a frame, so this one clears the canvas before the next
    // case puts its own drop-down there.
    o.destroy();
    frame();
  }
  // The last case's screen is gone once the loop ends, so the service must not keep pointing at
  // it.
  engine.services().provide<Screen>(nullptr);
}

// ---- scroll view -----------------------------------------------------------------------------------

// A 400x300 view over 1000 units of content; rows every 100 units from the content's top.
class ScrollTest : public WidgetTest {
 protected:
  // The content's top is at local y 500, so row 0 is centred 50 below it at 450. Rows are 80 high,
  // which leaves gaps of 20. Each listener copies its own i, so clicks holds the numbers of the
  // rows hit, in order.
  ScrollTest() {
    object = &makeScrollView(*canvas, "List", {400, 300}, 1000);
    view = object->getComponent<ScrollView>();
    GameObject& content = *view->contentObject();
    for (int i = 0; i < 10; ++i) {
      GameObject& row = makeButton(content, "Row" + std::to_string(i), "Row", {380, 80}, {0, 450.f - 100.f * i, 0});
      row.getComponent<Button>()->onClick.listen([this, i](const Arg&) { clicks.push_back(i); });
      rows.push_back(&row);
    }
    frame();
  }
  float contentY() const { return view->contentObject()->localPosition().y; }

  GameObject* object = nullptr;
  ScrollView* view = nullptr;
  std::vector<GameObject*> rows;
  std::vector<int> clicks;
};

// The content can travel 1000 - 300 = 700 units, so its y is 350 - 700 * position: -350 at the
// top, 0 halfway and 350 at the bottom. Positions outside 0 to 1 are clamped, so -3 acts as 0.
TEST_F(ScrollTest, PositionIsNormalisedFromTopToBottom) {
  EXPECT_FLOAT_EQ(view->scrollPosition(), 1.f);
  EXPECT_FLOAT_EQ(contentY(), -350.f);  // the content's top at the view's top
  struct Case {
    float set, contentY;
  };
  for (Case c : {Case{0.f, 350.f}, Case{0.5f, 0.f}, Case{1.f, -350.f}, Case{-3.f, 350.f}}) {
    view->setScrollPosition(c.set);
    EXPECT_FLOAT_EQ(contentY(), c.contentY) << c.set;
    EXPECT_FLOAT_EQ(view->scrollPosition(), clamp01(c.set));
  }
}

// The press lands on row 1, which would be clicked if the finger did not move away. The content
// follows the whole 140 units from where the press began, including the part before the movement
// counted as a drag, and the position becomes 0.8.
TEST_F(ScrollTest, DraggingMovesTheContentWithTheFingerAndCancelsThePress) {
  input.pointerDown(0, px({0, 0}));
  input.pointerMove(0, px({0, 40}));
  input.pointerMove(0, px({0, 140}));
  frame();
  EXPECT_TRUE(view->isDragging());
  EXPECT_FLOAT_EQ(contentY(), -350.f + 140.f);
  EXPECT_NEAR(view->scrollPosition(), 1.f - 140.f / 700.f, 1e-5);
  input.pointerMove(0, px({0, 1000}));  // past the end: held at the bottom
  input.pointerUp(0, px({0, 1000}));
  frame();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 0.f);
  EXPECT_TRUE(clicks.empty());
  // A row that stayed pressed after the drag took over would keep its pressed look with no finger
  // on it.
  for (GameObject* r : rows) EXPECT_FALSE(r->getComponent<Button>()->isPressed());
}

TEST_F(ScrollTest, AShortTapInsideStillClicks) {
  // Row 1 sits at view y 0 at the top position.
  input.pointerDown(0, px({0, 5}));
  // The finger slips about 6 units, (4, -5) from where it went down. That is too little to start a
  // drag, so the press stays with the row and the list does not move.
  input.pointerMove(0, px({4, 0}));
  input.pointerUp(0, px({4, 0}));
  frame();
  EXPECT_EQ(clicks, std::vector<int>{1});
  EXPECT_FLOAT_EQ(view->scrollPosition(), 1.f);
}

// Turning the wheel by -2 moves the content up two steps, towards the end of the list. Turning it
// by 10 goes back further than that and stops at the top.
TEST_F(ScrollTest, WheelScrollsTheViewUnderTheMouse) {
  input.pointerMove(-1, px({0, 0}));
  input.wheel(-2);
  frame();
  EXPECT_FLOAT_EQ(contentY(), -350.f + 2 * view->wheelStep);
  input.wheel(10);
  frame();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 1.f);
  // The view reaches x 200 on either side, so with the pointer at 500 the wheel has no view to
  // scroll.
  input.pointerMove(-1, px({500, 0}));  // outside the view
  input.wheel(-1);
  frame();
  EXPECT_FLOAT_EQ(view->scrollPosition(), 1.f);
}

TEST_F(ScrollTest, ContentOutsideTheViewIsClippedFromHitsAndDrawing) {
  // Row 4 is at view y -300: on screen, but below the view.
  EXPECT_FALSE(input.clickElement(*rows[4]));
  // Halfway, the content sits at y 0 and row 4 at its local 50, inside the view's -150 to 150.
  view->setScrollPosition(0.5f);
  EXPECT_TRUE(input.clickElement(*rows[4]));

  RecordingContext c = drawn();
  auto push = std::find_if(c.calls.begin(), c.calls.end(), [](const auto& k) { return k.kind == "push"; });
  ASSERT_NE(push, c.calls.end());
  EXPECT_FLOAT_EQ(push->clip.y, -150.f);
  EXPECT_FLOAT_EQ(push->clip.h, 300.f);
  // The scroll view is alone on the canvas, so any row drawn after its clip was removed would be
  // the last call instead.
  EXPECT_EQ(c.calls.back().kind, "pop") << "every row is drawn inside the clip";
}

// ---- drawing ---------------------------------------------------------------------------------------

TEST_F(WidgetTest, CanvasDrawsInHierarchyOrderAndSkipsInactiveObjects) {
  GameObject& a = makeLabel(*canvas, "A", "A", {100, 40});
  makeLabel(*canvas, "B", "B", {100, 40});
  GameObject& hidden = makeLabel(*canvas, "Hidden", "Hidden", {100, 40});
  // The tree is walked depth first: a child comes after its parent and before the parent's next
  // sibling, whatever the order of creation.
  makeLabel(a, "A child", "A child", {100, 40}, 32, {0, -50, 0});  // created last, drawn right after A
  hidden.setActive(false);
  EXPECT_EQ(drawn().texts(), (std::vector<std::string>{"A", "A child", "B"}));
}

// The button adds no entry of its own, as the canvas draws it along with the rest of its tree. The
// two entries are the canvas and the overlay.
TEST_F(WidgetTest, OnlyCanvasesAndOverlaysAreHandedToTheRenderer) {
  makeButton(*canvas, "Button", "Go", {200, 80});
  scene().createObject("Overlay").addComponent<Overlay>();
  FrameContents contents;
  contents.collect(scene());
  ASSERT_EQ(contents.ui.size(), 2u);
  EXPECT_EQ(contents.ui.front(), canvas->getComponent<Canvas>());
}

// The label is a child of the button and its own colour stays the same; the state's tint is
// applied on top when it is drawn. Each check draws the canvas afresh to pick up the state of that
// moment.
TEST_F(WidgetTest, ButtonStateTintsItsChildren) {
  GameObject& b = makeButton(*canvas, "Go", "Go", {200, 80});
  auto& button = *b.getComponent<Button>();
  auto labelColor = [&] { return drawn().of("text").front()->color; };
  EXPECT_EQ(labelColor(), look::kButtonText);
  button.interactable = false;
  EXPECT_EQ(labelColor(), tinted(look::kButtonText, button.disabledTint));
  button.interactable = true;
  // Pressed without a release, so the button is still held down when the colour is read.
  ASSERT_TRUE(input.pressElement(b));
  EXPECT_EQ(labelColor(), tinted(look::kButtonText, button.pressedTint));
}

TEST_F(WidgetTest, AnImageThatGrowsHasItsComingPicturesAndItsOwnMadeAtTheGrownSize) {
  // In name order these are bronze 0, gold 1 and star 2, whatever the order they are added in.
  for (const char* name : {"star", "bronze", "gold"}) pictures.designs[name] = {100, 100};
  GameObject& o = scene().createObject("Medal", canvas);
  auto& medal = o.addComponent<Image>("star");
  medal.size = {150, 150};
  medal.setComingPictures({"bronze", "gold"}, 1.3f);
  frame();
  // The coming pictures resolve through the drawing context, which knows the same pictures.
  auto expects = [&] {
    RecordingContext c;
    c.pictures = pictures.designs;
    canvas->getComponent<Canvas>()->draw(c);
    std::vector<std::pair<std::string, float>> out;
    for (const auto* e : c.of("expect"))
      out.emplace_back(std::next(pictures.designs.begin(), std::stoi(e->text))->first, e->size.x);
    return out;
  };
  using E = std::pair<std::string, float>;
  // 150 * 1.3 = 195. The coming pictures are wanted at both sizes. The star is being drawn at 150
  // already, so it is announced at 195 alone.
  EXPECT_EQ(expects(), (std::vector<E>{{"bronze", 150.f}, {"gold", 150.f}, {"bronze", 195.f}, {"gold", 195.f}, {"star", 195.f}}));
  // Without a growth factor there is no second size, so the star is no longer announced either.
  medal.setComingPictures({"bronze", "gold"});
  EXPECT_EQ(expects(), (std::vector<E>{{"bronze", 150.f}, {"gold", 150.f}})) << "one that does not grow: at its size only";
}

// An image with a picture hands its fill on to the drawing call, while a plain shape narrows its
// own rectangle. A quarter of 400 is 100 wide, centred at -150, which keeps the left edge at -200.
TEST_F(WidgetTest, ImageFillShowsTheLeftPart) {
  pictures.designs["bar"] = {200, 20};
  GameObject& withPicture = scene().createObject("Bar", canvas);
  auto& bar = withPicture.addComponent<Image>("bar");
  bar.size = {400, 40};
  bar.fillAmount = 0.25f;
  GameObject& plain = scene().createObject("Plain", canvas);
  auto& shape = plain.addComponent<Image>();
  shape.size = {400, 40};
  shape.fillAmount = 0.25f;
  frame();  // start resolves the picture through the services

  RecordingContext c = drawn();
  ASSERT_EQ(c.of("picture").size(), 1u);
  EXPECT_FLOAT_EQ(c.of("picture")[0]->fill, 0.25f);
  ASSERT_EQ(c.of("rect").size(), 1u);
  const auto* rect = c.of("rect")[0];
  EXPECT_FLOAT_EQ(rect->size.x, 100.f);
  EXPECT_FLOAT_EQ(rect->transform.t.x - rect->size.x * 0.5f, -200.f) << "the left edge stays put";
}

// The 200x100 picture is halved to fit the width of the 100x100 box, giving 100x50. The context
// gets the same pictures because it looks up a design size by the id's position in its own map.
TEST_F(WidgetTest, PreserveAspectFitsThePictureInsideTheBox) {
  pictures.designs["logo"] = {200, 100};
  GameObject& o = scene().createObject("Logo", canvas);
  auto& logo = o.addComponent<Image>("logo");
  logo.size = {100, 100};
  logo.preserveAspect = true;
  frame();
  RecordingContext c;
  c.pictures = pictures.designs;
  canvas->getComponent<Canvas>()->draw(c);
  ASSERT_EQ(c.of("picture").size(), 1u);
  EXPECT_FLOAT_EQ(c.of("picture")[0]->size.x, 100.f);
  EXPECT_FLOAT_EQ(c.of("picture")[0]->size.y, 50.f);
}

TEST_F(WidgetTest, PanelsUseTheArtPictureWhenThereIsOne) {
  GameObject& plain = makePanel(*canvas, "Plain", {400, 300});
  // Added after the first panel is made and before the second. The plain one still has no picture
  // after the frame, so moving this line up would change what it draws.
  pictures.designs["panel"] = {400, 300};
  makePanel(*canvas, "Art", {400, 300}, {0, 0, 0});
  frame();
  RecordingContext c = drawn();
  EXPECT_EQ(c.of("picture").size(), 1u);
  // The plain one is a rounded shape: strips that never overlap and leave the corners out.
  float area = 0;
  // The lower and upper edge of each strip. Once sorted, each strip need only be compared with the
  // one before it, with a little slack for rounding.
  std::vector<std::pair<float, float>> rows;
  for (const auto* r : c.of("rect")) {
    area += r->size.x * r->size.y;
    rows.push_back({r->transform.t.y - r->size.y * 0.5f, r->transform.t.y + r->size.y * 0.5f});
    EXPECT_EQ(r->color, look::kPanel);
  }
  std::sort(rows.begin(), rows.end());
  for (std::size_t i = 1; i < rows.size(); ++i) EXPECT_LE(rows[i - 1].second, rows[i].first + 1e-3f);
  float r = look::kPanelRadius;
  // Four square corners cover 4r² and the quarter circles that replace them cover πr², so (4 -
  // π)r² is missing from the full rectangle. Strips only approximate the curve, hence a tolerance
  // of 2% of 4r².
  EXPECT_NEAR(area, 400 * 300 - (4 - kPi) * r * r, 0.02f * r * r * 4);
  EXPECT_EQ(plain.getComponent<Image>()->pictureId(), PictureId{});
}

// The text arrives as a single call with its line break kept, and the box is the label's full
// size, so placing the lines inside it is left to the drawing context.
TEST_F(WidgetTest, TextPassesItsStyle) {
  GameObject& o = makeLabel(*canvas, "Score", "Best\n12.5 s", {300, 100}, 28);
  auto& text = *o.getComponent<Text>();
  text.align = HAlign::Right;
  text.valign = VAlign::Top;
  text.outline = true;
  text.color = {1, 0, 0, 0.5f};
  RecordingContext c = drawn();
  ASSERT_EQ(c.of("text").size(), 1u);
  const auto& call = *c.of("text")[0];
  EXPECT_EQ(call.text, "Best\n12.5 s");
  EXPECT_EQ(call.size, (Vec2{300, 100}));
  EXPECT_FLOAT_EQ(call.style.size, 28);
  EXPECT_EQ(call.style.align, HAlign::Right);
  EXPECT_EQ(call.style.valign, VAlign::Top);
  EXPECT_TRUE(call.style.outline);
  EXPECT_EQ(call.style.color, (Color{1, 0, 0, 0.5f}));
}

// A marked line is drawn on its own, in its colour over a band across the box, exactly where the whole
// block would have put it; the other lines keep the label's colour.
TEST_F(WidgetTest, MarkedLineStandsOutWhereTheBlockPutsIt) {
  struct Case {
    VAlign valign;
    float middleY;  // the centre of line 1 in a 120-high box, 20 units a line, 4 lines
  };
  for (const Case& k : std::vector<Case>{{VAlign::Top, 30}, {VAlign::Middle, 10}, {VAlign::Bottom, -10}}) {
    GameObject& o = makeLabel(*canvas, "Board", "Top 3\nme: 12 M.\n\nlast", {300, 120}, 20);
    auto& text = *o.getComponent<Text>();
    text.valign = k.valign;
    text.color = {0.5f, 0.5f, 0.5f, 1};
    text.markedLine = 1;
    // With no rounding the band is a single rectangle, so it can be counted and measured as one
    // call.
    text.markedBandRadius = 0;
    // Heights below are taken relative to the label's own origin, so they do not depend on where
    // the label sits on the canvas.
    const float originY = canvasTransformOf(o).t.y;
    RecordingContext c = drawn();
    EXPECT_EQ(c.texts(), (std::vector<std::string>{"Top 3", "me: 12 M.", "last"})) << "the empty line is skipped";
    ASSERT_EQ(c.of("rect").size(), 1u);
    const auto& band = *c.of("rect")[0];
    EXPECT_NEAR(band.transform.t.y - originY, k.middleY, 1e-3f);
    EXPECT_EQ(band.size, (Vec2{300, 20}));
    EXPECT_EQ(band.color, text.markedBand);
    const auto& mine = *c.of("text")[1];
    EXPECT_EQ(mine.color, text.markedColor);
    EXPECT_NEAR(mine.transform.t.y - originY, k.middleY, 1e-3f) << "the line and its band meet";
    // Later calls paint over earlier ones, so the band has to come first or it would cover the
    // marked line.
    EXPECT_LT(std::find_if(c.calls.begin(), c.calls.end(), [](auto& call) { return call.kind == "rect"; }) - c.calls.begin(),
              std::find_if(c.calls.begin(), c.calls.end(), [](auto& call) { return call.text == "me: 12 M."; }) - c.calls.begin())
        << "the band is under its line";
    struct Other {
      std::size_t call;
      float line;
    };
    for (const Other other : {Other{0, 0}, Other{2, 3}}) {
      EXPECT_EQ(c.of("text")[other.call]->color, text.color);
      EXPECT_NEAR(c.of("text")[other.call]->transform.t.y - originY, k.middleY - 20.f * (other.line - 1), 1e-3f);
    }
    // Clears the board before the next alignment, since the counts above expect one label on the
    // canvas.
    o.destroy();
    frame();
  }
}

// Lines count from 0, so in this two-line text -1 means no mark and 2 is just past the end. Either
// way the text stays one call with no band.
TEST_F(WidgetTest, UnmarkedTextIsOneBlockAndAMarkPastTheEndMarksNothing) {
  GameObject& o = makeLabel(*canvas, "Board", "a\nb", {300, 120}, 20);
  auto& text = *o.getComponent<Text>();
  for (int mark : {-1, 2}) {
    text.markedLine = mark;
    RecordingContext c = drawn();
    EXPECT_EQ(c.texts(), (std::vector<std::string>{"a\nb"})) << mark;
    EXPECT_TRUE(c.of("rect").empty()) << mark;
  }
}

// Writes a frame-time line every frame while `on`.
class FrameTimer : public Component {
  MOPO_COMPONENT(FrameTimer)
 public:
  // Must be set before the first frame, because update follows it without a check while on is
  // true.
  Overlay* overlay = nullptr;
  bool on = true;
  void update() override {
    if (on) overlay->text({-630, 350}, "16.7 ms", TextStyle{20, {1, 1, 1, 1}, HAlign::Left, VAlign::Top});
  }
};

const TypeInfo& FrameTimer::staticType() {
  static const TypeInfo t = TypeBuilder<FrameTimer>("FrameTimer").build();
  return t;
}

// Two frames write the line twice, yet one copy is drawn: what an earlier frame wrote must be
// gone. With the timer off, a single frame is enough to empty the overlay.
TEST_F(WidgetTest, OverlayShowsEachLineForOneFrame) {
  auto& overlay = scene().createObject("Overlay").addComponent<Overlay>();
  auto& timer = scene().createObject("Timer").addComponent<FrameTimer>();
  timer.overlay = &overlay;
  frame();
  frame();
  RecordingContext c;
  overlay.draw(c);
  ASSERT_EQ(c.texts(), std::vector<std::string>{"16.7 ms"}) << "one line, not one per frame";
  // Anchored by its top-left corner.
  const auto& call = *c.of("text")[0];
  // The timer gives the text's top-left corner, while a drawing call is placed by its centre, so
  // half the measured size is taken off or added to get the corner back.
  EXPECT_FLOAT_EQ(call.transform.t.x - call.size.x * 0.5f, -630.f);
  EXPECT_FLOAT_EQ(call.transform.t.y + call.size.y * 0.5f, 350.f);

  timer.on = false;
  frame();
  RecordingContext after;
  overlay.draw(after);
  EXPECT_TRUE(after.calls.empty());
}

}  // namespace
}  // namespace mopo::ui
