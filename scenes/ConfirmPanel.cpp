/*
 * Builds a question card over a veil and keeps it hidden until Ask shows it. Both buttons are
 * bound to Close here, while the action itself is bound to the same Yes click by the caller, who
 * reaches that button through confirmYes.
 */
#include "scenes/ConfirmPanel.h"

#include "engine/core/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Panels.h"

namespace mopo {

const TypeInfo& Confirmation::staticType() {
  static const TypeInfo t = TypeBuilder<Confirmation>("Confirmation")
                                .op("Ask", &Confirmation::Ask)
                                .op("Close", &Confirmation::Close)
                                .build();
  return t;
}

void Confirmation::Ask() { showPanel(gameObject()); }
void Confirmation::Close() { hidePanel(gameObject()); }

GameObject& makeConfirmPanel(GameObject& canvas, std::string name, std::string question, std::string yes,
                             std::string no) {
  // The veil covers any screen, so nothing behind the question can be tapped while it is up.
  GameObject& panel = canvas.scene().createObject(std::move(name), &canvas);
  auto& veil = panel.addComponent<ui::Image>();
  veil.size = {8000, 8000};
  veil.color = {0.05f, 0.06f, 0.15f, 0.7f};
  veil.raycastTarget = true;
  GameObject& card = ui::makePanel(panel, "card", {640, 300});
  card.getComponent<ui::Image>()->color = {0.08f, 0.1f, 0.22f, 0.96f};
  card.getComponent<ui::Image>()->cornerRadius = 28;
  GameObject& text = ui::makeLabel(card, "question", std::move(question), {580, 130}, 36, {0, 60, 0});
  text.getComponent<ui::Text>()->raycastTarget = false;
  // The two click bindings below call Close on this component.
  panel.addComponent<Confirmation>();
  // The centres lie 280 apart and each button is 250 wide, which leaves a gap of 30 between them.
  GameObject& yesButton = ui::makeButton(card, "Yes", std::move(yes), {250, 80}, {-140, -80, 0});
  GameObject& noButton = ui::makeButton(card, "No", std::move(no), {250, 80}, {140, -80, 0});
  ui::bind(yesButton.getComponent<ui::Button>()->onClick, panel, &Confirmation::Close);
  ui::bind(noButton.getComponent<ui::Button>()->onClick, panel, &Confirmation::Close);
  hidePanel(panel);
  return panel;
}

// Looks the button up by the names makeConfirmPanel gives, with no null checks, so the panel must
// come from there and "card" and "Yes" must match in both places.
ui::Button& confirmYes(GameObject& panel) {
  return *panel.findChild("card")->findChild("Yes")->getComponent<ui::Button>();
}

}  // namespace mopo
