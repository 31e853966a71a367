/*
 * Builds the buggy race's menu and levels as scenes, entirely from code. One row of the level
 * table gives a level its sky, wave heights, canister places and fuel use, and buildLevel turns
 * that row into objects. A single sampled ground line serves the terrain, canisters, scenery and
 * finish, so their heights agree. Build order matters: the HUD must exist before the car, which
 * looks up its gauge and warning texts on the canvas, and the camera before the pause menu, which
 * takes its fade and listener. Each finish line receives the id of the scene that follows, and the
 * last one receives the menu's.
 */
#include "scenes/race/RaceScenes.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/fx/ParticlePresets.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/PolygonCollider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/WheelJoint2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Panels.h"
#include "game/race/CarController.h"
#include "game/race/Finish.h"
#include "game/race/GameMenu.h"
#include "game/race/MainMenu.h"
#include "game/race/RaceNames.h"
#include "game/tracks/CameraMove.h"
#include "game/tracks/FadeCamera.h"
#include "scenes/ride/Pickups.h"
#include "scenes/ride/TerrainArt.h"
#include "scenes/ConfirmPanel.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneLink.h"

namespace mopo {
namespace {

using kit::clipOf;
using kit::sprite;

const Color kSky{0.45f, 0.75f, 0.98f, 1};
const Color kDusk{0.98f, 0.62f, 0.45f, 1};
const Color kNight{0.16f, 0.22f, 0.42f, 1};

// Each level: its ground shape, sky, canisters and length.
struct RaceLevel {
  // Serves twice: as the name the scene is registered under and, behind "ground_", as the name of
  // the level's terrain.
  const char* name;
  Color sky;
  // Ground points lie 2 m apart starting at -20, so an even length puts the finish exactly on one
  // of them.
  float length;     // metres to the finish
  float hills;      // height of the rolling hills
  float bumps;      // short bumps on top
  // Distances along the track in metres; each entry becomes one canister floating 1.2 above the
  // ground there.
  std::vector<float> canisters;
  // Goes to CarController as it is. Fuel starts at 100 in each level, so this rate, the length and
  // the canisters decide how tight a level is.
  float fuelConsumption;
};

// The table is built on the first call and stays put afterwards, so buildLevel can hold a
// reference to a row. Its order sets the scene ids: row 0 is scene 5, row 2 is scene 7.
// kRaceLevels in the header states the same count separately, so a new row means changing both.
const std::vector<RaceLevel>& levels() {
  static const std::vector<RaceLevel> all{
      {"race1", kSky, 260, 1.2f, 0.2f, {90, 180}, 0.5f},
      {"race2", kDusk, 340, 2.4f, 0.35f, {110, 230}, 0.6f},
      {"race3", kNight, 420, 3.6f, 0.5f, {120, 260, 340}, 0.7f},
  };
  return all;
}

ui::Button& button(GameObject& parent, const char* name, const char* label, Vec2 size, Vec3 at) {
  return *ui::makeButton(parent, name, label, size, at).getComponent<ui::Button>();
}

// Stands a canvas child against a point of the screen (a corner, an edge's middle), `at` from there.
void pinChild(GameObject& canvas, const char* name, Vec2 point, Vec2 at) {
  // The point counts from the screen's middle in fractions of its size: {-0.5, 0.5} is the top
  // left corner. The new position replaces the one the child was created with. A name the canvas
  // does not have is skipped silently, so a renamed child simply stays unpinned.
  GameObject* o = canvas.findChild(Name(name));
  if (!o) return;
  o->setLocalPosition({at.x, at.y, 0});
  ui::anchorTo(*o, point);
}

// Shared by the menu and the levels. Both later fetch the FadeCamera from this object, and the
// pause menu also fetches the AudioListener, so these two components have to stay here.
GameObject& cameraWithFade(Scene& s, Color sky) {
  GameObject& cam = s.createObject(racenames::MainCamera);
  auto& camera = cam.addComponent<Camera>();
  camera.isMain = true;
  camera.backgroundColor = sky;
  camera.orthographicSize = 7;
  camera.minAspect = 1.3f;  // upright screens keep the road ahead in view and show more sky and earth
  cam.addComponent<FadeCamera>();
  cam.addComponent<AudioListener>();
  return cam;
}

// Rolling ground from x = -20 to the finish and a little beyond, left to right.
std::vector<Vec2> groundOf(const RaceLevel& level) {
  std::vector<Vec2> pts;
  for (float x = -20; x <= level.length + 40; x += 2) {
    // The factor is 0 up to x = 20, 0.5 at x = 40 and 1 from x = 60 on. The buggy starts at x = 0
    // and so stands on level ground at height 0.
    const float ramp = std::clamp((x - 20) / 40, 0.f, 1.f);  // a flat start
    // Two waves added together: the hills repeat about every 140 m, the bumps about every 10.5 m,
    // which leaves roughly five ground points per bump. Heights stay within hills + bumps of zero,
    // for example 1.4 either way in race1 and 4.1 in race3.
    const float y = ramp * (level.hills * std::sin(x * 0.045f) + level.bumps * std::sin(x * 0.6f));
    pts.push_back({x, y});
  }
  return pts;
}

// The buggy's tuning. The wheel motors' reaction and the tilt torque both lift the nose, so they stay
// small enough against the car's weight that a held throttle pulls it along without flipping it over.
constexpr float kCarMotorTorque = 160;
constexpr float kCarTiltTorque = 40;
constexpr float kCarAngularDrag = 3;

// The buggy: a body on two sprung wheels driven by CarController.
GameObject& buildCar(Scene& s, const RaceLevel& level, GameObject& canvas) {
  // The canvas must come from buildHud, because the gauge and both warning texts are found on it
  // by name and used without a null check; renaming one there means renaming it here. The car
  // starts at 2.2 over ground of height 0, so its wheels, reaching 1 below its centre, begin 1.2
  // up and the buggy drops onto the track.
  GameObject& car = s.createObject(racenames::car);
  car.setTag(racenames::PlayerTag);
  car.setPosition({0, 2.2f});
  auto& body = car.addComponent<Rigidbody2D>();
  body.setMass(60);
  body.setAngularDrag(kCarAngularDrag);
  car.addComponent<PolygonCollider2D>(std::vector<Vec2>{{-1.4f, -0.2f}, {1.4f, -0.2f}, {1.3f, 0.3f}, {0.2f, 0.8f}, {-1.2f, 0.6f}});
  sprite(car, "race_car", {3.2f, 1.6f}, 20).setSize({3.2f, 1.6f});
  auto& engineSrc = car.addComponent<AudioSourceComponent>();
  engineSrc.setClip(clipOf(s, sounds::kEngineTone));
  engineSrc.setLoop(true);
  engineSrc.setVolume(0.5f);
  engineSrc.playOnStart = true;

  GameObject& puff = s.createObject("impact");
  auto& dust = puff.addComponent<ParticleSystem>();
  makeDustPuff(dust);
  // The puff stays quiet at the start; the controller holds it as its impact effect.
  dust.settings.playOnStart = false;

  // One pass per wheel, rear first, so the rear joint is also the first one on the car. The
  // joint's anchor repeats the wheel's local position; if the two differed, the suspension would
  // start out displaced.
  for (float x : {-1.0f, 1.05f}) {
    GameObject& w = s.createObject(x < 0 ? "rear wheel" : "front wheel", &car);
    w.setLocalPosition({x, -0.55f, 0});
    auto& wheelBody = w.addComponent<Rigidbody2D>();
    wheelBody.setMass(6);
    w.addComponent<CircleCollider2D>(0.45f).setFriction(1.2f);
    sprite(w, "wheel", {0.95f, 0.95f}, 22);
    auto& joint = car.addComponent<WheelJoint2D>();
    joint.setAnchor({x, -0.55f});
    joint.connect(&wheelBody);
    joint.setSuspension({5.f, 0.7f});
    joint.setMotor({0, kCarMotorTorque});
    // The torque is set but the motor is off, so the buggy starts with no drive on its wheels.
    joint.setUseMotor(false);
  }

  auto& controller = car.addComponent<CarController>();
  controller._speed = 1500;
  controller._rotationSpeed = kCarTiltTorque;
  controller._fuel = 100;
  controller._fuelConsumption = level.fuelConsumption;
  controller._engineSound = clipOf(s, sounds::kEngineTone);
  controller._impactSound = clipOf(s, sounds::kLandingThump);
  controller._srcEngine = &engineSrc;
  controller._srcImpact = &car.addComponent<AudioSourceComponent>();
  controller._impact = &dust;
  controller._fuelImage = canvas.findChild("fuel gauge")->getComponent<ui::Image>();
  controller._lowFuelText = canvas.findChild("low fuel")->getComponent<ui::Text>();
  controller._warningFlipText = canvas.findChild("upside down")->getComponent<ui::Text>();
  return car;
}

void addCanister(Scene& s, Vec2 at) {
  GameObject& can = s.createObject("Canister");
  can.setPosition({at.x, at.y, 0});
  // Picture and behaviour come from the canister set-up shared with the rides.
  dressCanister(s, can, 40.f, 15);
}

void addFinish(Scene& s, float x, float y, int next) {
  GameObject& line = s.createObject("Finish");
  line.setPosition({x, y + 2, 0});
  // As a trigger it reports the car's passing without stopping it.
  line.addComponent<BoxCollider2D>(Vec2{1, 6}).setTrigger(true);
  sprite(line, "flag_finish", {1.6f, 3.2f}, 12);
  line.addComponent<Finish>()._nextLevelId = next;
}

// Returns the canvas so the car and the pause menu can attach to it. The names given here are
// lookup keys for buildCar and pinChild.
GameObject& buildHud(Scene& s) {
  GameObject& canvas = ui::makeCanvas(s);
  ui::makeLabel(canvas, "fuel label", "FUEL", {120, 40}, 28, {-540, 320, 0});
  GameObject& back = ui::makePanel(canvas, "fuel back", {320, 28}, {-330, 320, 0});
  back.getComponent<ui::Image>()->color = {0.08f, 0.1f, 0.18f, 0.8f};
  back.getComponent<ui::Image>()->cornerRadius = 12;
  GameObject& gauge = canvas.scene().createObject("fuel gauge", &canvas);
  gauge.setLocalPosition({-330, 320, 0});
  auto* fill = &gauge.addComponent<ui::Image>("progress_bar");
  // Four units smaller than the dark back on every side, which leaves a border; both are pinned to
  // the same spot and must move together.
  fill->size = {312, 20};
  fill->pictureOptional = true;
  fill->color = {0.42f, 0.85f, 0.3f, 1};
  fill->cornerRadius = 9;
  GameObject& low = ui::makeLabel(canvas, "low fuel", "LOW FUEL!", {400, 60}, 44, {0, 200, 0});
  // Alpha 0 hides the warning at first, as with the "upside down" text below; both texts are
  // handed to CarController.
  low.getComponent<ui::Text>()->color = {1, 0.35f, 0.25f, 0};
  GameObject& flip = ui::makeLabel(canvas, "upside down", "UPSIDE DOWN!", {500, 60}, 44, {0, 140, 0});
  flip.getComponent<ui::Text>()->color = {1, 0.85f, 0.3f, 0};
  ui::makeLabel(canvas, "keys", "Up / W: gas    Down / S: back", {600, 36}, 24, {0, -330, 0});
  const Vec2 topLeft{-0.5f, 0.5f};
  pinChild(canvas, "fuel label", topLeft, {100, -40});
  pinChild(canvas, "fuel back", topLeft, {310, -40});
  pinChild(canvas, "fuel gauge", topLeft, {310, -40});
  pinChild(canvas, "keys", {0, -0.5f}, {0, 30});
  return canvas;
}

// The "Go on" button is made before the pause button because the latter's shortcut refers to it.
// Both listen to the same action, and givesWayTo keeps one press from reaching the two of them.
void buildPause(Scene& s, GameObject& canvas, GameObject& camera) {
  GameObject& menuObject = s.createObject(racenames::GameMenu);
  auto& menu = menuObject.addComponent<GameMenu>();
  GameObject& panel = ui::makePanel(canvas, "menu panel", {520, 360});
  panel.getComponent<ui::Image>()->color = {0.08f, 0.1f, 0.18f, 0.92f};
  panel.getComponent<ui::Image>()->cornerRadius = 28;
  ui::makeLabel(panel, "paused", "Paused", {400, 80}, 56, {0, 110, 0});
  ui::Button& goOn = button(panel, "Play", "Go on", {300, 80}, {0, 10, 0});
  ui::bind(goOn.onClick, menuObject, &GameMenu::Play);
  // A second Escape goes on with the race; the pause button gives way while "Go on" can be pressed.
  goOn.gameObject().addComponent<ui::KeyShortcut>(Action::Pause);
  ui::bind(button(panel, "Menu", "Main menu", {300, 80}, {0, -100, 0}).onClick, menuObject, &GameMenu::Menu);
  hidePanel(panel);
  ui::Button& pause = button(canvas, "Pause", "II", {80, 80}, {580, 310, 0});
  ui::bind(pause.onClick, menuObject, &GameMenu::Pause);
  pause.gameObject().addComponent<ui::KeyShortcut>(Action::Pause).givesWayTo = &goOn.gameObject();
  pinChild(canvas, "Pause", {0.5f, 0.5f}, {-60, -50});
  menu._menuPanel = &panel;
  menu._fadeEffect = camera.getComponent<FadeCamera>();
  menu._listener = camera.getComponent<AudioListener>();
  menu._mainMenuId = kRaceMenuScene;
}

void buildLevel(Scene& s, std::size_t index) {
  const RaceLevel& level = levels()[index];
  GameObject& camera = cameraWithFade(s, level.sky);
  GameObject& canvas = buildHud(s);
  const std::vector<Vec2> ground = groundOf(level);
  buildTerrain(s, std::string("ground_") + level.name, ground).setTag(racenames::GroundTag);
  // Gives the height of the first ground point at or beyond x, without blending between points: x
  // = 27 takes the height at 28. Past the last point it keeps that point's height, as for race1's
  // final tree at x = 310, where the ground ends at 300.
  auto heightAt = [&](float x) {
    for (std::size_t i = 1; i < ground.size(); ++i)
      if (ground[i].x >= x) return ground[i].y;
    return ground.back().y;
  };
  // This reads the same points the terrain was built from, so canisters follow any change to the
  // hills.
  for (float x : level.canisters) addCanister(s, {x, heightAt(x) + 1.2f});
  // Scenery: hills behind the ground, clouds above, trees here and there.
  for (float x = -10; x < level.length + 40; x += 37) {
    GameObject& hill = s.createObject("hill");
    hill.setPosition({x, heightAt(x) + 1.2f, 0});
    sprite(hill, "hill", {14, 5}, -30);
    GameObject& cloud = s.createObject("cloud");
    cloud.setPosition({x + 15, 6.f + 1.2f * std::sin(x), 0});
    sprite(cloud, "cloud", {4.5f, 2.2f}, -40);
    GameObject& tree = s.createObject("tree");
    tree.setPosition({x + 24, heightAt(x + 24) + 1.4f, 0});
    sprite(tree, "tree", {2.2f, 3.2f}, -20);
  }
  // Index 0 leads to scene 6 and index 1 to scene 7; index 2 is the last row and leads to the
  // menu, scene 4.
  const bool last = index + 1 == levels().size();
  addFinish(s, level.length, heightAt(level.length), last ? kRaceMenuScene : kFirstRaceLevel + static_cast<int>(index) + 1);
  ui::makeLabel(canvas, "level", std::string("Level ") + std::to_string(index + 1), {300, 50}, 36, {480, 250, 0});
  pinChild(canvas, "level", {0.5f, 0.5f}, {-160, -110});

  GameObject& car = buildCar(s, level, canvas);
  auto& follow = camera.addComponent<CameraMove>();
  follow.player = &car;
  follow.offset = {3, 1.5f};
  // This is the car's start (0, 2.2) plus the follow offset (3, 1.5), so the view opens already in
  // place.
  camera.setPosition({3, 3.7f, -10});
  buildPause(s, canvas, camera);
}

// The buggy here is only pictures, without bodies or joints, so it stands still on the ground.
void buildMenu(Scene& s) {
  GameObject& camera = cameraWithFade(s, kSky);
  buildTerrain(s, "ground_racemenu", {{-30, -5.5f}, {0, -5.f}, {30, -5.5f}});
  GameObject& car = s.createObject("car");
  car.setPosition({-6.5f, -3.6f, 0});
  sprite(car, "race_car", {4.8f, 2.4f}, 10);
  // The race's car at one and a half times its size, wheels and all.
  for (float x : {-1.5f, 1.58f}) {
    GameObject& wheel = s.createObject("wheel", &car);
    wheel.setLocalPosition({x, -0.82f, 0});
    sprite(wheel, "wheel", {1.43f, 1.43f}, 12);
  }
  GameObject& canvas = ui::makeCanvas(s);
  GameObject& title = ui::makePanel(canvas, "title", {640, 200}, {0, 190, 0});
  title.getComponent<ui::Image>()->setPicture("race_title");
  ui::makeLabel(title, "title text", "Buggy Race", {560, 120}, 72);
  GameObject& menuObject = s.createObject(racenames::MainMenu);
  auto& menu = menuObject.addComponent<MainMenu>();
  menu.firstLevelId = kFirstRaceLevel;
  menu._fadeEffect = camera.getComponent<FadeCamera>();
  menu._src = &menuObject.addComponent<AudioSourceComponent>();
  menu._buttonSound = clipOf(s, sounds::kButtonClick);
  ui::bind(button(canvas, "Race", "Race!", {320, 90}, {0, -20, 0}).onClick, menuObject, &MainMenu::Race);
  GameObject& garage = button(canvas, "Garage", "Back to garage", {380, 80}, {-360, -300, 0}).gameObject();
  garage.addComponent<SceneLink>(0);
  ui::bind(garage.getComponent<ui::Button>()->onClick, garage, &SceneLink::Open);
  ui::Button& reset = button(canvas, "ResetSave", "Start over", {260, 70}, {380, -300, 0});
  ui::Button& quit = button(canvas, "Quit", "Quit", {200, 70}, {0, -130, 0});
  pinChild(canvas, "Garage", {-0.5f, -0.5f}, {210, 60});
  pinChild(canvas, "ResetSave", {0.5f, -0.5f}, {-150, 60});
  // Both undo something a tap cannot bring back, so each asks first; the questions lie over the rest.
  confirmBefore(reset, canvas, "resetconfirm", "Start the buggy race again\nfrom level 1?", "Start over", menuObject,
                &MainMenu::ResetSave);
  // Neither button is bound directly; MainMenu's methods are handed to the confirm panel instead.
  confirmBefore(quit, canvas, "quitconfirm", "Quit the game?", "Quit", menuObject, &MainMenu::Quit);
}

}  // namespace

// The level number is captured by value, since scenes are built after this loop has ended and its
// counter is gone.
void registerRaceScenes(Engine& engine) {
  engine.registerScene(kRaceMenuScene, "racemenu", buildMenu);
  for (std::size_t i = 0; i < levels().size(); ++i)
    engine.registerScene(kFirstRaceLevel + static_cast<int>(i), levels()[i].name, [i](Scene& s) { buildLevel(s, i); });
}

}  // namespace mopo
