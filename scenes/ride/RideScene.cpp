#include "scenes/ride/RideScene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/fx/Animation.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/coinlappu.h"
#include "game/ride/kaasupolin.h"
#include "game/ride/RideNames.h"
#include "game/ride/RecordKeeper.h"
#include "game/ride/RunTape.h"
#include "game/ride/nappikuva.h"
#include "game/ride/sound1.h"
#include "game/tracks/CameraMove.h"
#include "game/tracks/FadeCamera.h"
#include "game/tracks/porttiosa2.h"
#include "game/tracks/seuraamopoa.h"
#include "game/tracks/takatausta.h"
#include "scenes/ride/BikeTemplates.h"
#include "scenes/ride/Pickups.h"
#include "scenes/ride/RunObjects.h"
#include "scenes/ride/TerrainArt.h"
#include "scenes/SceneKit.h"

namespace mopo {
namespace {

using kit::clipOf;
using kit::object;
using kit::sprite;

constexpr float kPi = 3.14159265f;

// Drawing order of the scenery (the bike draws at 20..40).
constexpr int kOrderSky = -100;
constexpr int kOrderFar = -90;
constexpr int kOrderHills = -80;
constexpr int kOrderNear = -30;
constexpr int kOrderGround = -10;
constexpr int kOrderProps = 5;

// ---- the track ------------------------------------------------------------------------------------

// The test track, as a height profile sampled every half metre:
//   -30..0 start pad with a back wall, 0..150 the long straight, 150..260 three hills,
//   260..300 flat with the fuel canister, 300..318 the kicker, a shallow ditch, a long landing slope,
//   400..430 the gates, 440..520 whoops, the finish at 560, a wall at the end.
float trackHeight(float x) {
  auto bump = [](float x, float from, float length, float height) {
    const float t = (x - from) / length;
    return (t <= 0 || t >= 1) ? 0.f : height * 0.5f * (1 - std::cos(2 * kPi * t));
  };
  if (x < -28) return 6.f * std::min(1.f, (-28 - x) / 2.f);
  if (x < 150) return 0;
  if (x < 260) return bump(x, 150, 30, 2.5f) + bump(x, 180, 40, 4.2f) + bump(x, 220, 40, 3.f);
  if (x < 300) return 0;
  if (x < 318) {
    const float t = (x - 300) / 18;
    return 4.f * t * t;
  }
  if (x < 321) return 4.f - 2.f * (x - 318) / 3;
  if (x < 330) return 2.f;
  if (x < 336) return 2.f + 1.6f * std::sin((x - 330) / 6 * kPi * 0.5f);
  if (x < 372) {
    const float t = (x - 336) / 36;
    return 3.6f * 0.5f * (1 + std::cos(t * kPi));
  }
  if (x < 440) return 0;
  if (x < 520) return bump(x, 440, 20, 0.9f) + bump(x, 460, 20, 1.1f) + bump(x, 480, 20, 0.9f) + bump(x, 500, 20, 1.2f);
  if (x < 606) return 0;
  return 7.f * std::min(1.f, (x - 606) / 3.f);
}

constexpr float kTrackStart = -32.f;
constexpr float kTrackEnd = 612.f;
constexpr float kFinishX = 560.f;

void buildTrackProps(Scene& scene, GameObject& track) {
  // Coins: a 5-coin wave along the straight, 10-coin arcs over the hills and through the jump.
  auto coin = [&](float x, float lift, int value) {
    dressCoin(scene, object(scene, "coin", {x, trackHeight(x) + lift, 0}, &track), value, kOrderProps);
  };
  for (int i = 0; i < 18; ++i) {
    const float x = 14.f + i * 7.f;
    coin(x, 1.3f + 0.5f * std::sin(i * 0.7f), 100);
  }
  for (float crest : {165.f, 200.f, 240.f})
    for (int i = -2; i <= 2; ++i) coin(crest + i * 1.6f, 2.6f - 0.12f * static_cast<float>(i * i), 200);
  for (int i = 0; i < 6; ++i) coin(322.f + i * 2.2f, 3.2f + 1.4f * std::sin((i + 0.5f) / 6.f * kPi), 200);
  for (int i = 0; i < 4; ++i) coin(450.f + i * 20.f, 2.3f, 100);

  // The fuel canister.
  dressCanister(scene, object(scene, "Canister", {280.f, 1.1f, 0}, &track), 30.f, kOrderProps);

  // Gate pieces: a trigger piece that stops the bike dead, then a solid plank it knocks over.
  auto gate = [&](const char* name, float x, bool trigger) {
    GameObject& g = object(scene, name, {x, 1.2f, 0}, &track);
    g.setTag(ridenames::gateTag);
    sprite(g, trigger ? "gate_bar" : "gate_plank", {0.5f, 2.4f}, kOrderProps + 1);
    g.addComponent<BoxCollider2D>(Vec2{0.36f, 2.3f}).setTrigger(trigger);
    g.addComponent<porttiosa2>();
  };
  gate("gate_trigger", 405.f, true);
  gate("gate_solid", 425.f, false);

  // The finish line.
  {
    GameObject& finish = object(scene, "maali", {kFinishX, 0, 0}, &track);
    finish.setTag(ridenames::finishTag);
    finish.addComponent<BoxCollider2D>(Vec2{0.6f, 12.f}, Vec2{0, 6.f}).setTrigger(true);
    GameObject& flagL = object(scene, "flag", {0.2f, 1.6f, 0}, &finish);
    sprite(flagL, "finish_gate", {3.4f, 4.2f}, kOrderNear + 5);
  }

  // A start board and a few signs so the track reads at a glance.
  sprite(object(scene, "startsign", {-6.f, 1.4f, 0}, &track), "sign_start", {2.2f, 2.8f}, kOrderNear + 4);
  sprite(object(scene, "jumpsign", {292.f, 1.4f, 0}, &track), "sign_jump", {2.0f, 2.6f}, kOrderNear + 4);
}

// ---- camera and scenery ----------------------------------------------------------------------------

// One piece of a scenery strip spans about -85..+50 around its mover (see takatausta: a mover jumps
// 100 ahead of its partner once the bike is 30 past it).
void fillFarStrip(Scene& scene, GameObject& mover, int seed) {
  GameObject& set = object(scene, "set0", {}, &mover);
  for (int i = 0; i < 9; ++i) {
    const float x = -85.f + i * 16.f + static_cast<float>((seed * 7 + i * 5) % 6);
    const float w = 20.f + static_cast<float>((seed + i * 3) % 4) * 3.f;
    sprite(object(scene, "hill" + std::to_string(i), {x, -3.2f + w * 0.12f, 0}, &set), "hill_far_range",
           {w, w * 0.42f}, kOrderHills + (i % 2));
  }
  for (int i = 0; i < 5; ++i) {
    const float x = -80.f + i * 27.f + static_cast<float>((seed * 11 + i * 7) % 9);
    const float y = 4.2f + static_cast<float>((seed + i) % 3) * 0.9f;
    sprite(object(scene, "cloud" + std::to_string(i), {x, y, 0}, &set), "cloud", {4.6f, 2.9f}, kOrderFar + 2);
  }
}

void fillNearStrip(Scene& scene, GameObject& mover, int seed) {
  // Child 0: the meadow set (trees and bushes peeking over the ground); child 1: pines for other tracks.
  GameObject& meadow = object(scene, "meadow", {}, &mover);
  GameObject& pines = object(scene, "pines", {}, &mover);
  pines.setActive(false);
  for (int i = 0; i < 12; ++i) {
    const float x = -85.f + i * 11.5f + static_cast<float>((seed * 5 + i * 3) % 5);
    const float s = 0.8f + static_cast<float>((seed + i * 7) % 5) * 0.12f;
    const bool bush = (i + seed) % 3 == 0;
    sprite(object(scene, "tree" + std::to_string(i), {x, bush ? -0.1f : 1.2f * s, 0}, &meadow),
           bush ? "bush" : "tree", bush ? Vec2{2.6f * s, 1.5f * s} : Vec2{3.2f * s, 4.0f * s}, kOrderNear);
    sprite(object(scene, "pine" + std::to_string(i), {x, 1.6f * s, 0}, &pines), "pine", {2.4f * s, 4.4f * s},
           kOrderNear);
  }
}

// Two strips side by side, `name` and `name2`, that take turns in front as the bike passes them
// (takatausta); filled with the scenery seeds `firstSeed` and the next.
void stripPair(Scene& scene, const char* name, const char* name2, GameObject* parent,
               void (*fill)(Scene&, GameObject&, int), int firstSeed) {
  GameObject& a = object(scene, name, {0, 0, 0}, parent);
  GameObject& b = object(scene, name2, {100.f, 0, 0}, parent);
  fill(scene, a, firstSeed);
  fill(scene, b, firstSeed + 1);
  auto& ma = a.addComponent<takatausta>();
  auto& mb = b.addComponent<takatausta>();
  ma.myx = &a, ma.newplace = &b;
  mb.myx = &b, mb.newplace = &a;
}

}  // namespace

const std::vector<Vec2>& testTrackSurface() {
  static const std::vector<Vec2> surface = [] {
    std::vector<Vec2> s;
    for (float x = kTrackStart; x <= kTrackEnd + 1e-3f; x += 0.5f) s.push_back({x, trackHeight(x)});
    return s;
  }();
  return surface;
}

Vec3 testTrackStart() { return {0.f, 2.2f, 0.f}; }

void buildRideCamera(Scene& scene) {
  GameObject& cam =
      object(scene, ridenames::MainCamera, {testTrackStart().x + 4.f, testTrackStart().y + 0.8f, -10.f});
  auto& camera = cam.addComponent<Camera>();
  camera.isMain = true;
  camera.orthographicSize = 5.4f;
  // Narrower screens keep the view of a 1.3:1 screen across, so the bike and the track ahead of it
  // stay in view held upright; the view grows taller instead.
  camera.minAspect = 1.3f;
  camera.backgroundColor = Color::rgb(0x8ED3F5);
  auto& follow = cam.addComponent<CameraMove>();
  follow.offset = {4.f, 0.8f};
  follow.damping = 3.f;  // keeps a fast bike from running off the side of the screen
  cam.addComponent<FadeCamera>();
  cam.addComponent<AudioListener>();

  // Child 0: the sky of each scenery set; child 1: the far mountains of each set.
  GameObject& skies = object(scene, "skies", {}, &cam);
  sprite(object(scene, "sky0", {0, 0, 0}, &skies), "sky_day", {30.f, 16.f}, kOrderSky);
  GameObject& far = object(scene, "far", {}, &cam);
  sprite(object(scene, "mountains0", {0, -2.4f, 0}, &far), "mountains_far", {34.f, 8.5f}, kOrderFar);

  // The background strip rides with the camera and drifts back slowly as the bike goes (parallax).
  stripPair(scene, ridenames::takaliikkuja, ridenames::takaliikkuja2, &cam, fillFarStrip, 1);
  // The near strip stands in the world, just behind the ground.
  stripPair(scene, ridenames::etuliikkuja, ridenames::etuliikkuja2, nullptr, fillNearStrip, 3);
}

void buildRideServices(Scene& scene) {
  GameObject& s = object(scene, ridenames::sound1, {});
  auto& src = s.addComponent<AudioSourceComponent>();
  src.setVolume(0.9f);
  auto& events = s.addComponent<sound1>();
  events.tuuliaani = clipOf(scene, sounds::kWind);
  events.stompaani = clipOf(scene, sounds::kStomp);
  events.mitalivaihto = clipOf(scene, sounds::kMedalChime);
  events.drill = clipOf(scene, sounds::kDrill);
  events.cash = clipOf(scene, sounds::kCashRegister);
  events.turbovislaus = clipOf(scene, sounds::kTurboBlowOff);

  GameObject& rays = object(scene, ridenames::Rays, testTrackStart());
  auto& burst = rays.addComponent<ParticleSystem>();
  makeLightRays(burst);
  burst.settings.playOnStart = false;
  burst.settings.sortingOrder = kOrderGround + 2;
  rays.addComponent<seuraamopoa>().isname = 0;

  object(scene, ridenames::runtape, {}).addComponent<RunTape>();
  object(scene, ridenames::recordkeeper, {}).addComponent<RecordKeeper>();
}

void buildRideHud(Scene& scene) {
  GameObject& canvas = ui::makeCanvas(scene, ridenames::Canvas);
  const Color pill = Color::rgb(0x14213D, 0.72f);

  // Coin counter, top left; the pulse plays while a wheelie pays.
  // Every piece stands from its corner or edge of the screen.
  GameObject& coinBox = object(scene, ridenames::coinsparent, {148.f, -60.f, 0}, &canvas);
  ui::anchorTo(coinBox, {-0.5f, 0.5f});
  auto& coinBack = coinBox.addComponent<ui::Image>();
  coinBack.size = {250, 74};
  coinBack.color = pill;
  coinBack.cornerRadius = 37;
  coinBack.raycastTarget = false;
  coinBox.addComponent<Animation>().addClip(AnimationClip::scalePulse("Pulse", 0.35f, 1.12f).looping());
  GameObject& coinIcon = object(scene, "coinicon", {-86.f, 2.f, 0}, &coinBox);
  auto& icon = coinIcon.addComponent<ui::Image>("coin");
  icon.size = {70, 70};
  icon.raycastTarget = false;
  GameObject& coinsLabel = object(scene, ridenames::coins, {28.f, 0, 0}, &coinBox);
  auto& coinText = coinsLabel.addComponent<ui::Text>("0", 40.f);
  coinText.size = {150, 64};
  coinText.align = HAlign::Left;
  coinText.bold = true;
  coinText.outline = true;
  coinText.color = Color::rgb(0xFFE27A);
  coinText.raycastTarget = false;

  // Medal progress, top centre: a bar towards the next target and the medal it earns.
  // Held upright it takes a row of its own under the coins and the buttons.
  GameObject& progress = object(scene, ridenames::FuelSystem, {10.f, -60.f, 0}, &canvas);
  ui::anchorTo(progress, {0, 0.5f});
  ui::placeWhenTall(progress, {0, 0.5f}, {-30, -160});
  auto& barBack = progress.addComponent<ui::Image>();
  barBack.size = {470, 46};
  barBack.color = pill;
  barBack.cornerRadius = 23;
  barBack.raycastTarget = false;
  GameObject& trough = object(scene, "trough", {-10.f, 0, 0}, &progress);
  auto& troughImg = trough.addComponent<ui::Image>();
  troughImg.size = {430, 26};
  troughImg.color = Color::rgb(0x000000, 0.35f);
  troughImg.cornerRadius = 13;
  troughImg.raycastTarget = false;
  GameObject& fuel = object(scene, ridenames::Fuel, {-10.f, 0, 0}, &progress);
  auto& bar = fuel.addComponent<ui::Image>("progress_bar");
  bar.size = {430, 26};
  bar.pictureOptional = true;
  bar.color = {1, 1, 1, 1};
  bar.cornerRadius = 13;
  bar.fillAmount = 0.f;
  bar.raycastTarget = false;
  GameObject& fuelText = object(scene, ridenames::FuelText, {-10.f, 1.f, 0}, &progress);
  auto& progressText = fuelText.addComponent<ui::Text>("0/500", 26.f);
  progressText.size = {430, 40};
  progressText.bold = true;
  progressText.outline = true;
  progressText.raycastTarget = false;
  GameObject& caption = object(scene, "caption", {-10.f, -42.f, 0}, &progress);
  auto& captionText = caption.addComponent<ui::Text>("WHEELIE METRES", 18.f);
  captionText.size = {430, 24};
  captionText.bold = true;
  captionText.outline = true;
  captionText.color = Color::rgb(0xFFFFFF, 0.85f);
  captionText.raycastTarget = false;
  GameObject& medal = object(scene, ridenames::mitalikuva, {262.f, 0, 0}, &progress);
  auto& medalImg = medal.addComponent<ui::Image>("medal_bronze");
  medalImg.size = {96, 96};
  medalImg.raycastTarget = false;
  constexpr float kMedalPop = 1.35f;
  medalImg.setComingPictures({"medal_silver", "medal_gold"}, kMedalPop);
  medal.addComponent<Animation>().addClip(AnimationClip::scalePulse("Pop", 0.45f, kMedalPop, Ease::OutBack));

  // The wheelie label, hidden (alpha 0) until a wheelie runs.
  GameObject& warning = object(scene, ridenames::Warning, {0, 150.f, 0}, &canvas);
  auto& wheelie = warning.addComponent<ui::Text>("", 64.f);
  wheelie.size = {640, 180};
  wheelie.bold = true;
  wheelie.outline = true;
  wheelie.color = {1, 1, 1, 0};
  wheelie.raycastTarget = false;

  // The two pedals in the bottom corners, big enough for thumbs.
  auto pedal = [&](const char* name, Vec3 at, const char* up, const char* down, int brake) -> GameObject& {
    GameObject& p = object(scene, name, at, &canvas);
    auto& button = p.addComponent<ui::Button>();
    button.size = {270, 270};
    button.pressedTint = {1, 1, 1, 1};
    GameObject& face = object(scene, "Image", {}, &p);
    auto& img = face.addComponent<ui::Image>(up);
    img.size = {250, 250};
    img.raycastTarget = false;
    img.setComingPictures({up, down});
    auto& n = p.addComponent<nappikuva>();
    n.omakuva1 = up;
    n.omakuvaiso = down;
    n.mina = &img;
    n.onkojarru = brake;
    ui::bind(button.onPress, p, &nappikuva::pohjassa);
    ui::bind(button.onRelease, p, &nappikuva::eipohjassa);
    return p;
  };
  GameObject& gas = pedal(ridenames::Accelerator, {-135.f, 150.f, 0}, "pedal_gas", "pedal_gas_down", 0);
  ui::anchorTo(gas, {0.5f, -0.5f});
  gas.addComponent<kaasupolin>();
  auto& gasButton = *gas.getComponent<ui::Button>();
  ui::bind(gasButton.onPress, gas, &kaasupolin::kaasua);
  // After pohjassa has given full throttle, checkme puts it straight into the bike's input again: in
  // play it changes nothing, and it is the one place the holder's kaasuon is read.
  ui::bind(gasButton.onPress, gas, &kaasupolin::checkme);
  ui::bind(gasButton.onRelease, gas, &kaasupolin::kaasupois);
  GameObject& brake = pedal(ridenames::FlipLeft, {135.f, 150.f, 0}, "pedal_brake", "pedal_brake_down", 1);
  ui::anchorTo(brake, {-0.5f, -0.5f});
  brake.getComponent<nappikuva>()->kaasunappi = &gas;
  // The keyboard holds the same pedals a finger would.
  gas.addComponent<ui::KeyShortcut>(Action::Throttle);
  brake.addComponent<ui::KeyShortcut>(Action::Brake);
}

void registerRideLabelTemplates(Engine& engine) {
  constexpr float kResultTitleY = 186;  // the result panel's title, from the screen's centre
  struct Label {
    const char* path;
    const char* text;
    Color color;
    float size;
    int isnewrecord;
    float maxtime;
  };
  static const Label labels[] = {
      {ridenames::newRecordLabel, "NEW RECORD!", Color::rgb(0xFFC531), 56.f, 1, 50.f},
      {ridenames::flipLabel, "FLIP! +100", Color::rgb(0xFFFFFF), 64.f, 0, 60.f},
      {"coinlappurestart", "GO AGAIN!", Color::rgb(0x7DDB52), 60.f, 22, 60.f},
  };
  for (const Label& l : labels)
    engine.registerTemplate(l.path, [&l](Scene& scene, GameObject* parent) -> GameObject& {
      GameObject& o = scene.createObject(l.path, parent);
      // A growing label stands at the centre of the screen, where the bike and the result panel are;
      // its words sit above the bike instead, where the result panel has its title.
      const bool grows = l.isnewrecord == 1;
      GameObject& words = grows ? scene.createObject("text", &o) : o;
      if (grows) words.setLocalPosition({0, kResultTitleY, 0});
      auto& text = words.addComponent<ui::Text>(l.text, l.size);
      text.size = {700, 120};
      // Growing labels stay inside a screen held upright.
      ui::fitToScreen(words, {900, 200});
      text.bold = true;
      text.outline = true;
      text.color = l.color;
      text.raycastTarget = false;
      auto& label = o.addComponent<coinlappu>();
      label.isnewrecord = l.isnewrecord;
      label.maxtime = l.maxtime;
      return o;
    });
}

void buildRideTestScene(Scene& scene) {
  GameObject& track = buildTerrain(scene, "testtrack", testTrackSurface());
  buildTrackProps(scene, track);
  buildRideCamera(scene);
  buildRideServices(scene);
  buildRideHud(scene);
  // The test scene rides the bike chosen in the garage.
  auto* profile = scene.engine().services().get<ProfileStore>();
  const int chosen = profile ? std::clamp(profile->getInt(keys::mopo), 0, kBikeCount - 1) : 0;
  GameObject* bike = scene.instantiate(ridenames::bikeTemplatePrefix + std::to_string(chosen), testTrackStart());
  bike->setName(ridenames::mopo);
}

void registerRideScene(Engine& engine) {
  registerBikeTemplates(engine);
  registerRideLabelTemplates(engine);
  // The riding scene proper: the set-up builds the bike and the track from the profile (RunObjects.h).
  engine.registerScene(kRideSceneIndex, "ride", buildRunScene);
  engine.registerScene(kRideTestSceneIndex, "ridetest", buildRideTestScene);
}

}  // namespace mopo
