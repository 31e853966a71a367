#pragma once
// A drop-down: a box showing the chosen option; a click opens a list of the options above everything
// else on the canvas, below the box where it fits, else above it, else on the roomier side cut to
// the screen and scrolling (opened at the chosen option). Choosing one closes it and, when the choice changed, fires onValueChanged with
// the new index. A tap outside the list closes it without a choice.
#include <string>
#include <vector>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace mopo::ui {

class Dropdown : public Selectable {
  MOPO_COMPONENT(Dropdown)
 public:
  Dropdown();

  float fontSize = 30.f;
  Color textColor;
  Color background;
  float cornerRadius = 14.f;
  float itemHeight = 0.f;  // 0: as tall as the box

  UiEvent onValueChanged;  // the new index, as an int

  void forEachEvent(const std::function<void(const char*, const UiEvent&)>& f) const override {
    f("onValueChanged", onValueChanged);
  }

  const std::vector<std::string>& options() const { return options_; }
  void setOptions(std::vector<std::string> options);
  void addOption(const std::string& option);
  void clearOptions() { setOptions({}); }
  int value() const { return value_; }
  // Fires onValueChanged when the value changes; out-of-range values are clamped.
  void setValue(int index);
  void setValueWithoutNotify(int index);
  std::string caption() const;

  bool isOpen() const { return list_.get() != nullptr; }
  void open();
  void close();
  // The open list's item objects ("Item0", "Item1"...) under "Items", for scripts and tests; null when closed.
  GameObject* item(int index) const;
  // Scrolls the open list so the item shows; nothing when the whole list shows.
  void scrollToItem(int index);

  void drawElement(DrawContext& context, const DrawState& state) override;
  void onDestroy() override { close(); }

 protected:
  void clicked(const PointerEvent&) override;

 private:
  void choose(int index);
  int clampIndex(int index) const;

  std::vector<std::string> options_;
  int value_ = 0;
  Ref<GameObject> list_;
  Ref<GameObject> items_;
};

}  // namespace mopo::ui
