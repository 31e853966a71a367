/*
 * Keeps a list of option strings and a chosen index, and builds a temporary tree of buttons at the
 * top of the canvas while the list is open. A click on the box toggles the list; a click on an
 * item goes through choose(), which closes the list and then sets the value. The references to the
 * list and its items double as the open state, so close() clears them. Changes to the options
 * close the list first, since its rows were built from the old ones.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Look.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

namespace mopo::ui {

const TypeInfo& Dropdown::staticType() {
  static const TypeInfo t = [] {
    TypeInfo info = selectableType<Dropdown>("Dropdown")
                        .field("fontSize", &Dropdown::fontSize)
                        .field("textColor", &Dropdown::textColor)
                        .field("background", &Dropdown::background)
                        .readonly("caption", [](const Dropdown& d) { return Value{d.caption()}; })
                        .readonly("optionCount", [](const Dropdown& d) { return Value{static_cast<int>(d.options().size())}; })
                        .readonly("open", [](const Dropdown& d) { return Value{d.isOpen()}; })
                        .op("setValue", &Dropdown::setValue)
                        .op("addOption", &Dropdown::addOption)
                        .op("clearOptions", &Dropdown::clearOptions)
                        .op("open", &Dropdown::open)
                        .op("close", &Dropdown::close)
                        .op("scrollToItem", &Dropdown::scrollToItem)
                        .build();
    // Setting the value from a script behaves like the player choosing it.
    info.addField({Name("value"), [](const Component& c) { return Value{static_cast<const Dropdown&>(c).value()}; },
                   [](Component& c, const Value& v) {
                     // Only an int is accepted; another kind of value leaves the dropdown
                     // unchanged and reports false.
                     auto* i = std::get_if<int>(&v);
                     if (i) static_cast<Dropdown&>(c).setValue(*i);
                     return i != nullptr;
                   }});
    return info;
  }();
  return t;
}

Dropdown::Dropdown() : textColor(look::kFieldText), background(look::kField) {}

// With three options 7 becomes 2 and -1 becomes 0. An empty list gives 0, which is then no valid
// index into options_.
int Dropdown::clampIndex(int index) const {
  return options_.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options_.size()) - 1);
}

void Dropdown::setOptions(std::vector<std::string> options) {
  close();
  options_ = std::move(options);
  // A shorter list can pull the value down to its last option. No event fires for that, nor when
  // the same index now names another text.
  value_ = clampIndex(value_);
}

void Dropdown::addOption(const std::string& option) {
  close();
  options_.push_back(option);
}

void Dropdown::setValue(int index) {
  int next = clampIndex(index);
  // Compared after clamping, so asking for 9 when the last option, 2, is already chosen fires
  // nothing.
  if (next == value_) return;
  value_ = next;
  onValueChanged.fire(value_);
}

void Dropdown::setValueWithoutNotify(int index) { value_ = clampIndex(index); }

// The unchecked index is in range because value_ is only ever set through clampIndex, and
// setOptions clamps it again when the options are replaced.
std::string Dropdown::caption() const { return options_.empty() ? std::string() : options_[static_cast<std::size_t>(value_)]; }

void Dropdown::clicked(const PointerEvent&) {
  if (isOpen())
    close();
  else
    open();
}

// Closes before the value changes, so listeners of onValueChanged find the list closed and may
// open it again or replace the options.
void Dropdown::choose(int index) {
  close();
  setValue(index);
}

namespace {

// Where the open list goes: below the box when it fits there, else above, else on the roomier side,
// cut to the room there and scrolled.
struct ListPlace {
  float centreY = 0;
  float height = 0;
  bool scrolls = false;
};

// For a box 60 high at centre 0 on a canvas 720 high, belowTop is -34 and the room below is 318. A
// list 300 high fits there, centred at -184. One 400 high fits on neither side, so it is cut to
// 318 and scrolls; equal room goes to the lower side.
ListPlace placeList(float boxCentre, float boxHeight, float listHeight, Vec2 canvasBox) {
  const float gap = 4.f, edge = 8.f;
  const float belowTop = boxCentre - boxHeight * 0.5f - gap;
  const float aboveBottom = boxCentre + boxHeight * 0.5f + gap;
  const float roomBelow = belowTop - (-canvasBox.y * 0.5f + edge);
  const float roomAbove = (canvasBox.y * 0.5f - edge) - aboveBottom;
  if (listHeight <= roomBelow) return {belowTop - listHeight * 0.5f, listHeight, false};
  if (listHeight <= roomAbove) return {aboveBottom + listHeight * 0.5f, listHeight, false};
  if (roomBelow >= roomAbove) {
    // Never lower than the box itself, however little room is left.
    const float h = std::max(roomBelow, boxHeight);
    return {belowTop - h * 0.5f, h, true};
  }
  const float h = std::max(roomAbove, boxHeight);
  return {aboveBottom + h * 0.5f, h, true};
}

}  // namespace

void Dropdown::open() {
  if (isOpen() || options_.empty()) return;
  // The list lives at the top of the canvas so it covers everything drawn so far.
  GameObject* root = canvasObjectOf(gameObject());
  Affine t = canvasTransform();
  // The lengths of the matrix columns give the scale on each axis even when the box is rotated.
  // The list hangs from the canvas object and does not inherit the scale of the dropdown's
  // parents, so sizes are multiplied by it here.
  float sx = Vec2(t.m[0][0], t.m[1][0]).length(), sy = Vec2(t.m[0][1], t.m[1][1]).length();
  Vec2 centre = t.t.xy();
  const float pad = 8.f;
  const float width = size.x * sx, boxHeight = size.y * sy;
  const float rowHeight = (itemHeight > 0 ? itemHeight : size.y) * sy;
  const int count = static_cast<int>(options_.size());
  const float itemsHeight = static_cast<float>(count) * rowHeight;
  const ListPlace place = placeList(centre.y, boxHeight, itemsHeight + 2 * pad, canvasBoxOf(gameObject()));

  // The callbacks below hold this reference instead of a plain pointer and test it, as the
  // dropdown may be gone by the time one runs.
  Ref<Dropdown> self(this);
  GameObject& list = scene().createObject(gameObject().name() + "List", root);
  // Anywhere outside the items closes the list without a choice.
  auto& blocker = list.addComponent<Button>();
  // Far larger than any canvas, so a click beside the panel lands here. The panel is a child of
  // this object and is therefore hit first.
  blocker.size = {100000.f, 100000.f};
  blocker.pressedTint = blocker.normalTint;
  blocker.onClick.listen([self](const Arg&) {
    if (Dropdown* d = self.get()) d->close();
  });

  GameObject& panel = makePanel(list, "Panel", {width + 2 * pad, place.height}, {centre.x, place.centreY, 0});
  // A plain opaque box: what lies below must not show through the options.
  if (auto* back = panel.getComponent<Image>()) {
    back->setPicture("");
    back->color = Color::rgb(0x14213D);
    back->cornerRadius = look::kPanelRadius * 0.6f;
  }
  // The items scroll inside the panel when they are more than it holds.
  GameObject& view = makeScrollView(panel, "View", {width, place.height - 2 * pad}, itemsHeight, {});
  GameObject& items = *view.getComponent<ScrollView>()->contentObject();
  items.setName(Name("Items"));
  for (int i = 0; i < count; ++i) {
    // Rows run downwards from the top of content centred on 0: four rows of 50 stand at 75, 25,
    // -25 and -75.
    float itemY = itemsHeight * 0.5f - rowHeight * (static_cast<float>(i) + 0.5f);
    GameObject& item = makeButton(items, "Item" + std::to_string(i), options_[static_cast<std::size_t>(i)],
                                  {width, rowHeight}, {0, itemY, 0});
    if (auto* face = item.findChild("Image")->getComponent<Image>()) {
      face->setPicture("");  // the highlight is a plain shape, not the button picture
      face->lip = {0, 0, 0, 0};
      face->cornerRadius = 10.f;
      face->color = i == value_ ? look::kHighlight : Color{1, 1, 1, 0};
    }
    if (auto* label = item.findChild("Text")->getComponent<Text>()) {
      label->fontSize = std::min(fontSize * sy, rowHeight * 0.7f);  // rows lower than the box take smaller text
      label->bold = i == value_;
      label->outline = false;
    }
    item.getComponent<Button>()->onClick.listen([self, i](const Arg&) {
      if (Dropdown* d = self.get()) d->choose(i);
    });
  }
  list_ = &list;
  // scrollToItem reads items_, so both references must be set before the call below brings the
  // chosen row into view.
  items_ = &items;
  scrollToItem(value_);
}

void Dropdown::scrollToItem(int index) {
  GameObject* items = items_.get();
  auto* view = items && items->parent() ? items->parent()->getComponent<ScrollView>() : nullptr;
  const float range = view ? view->scrollRange() : 0.f;
  // Covers a closed list and one that shows whole, and keeps the divisions below from a zero
  // divisor.
  if (range <= 0.f || options_.empty()) return;
  // Centre the item in the view as far as the ends allow.
  const float rowHeight = view->contentHeight() / static_cast<float>(options_.size());
  const float itemTop = rowHeight * static_cast<float>(clampIndex(index));
  const float wantedTop = itemTop - (view->size.y - rowHeight) * 0.5f;
  // Position 1 is the top of the content. With ten rows of 50, a view 200 high and a range of 300,
  // item 5 starts at 250 and wants the view's top at 175, giving 1 - 175/300, about 0.42. Item 0
  // wants -75, which clamps to the top.
  view->setScrollPosition(1.f - std::clamp(wantedTop / range, 0.f, 1.f));
}

void Dropdown::close() {
  GameObject* list = list_.get();
  // Cleared before the list is touched, so isOpen() is already false while it is switched off and
  // destroyed, and a second close() does nothing.
  list_ = nullptr;
  items_ = nullptr;
  // The list belongs to the canvas object's tree and may have been removed along with it.
  if (!list || list->removed()) return;
  list->setActive(false);
  list->destroy();
}

GameObject* Dropdown::item(int index) const {
  GameObject* items = items_.get();
  return items && index >= 0 && index < items->childCount() ? items->child(index) : nullptr;
}

void Dropdown::drawElement(DrawContext& context, const DrawState& state) {
  look::fillRoundedRect(context, state.transform, size, cornerRadius, tinted(background, state.tint));
  const float pad = 16.f, arrow = fontSize;
  TextStyle style;
  style.size = fontSize;
  style.color = tinted(textColor, state.tint);
  style.align = HAlign::Left;
  // A box 300 wide with font size 30 leaves 300 - 48 - 30 = 222 for the caption, with a pad on
  // either side of it and one after the arrow. The minimum of 1 keeps the width positive on tiny
  // boxes.
  Vec2 captionBox{std::max(size.x - 3 * pad - arrow, 1.f), size.y};
  context.drawText(caption(), look::offset(state.transform, {-size.x * 0.5f + pad + captionBox.x * 0.5f, 0}),
                   captionBox, style);
  style.align = HAlign::Center;
  style.size = fontSize * 0.7f;
  context.drawText(isOpen() ? "\u25B2" : "\u25BC", look::offset(state.transform, {size.x * 0.5f - pad - arrow * 0.5f, 0}),
                   {arrow, size.y}, style);
}

}  // namespace mopo::ui
