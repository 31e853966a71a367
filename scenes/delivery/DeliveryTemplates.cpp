#include "scenes/delivery/DeliveryTemplates.h"

#include <string>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/HingeJoint2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/ride/RideNames.h"
#include "game/tracks/paketti.h"
#include "game/tracks/seuraamopoa.h"
#include "game/tracks/wheelkarry.h"
#include "scenes/SceneKit.h"

namespace mopo {
namespace {

using kit::child;
using kit::sprite;

// Drawing order: behind the bike's rear wheel (20), packets inside the tray.
constexpr int kOrderPackets = 14;
constexpr int kOrderBarrow = 16;
constexpr int kOrderWheel = 17;
constexpr int kOrderName = 60;

// The barrow's frame: origin at the tray floor, +x toward the bike. Placed 2 m behind the rear axle
// at axle height, the wheel then rests on the ground and the hitch sits just behind the rear tyre.
constexpr Vec2 kHitch{1.4f, 0.05f};
constexpr Vec2 kWheelCentre{-0.55f, -0.1f};
constexpr float kWheelRadius = 0.3f;
constexpr Vec2 kFloorSize{1.3f, 0.1f};
// The picture "delivery_barrow" (100 units per metre) has its centre here in the barrow's frame.
constexpr Vec2 kBarrowPictureCentre{0.35f, 0.15f};
constexpr Vec2 kBarrowPictureSize{2.5f, 0.9f};

// Light enough not to anchor the bike; the hitch carries about a quarter of it on the rear.
constexpr float kBarrowMass = 2.5f;
constexpr float kGravityScale = 1.8f;  // falls like the bike does
// The wheel collider skids instead of rolling, so it should barely drag.
constexpr float kWheelFriction = 0.05f;
constexpr float kHitchSwing = 40.f;  // degrees either way before the hitch stops it folding under

// Packets: three on the floor, one on top; child 0 (thrown first) is the one on top.
constexpr Vec2 kPacketSize{0.38f, 0.33f};
struct PacketSpot {
  Vec2 at;
  float tilt;
  const char* picture;
};
constexpr PacketSpot kPackets[kBarrowPackets] = {
    {{-0.04f, 0.56f}, 7.f, "delivery_packet_red"},
    {{-0.4f, 0.22f}, 0.f, "delivery_packet"},
    {{0.0f, 0.22f}, 0.f, "delivery_packet_blue"},
    {{0.4f, 0.22f}, -2.f, "delivery_packet"},
};

void cardboardChips(ParticleSystem& p) {
  ParticleSettings s;
  s.playOnStart = false;
  s.duration = 0.4f;
  s.rate = 0.f;
  s.bursts = {{0.f, 10}};
  s.maxParticles = 30;
  s.lifetime = {0.35f, 0.7f};
  s.speed = {1.2f, 2.6f};
  s.size = {0.06f, 0.12f};
  s.rotation = {0.f, 360.f};
  s.angularVelocity = {-300.f, 300.f};
  s.palette = {Color::rgb(0xD98B4E), Color::rgb(0xF7C596), Color::rgb(0xFFF6DF)};
  s.endTint = {1, 1, 1, 0};
  s.gravity = {0.f, -6.f};
  s.drag = 1.f;
  s.shape = EmissionShape::Circle;
  s.radius = 0.12f;
  s.sortingOrder = kOrderWheel + 1;
  p.settings = s;
}

void buildPacket(GameObject& holder, int index, const audio::AudioClip* bumpSound) {
  const PacketSpot& spot = kPackets[index];
  GameObject& packet = child(holder, "paketti" + std::to_string(index), spot.at, spot.tilt);
  sprite(packet, spot.picture, kPacketSize, kOrderPackets + (index == 0 ? 1 : 0));
  auto& sound = packet.addComponent<AudioSourceComponent>();
  sound.setClip(bumpSound);
  sound.setVolume(0.7f);
  child(packet, "Centre");
  cardboardChips(child(packet, "Bump").addComponent<ParticleSystem>());
  packet.addComponent<paketti>();
}

GameObject& buildWheelbarrow(Scene& scene, GameObject* parent) {
  GameObject& barrow = scene.createObject(ridenames::wheelkarry, parent);
  auto& body = barrow.addComponent<Rigidbody2D>();
  barrow.addComponent<BoxCollider2D>(kFloorSize);
  barrow.addComponent<CircleCollider2D>(kWheelRadius, kWheelCentre).setFriction(kWheelFriction);
  body.setMass(kBarrowMass);
  body.setGravityScale(kGravityScale);
  body.setAngularDrag(1.f);
  body.setInterpolation(Interpolation2D::Interpolate);

  auto& hinge = barrow.addComponent<HingeJoint2D>();
  hinge.setAnchor(kHitch);
  hinge.setLimits({-kHitchSwing, kHitchSwing});
  hinge.setUseLimits(true);

  sprite(child(barrow, "Barrow", kBarrowPictureCentre), "delivery_barrow", kBarrowPictureSize, kOrderBarrow);
  GameObject& wheel = child(barrow, "Wheel", kWheelCentre);
  sprite(wheel, "delivery_barrow_wheel", {kWheelRadius * 2.1f, kWheelRadius * 2.1f}, kOrderWheel);

  GameObject& holder = child(barrow, ridenames::pakettipohja2);
  auto* clips = scene.engine().services().get<audio::ClipLibrary>();
  const audio::AudioClip* bump = clips ? &clips->clip(sounds::kPacketBump) : nullptr;
  for (int i = 0; i < kBarrowPackets; ++i) buildPacket(holder, i, bump);

  auto& cart = barrow.addComponent<wheelkarry>();
  cart.jointtii = &hinge;
  cart.myrengas = &wheel;
  cart.mybody = &body;
  return barrow;
}

GameObject& buildNameLabel(Scene& scene, GameObject* parent) {
  GameObject& label = scene.createObject(ridenames::playernamefolloow, parent);
  GameObject& name = child(label, "Name");
  auto& text = name.addComponent<TextMesh>();
  text.size = 0.45f;
  text.color = Color::rgb(0xFFFFFF);
  text.bold = true;
  text.outline = true;
  text.order = kOrderName;
  label.addComponent<seuraamopoa>().isname = 1;
  return label;
}

}  // namespace

void registerDeliveryTemplates(Engine& engine) {
  engine.registerTemplate(ridenames::wheelkarry, buildWheelbarrow);
  engine.registerTemplate(ridenames::playernamefolloow, buildNameLabel);
}

}  // namespace mopo
