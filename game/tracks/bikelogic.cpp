/*
 * Rebuilds the garage's bike preview for the number in selectedbike, together with its labels,
 * stage buttons and fitted parts. start() takes the number from the profile and calls checkbike(),
 * which replaces the old bike with a frozen one, updates the texts and colours and dresses the
 * bike. osatviiveella() dresses it again shortly after, this time with the fork, and removes sound
 * objects. findScene() collects the scene objects once for all of this, and the later steps check
 * for those it did not find.
 */
#include "game/tracks/bikelogic.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/PictureListField.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/NumberFormat.h"
#include "game/ride/RideNames.h"
#include "game/tracks/PartStageButton.h"
#include "game/tracks/PartStages.h"
#include "game/tracks/PreviewNames.h"

namespace mopo {
namespace {

const Name kPlayer(ridenames::PlayerTag);
const Name kEngineSound(ridenames::EngineSound);
const Name kTurboSound(ridenames::turboaani);
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kFitted{0.3f, 1, 0, 1};

void removeByName(Scene& scene, Name name) {
  if (GameObject* o = scene.find(name)) o->destroy();
}

}  // namespace

const TypeInfo& bikelogic::staticType() {
  static const TypeInfo t = [] {
    TypeBuilder<bikelogic> b("bikelogic");
    b.op("checkbike", &bikelogic::checkbike)
        .routine("osatviiveella", &bikelogic::osatviiveella)
        .field("selectedbike", &bikelogic::selectedbike)
        .field("selectedpart0", &bikelogic::selectedpart0)
        .field("selectedpart1", &bikelogic::selectedpart1)
        .field("selectedpart2", &bikelogic::selectedpart2)
        .field("selectedpart3", &bikelogic::selectedpart3)
        .field("selectedpart4", &bikelogic::selectedpart4)
        .readonly("respawns", [](const bikelogic& l) { return Value(static_cast<int>(l.respawns.size())); });
    TypeInfo info = b.build();
    info.addField(pictureListField<bikelogic>("bikenames", &bikelogic::bikenames));
    return info;
  }();
  return t;
}

// Rounds to tenths, then drops what the "#.#" pattern does not show: 12.34 gives "12.3", 7 gives
// "7", 0.52 gives ".5" and -0.52 gives "-.5".
std::string bikelogic::formatOneDecimal(float value) {
  const double tenths = std::round(static_cast<double>(value) * 10.0);
  // Whatever rounds to zero gives an empty text. Negative zero compares equal to 0.0, so -0.04
  // ends here too and never shows as "-0".
  if (tenths == 0.0) return {};
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f", tenths / 10.0);
  std::string s = buffer;
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
  // "#.#" has no digit before the point for values below one.
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

std::string bikelogic::odometerText(float odometer) {
  // Zero needs a text of its own, because formatOneDecimal() returns nothing for it.
  if (odometer == 0.f) return "Odometer: 0 Km.";
  return "Odometer: " + formatOneDecimal(odometer) + "Km.";
}

std::string bikelogic::recordText(float record) {
  if (record == 0.f) return "Wheelie record: 0 M.";
  return "Wheelie record: " + formatWhole(record) + "M.";
}

void bikelogic::findScene() {
  if (found_) return;
  // Set before the lookups, so a missing object is warned about once and not searched for again at
  // every bike change.
  found_ = true;
  profile_ = engine().services().get<ProfileStore>();
  Scene& s = scene();
  auto need = [&s](const char* name) {
    GameObject* o = s.find(Name(name));
    if (!o) log::warning(std::string("bikelogic: no scene object \"") + name + "\"");
    return o;
  };
  auto textOf = [&need](const char* name) -> ui::Text* {
    GameObject* o = need(name);
    return o ? o->getComponentInChildren<ui::Text>() : nullptr;
  };
  canvas_ = need(previewnames::Canvas);
  renderplace_ = need(previewnames::renderplace);
  odo_ = textOf(previewnames::odo);
  bikewheelie_ = textOf(previewnames::bikewheelie);
  bikename_ = textOf(previewnames::bikename);
  for (int g = 0; g < 5; ++g) {
    GameObject* group = need(previewnames::partsparents[g]);
    // A missing group leaves its five slots empty, and checkbike() passes over empty slots.
    for (int i = 0; i < 5 && group; ++i) {
      GameObject* button = group->child(i);
      if (!button) continue;
      StageButton& slot = buttons_[static_cast<std::size_t>(g)][static_cast<std::size_t>(i)];
      // PartStageButton is a plain interface outside the Component family, so the button is held
      // by its Component side. checkbike() casts it back before calling fitsBike().
      slot.parts = dynamic_cast<Component*>(button->getComponent<PartStageButton>());
      slot.image = button->getComponent<ui::Image>();
      // The button's own image is preferred; one among its children is only the fallback.
      if (!slot.image) slot.image = button->getComponentInChildren<ui::Image>(true);
    }
  }
}

void bikelogic::start() {
  findScene();
  // Without a store the preview shows bike 0.
  selectedbike = profile_ ? profile_->getInt(keys::mopo) : 0;
  checkbike();
}

void bikelogic::readStages() {
  const PartStages s = PartStages::ofBike(profile_, selectedbike);
  selectedpart0 = s.stage[0];
  selectedpart1 = s.stage[1];
  selectedpart2 = s.stage[2];
  selectedpart3 = s.stage[3];
  selectedpart4 = s.stage[4];
}

// Works on whatever number selectedbike holds, so set that before calling. It may run before
// start(), which is why it calls findScene() itself.
void bikelogic::checkbike() {
  findScene();
  Scene& s = scene();
  const int b = selectedbike;

  // 1. The old preview goes.
  respawns.clear();
  // This must come before the new bike is made, or a new bike carrying the same tag would be
  // destroyed with the old one. respawns ends up holding only the bikes removed by this call.
  for (GameObject* old : s.findAllWithTag(kPlayer)) {
    respawns.emplace_back(old);
    old->destroy();
  }

  // 2. The new one, frozen, without its controller or engine sound.
  const Vec3 from = canvas_ ? canvas_->position() : Vec3{};
  const Vec3 turn = canvas_ ? canvas_->eulerAngles() : Vec3{};
  // If no bike can be made for this number, only this block is skipped; the labels and buttons
  // below still change.
  if (GameObject* bike = s.instantiate(ridenames::bikeTemplatePrefix + std::to_string(b), from, turn)) {
    Vec3 at = renderplace_ ? renderplace_->position() : Vec3{};
    // Bikes other than 0 stand 0.2 units further along x: with renderplace at x 3 they are put at
    // 3.2.
    if (b != 0) at.x += 0.2f;
    bike->setPosition(at);
    bike->setName(ridenames::mopo);
    if (auto* body = bike->getComponent<Rigidbody2D>()) body->setConstraints({true, true, true});
    if (auto* car = bike->getComponent<MobileCarController>()) {
      car->enabled = false;  // removal waits for the end of the frame; it must not start before then
      bike->removeComponent(*car);
    }
    removeByName(s, kEngineSound);
  }

  // 3-5. The labels.
  const float odometer = profile_ ? profile_->getFloat(keys::odometer(b)) : 0.f;
  const float record = profile_ ? profile_->getFloat(keys::record(b)) : 0.f;
  if (odo_) odo_->text = odometerText(odometer);
  if (bikewheelie_) bikewheelie_->text = recordText(record);
  if (bikename_) {
    // A number outside the list leaves the previous name on the label and logs a warning.
    if (b >= 0 && b < static_cast<int>(bikenames.size()))
      bikename_->text = bikenames[static_cast<std::size_t>(b)];
    else
      log::warning("bikelogic has no name for bike " + std::to_string(b));
  }

  // 6. Every stage button now fits this bike.
  for (auto& group : buttons_)
    for (StageButton& button : group) {
      if (auto* parts = dynamic_cast<PartStageButton*>(button.parts.get())) parts->fitsBike(b);
      // All images go back to white before the fitted ones are coloured, so no mark from the
      // previous bike remains.
      if (button.image) button.image->color = kWhite;
    }

  // 7-8. The fitted stage of each slot is marked.
  readStages();
  const int fitted[5] = {selectedpart0, selectedpart1, selectedpart2, selectedpart3, selectedpart4};
  for (int g = 0; g < 5; ++g) {
    const int stage = fitted[g];
    // There are buttons for stages 0 to 4 only, and this check keeps the array index in range.
    // Stage 2 in slot 1 colours the third button of the second group.
    if (stage < 0 || stage > 4) continue;
    if (auto& image = buttons_[static_cast<std::size_t>(g)][static_cast<std::size_t>(stage)].image) image->color = kFitted;
  }

  // 9. A first dressing at once, then the full one shortly after.
  PartStages stages;
  stages.stage = {fitted[0], fitted[1], fitted[2], fitted[3], fitted[4]};
  // The fork is left alone in this pass; osatviiveella() includes it 0.1 s later.
  showPartStages(s, stages, false);
  gameObject().send(&bikelogic::osatviiveella);
}

Routine bikelogic::osatviiveella() {
  co_await wait(0.1f);
  // Read again after the wait, as selectedbike or the profile may have changed meanwhile. The pass
  // therefore follows the bike selected now, not the one selected when the routine began.
  readStages();
  PartStages stages;
  stages.stage = {selectedpart0, selectedpart1, selectedpart2, selectedpart3, selectedpart4};
  showPartStages(scene(), stages, true);
  // Catches an engine sound object that appeared after checkbike() looked for one. The turbo sound
  // is removed only here.
  removeByName(scene(), kEngineSound);
  removeByName(scene(), kTurboSound);
}

}  // namespace mopo
