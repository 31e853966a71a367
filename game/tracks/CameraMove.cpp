/*
 * Moves the riding camera towards a point ahead of and above the followed bike, and handles the
 * zoom and chat controls. fixedUpdate() covers a share of the remaining distance in each step, and
 * leaves the camera where it is while player is empty. CalculateOffset() makes the present
 * distance to the bike the new offset for that motion.
 */
#include "game/tracks/CameraMove.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/InputField.h"
#include "game/online/verkkotiedot.h"
#include "game/ride/RideNames.h"
#include "game/tracks/FadeCamera.h"

namespace mopo {
namespace {

const Name kInputField(ridenames::chatField);

constexpr float kWideSize = 12.f;
constexpr float kCloseSize = 6.f;

}  // namespace

const TypeInfo& CameraMove::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<CameraMove>("CameraMove")
                     .field("damping", &CameraMove::damping)
                     .field("offset", &CameraMove::offset)
                     .field("dynamicSpeed", &CameraMove::dynamicSpeed)
                     .field("ratiois", &CameraMove::ratiois)
                     .op("CalculateOffset", &CameraMove::CalculateOffset)
                     .op("changeratioo", &CameraMove::changeratioo)
                     .op("lahettaaviestii", &CameraMove::lahettaaviestii)
                     .build();
    t.addField(objectRefField("player", &CameraMove::player));
    return t;
  }();
  return info;
}

void CameraMove::start() {
  camera_ = gameObject().getComponent<Camera>();
  // The camera always aims ahead of the bike, whatever sign the scene gave.
  offset.x = std::fabs(offset.x);
  // The fade is optional: a camera without a FadeCamera beside it follows the bike just the same.
  if (auto* fade = gameObject().getComponent<FadeCamera>()) fade->FadeIn(1.f);
}

void CameraMove::fixedUpdate() {
  GameObject* target = player.get();
  if (!target) return;
  Vec3 here = gameObject().position();
  Vec3 p = target->position();
  Vec3 aim{p.x + offset.x, p.y + offset.y + dynamicSpeed, here.z};
  // The share of the remaining distance covered in this step. With damping 1.5 and a step of 0.02
  // s it is 0.03, so a camera 10 units short of the aim moves 0.3. The clamp to 1 keeps a long
  // step or a high damping from carrying it past the aim.
  float t = std::clamp(damping * time().deltaTime, 0.f, 1.f);
  gameObject().setPosition(here + (aim - here) * t);
}

void CameraMove::CalculateOffset() {
  GameObject* target = player.get();
  if (!target) return;
  Vec3 p = target->position();
  Vec3 here = gameObject().position();
  // Only the distances are kept, not the sides: a camera 2 units left or 2 units right of the bike
  // gives offset.x 2 either way.
  offset = {std::fabs(p.x - here.x), std::fabs(p.y - here.y)};
}

void CameraMove::changeratioo() {
  if (!camera_) camera_ = gameObject().getComponent<Camera>();
  float size = 0.f;
  // Any nonzero value counts as close and switches to wide. The flag flips even if no camera is
  // found.
  if (ratiois != 0) {
    ratiois = 0;
    size = kWideSize;
  } else {
    ratiois = 1;
    size = kCloseSize;
  }
  if (camera_) camera_->orthographicSize = size;
}

void CameraMove::lahettaaviestii() {
  // Pressed from a control, so looking the field up here costs nothing per frame.
  if (!chatInput_) {
    if (GameObject* field = scene().find(kInputField)) chatInput_ = field->getComponent<ui::InputField>();
  }
  GameObject* target = player.get();
  if (!chatInput_ || !target) return;
  if (auto* stream = target->getComponent<verkkotiedot>()) stream->sendmymessagee(chatInput_->text());
}

}  // namespace mopo
