#include "scenes/ride/RunBriefing.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/RideNames.h"
#include "game/tracks/startanim.h"
#include "scenes/SceneKit.h"

namespace mopo {
namespace {

using kit::object;

// The police car reaches about this far ahead of its centre.
constexpr float kPoliceNose = 2.5f;
// The brake pedal covers the screen this far in from the left edge (HUD units; the HUD's shorter side
// is 720), so a car still that far left is hidden behind it.
constexpr float kPedalReach = 280.f;

// The fraction of the screen's width, from the left, that the brake pedal hides.
float hiddenByPedal(Screen screen) {
  const float canvasWidth = 720.f * std::max(screen.aspect(), 1.f);
  return kPedalReach / canvasWidth;
}

void setAlpha(GameObject& o, float alpha) {
  if (auto* text = o.getComponent<ui::Text>()) text->color.a = alpha;
  if (auto* image = o.getComponent<ui::Image>()) image->color.a = alpha;
  for (int i = 0; i < o.childCount(); ++i) setAlpha(*o.child(i), alpha);
}

}  // namespace

const TypeInfo& RunBriefing::staticType() {
  static const TypeInfo info = TypeBuilder<RunBriefing>("RunBriefing")
                                   .field("objectiveHold", &RunBriefing::objectiveHold)
                                   .field("fadeTime", &RunBriefing::fadeTime)
                                   .build();
  return info;
}

const char* RunBriefing::objectiveFor(int track) {
  switch (track) {
    case kDeliveryTrack:
      return "DELIVERY\nLand softly: lose a fourth packet\nand the run ends.";
    case kDailyTrack:
      return "DAILY TRACK\nOne long wheelie sets today's score.";
    case kChaseTrack:
      return "POLICE CHASE\nKeep ahead of the police!\nWheelies hold it back.";
    default:
      return "";
  }
}

void RunBriefing::start() {
  auto* profile = engine().services().get<ProfileStore>();
  const int track = profile ? profile->getInt(keys::maa) : 0;
  chase_ = track == kChaseTrack;
  const char* text = objectiveFor(track);
  if (GameObject* label = objective.get()) {
    if (auto* t = label->getComponentInChildren<ui::Text>(true)) t->text = text;
    label->setActive(*text != '\0');
  }
  if (GameObject* warning = policeWarning.get()) warning->setActive(false);
}

void RunBriefing::update() {
  age_ += time().deltaTime;
  if (const GameObject* panel = resultPanel.get(); panel && panel->localPosition() == Vec3{0, 0, 0}) {
    for (GameObject* part : {objective.get(), startSign.get(), policeWarning.get()})
      if (part && part->activeSelf()) part->setActive(false);
    return;
  }
  fadeObjective();
  fadeStartSign();
  watchPolice();
}

bool RunBriefing::hintsShowing() const {
  const GameObject* holder = hints.get();
  if (!holder) return false;
  for (int i = 0; i < holder->childCount(); ++i)
    if (holder->child(i)->activeSelf()) return true;
  return false;
}

// Two bubbles at once would cover each other: on a first run the objective comes after the hints.
void RunBriefing::fadeObjective() {
  GameObject* label = objective.get();
  if (!label || !label->activeSelf()) return;
  if (hintsShowing()) {
    setAlpha(*label, 0.f);
    return;
  }
  objectiveAge_ += time().deltaTime;
  const float alpha = std::clamp(1.f - (objectiveAge_ - objectiveHold) / fadeTime, 0.f, 1.f);
  setAlpha(*label, alpha);
  if (alpha <= 0) label->setActive(false);
}

// The lights count in once: when the sign has held its green (its count goes to -1), it fades out
// instead of starting the count again.
void RunBriefing::fadeStartSign() {
  GameObject* sign = startSign.get();
  if (!sign || !sign->activeSelf()) return;
  if (signFade_ < 0) {
    auto* anim = sign->getComponent<startanim>();
    if (!anim || anim->numeromenossa != -1) return;
    signFade_ = 0;
  }
  signFade_ += time().deltaTime;
  const float alpha = std::clamp(1.f - signFade_ / fadeTime, 0.f, 1.f);
  setAlpha(*sign, alpha);
  if (alpha <= 0) sign->setActive(false);
}

void RunBriefing::watchPolice() {
  GameObject* warning = policeWarning.get();
  if (!warning) return;
  if (chase_ && !lookedForPolice_) {
    // The set-up has made the police car by the first frame.
    lookedForPolice_ = true;
    police_ = scene().find(Name(ridenames::police));
    if (GameObject* cam = scene().find(Name(ridenames::MainCamera))) camera_ = cam->getComponent<Camera>();
  }
  GameObject* car = police_.get();
  Camera* cam = camera_.get();
  if (!car || !cam) {
    if (warning->activeSelf()) warning->setActive(false);
    return;
  }
  const Vec3 p = car->position();
  const bool behind = cam->worldToViewport({p.x + kPoliceNose, p.y}).x < hiddenByPedal(cam->screen());
  if (warning->activeSelf() != behind) warning->setActive(behind);
  if (behind) setAlpha(*warning, 0.8f + 0.2f * std::cos(age_ * 9.f));  // a blink that catches the eye
}

GameObject& buildRunBriefing(Scene& scene, GameObject& canvas) {
  GameObject& holder = object(scene, "briefing", {}, &canvas);
  auto& briefing = holder.addComponent<RunBriefing>();

  // The start lights, top centre under the medal bar; a fifth of a second per light.
  GameObject& sign = object(scene, "startsign", {0, -168, 0}, &holder);
  ui::anchorTo(sign, {0, 0.5f});
  ui::placeWhenTall(sign, {0, 0.5f}, {0, -285});
  auto& lights = sign.addComponent<ui::Image>("start_lights0");
  lights.size = {330, 100};
  lights.raycastTarget = false;
  auto& anim = sign.addComponent<startanim>();
  for (int i = 0; i < 6; ++i) anim.kuvat.push_back("start_lights" + std::to_string(i));
  lights.setComingPictures(anim.kuvat);
  anim.vaihtonumero = 12;
  briefing.startSign = &sign;

  // The objective: a bubble under the start lights, over the sky ahead of the bike (a little right of
  // centre, clear of the rider's helmet).
  GameObject& goal = object(scene, "objective", {120, -285, 0}, &holder);
  ui::anchorTo(goal, {0, 0.5f});
  ui::fitToScreen(goal, {700, 150});
  ui::placeWhenTall(goal, {0, 0.5f}, {0, -410}).tallFitSize = {700, 150};
  auto& goalBack = goal.addComponent<ui::Image>();
  goalBack.size = {660, 130};
  goalBack.color = Color::rgb(0x14213D, 0.86f);
  goalBack.cornerRadius = 30;
  goalBack.raycastTarget = false;
  auto& goalText = object(scene, "text", {}, &goal).addComponent<ui::Text>("", 28.f);
  goalText.size = {640, 120};
  goalText.bold = true;
  goalText.outline = true;
  goalText.color = Color::rgb(0xFFE27A);
  goalText.raycastTarget = false;
  goal.setActive(false);
  briefing.objective = &goal;

  // The police warning on the left edge, at the height of the road; held upright, where the bike
  // rides close to that edge, it drops onto the ground under the road.
  GameObject& warning = object(scene, "policewarning", {120, -20, 0}, &holder);
  ui::anchorTo(warning, {-0.5f, 0});
  ui::placeWhenTall(warning, {-0.5f, 0}, {120, -230});
  auto& back = warning.addComponent<ui::Image>();
  back.size = {210, 84};
  back.color = Color::rgb(0xB3202A, 0.9f);
  back.cornerRadius = 42;
  back.raycastTarget = false;
  auto& arrow = object(scene, "text", {0, 0, 0}, &warning).addComponent<ui::Text>("\xE2\x97\x80 POLICE", 32.f);
  arrow.size = {200, 60};
  arrow.bold = true;
  arrow.outline = true;
  arrow.raycastTarget = false;
  warning.setActive(false);
  briefing.policeWarning = &warning;
  return holder;
}

}  // namespace mopo
