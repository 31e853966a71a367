// The riding scene's run objects. Sections: targets, set-up objects, passengers, scenery sets, result
// panel, pause panel and HUD buttons, the whole scene.
#include "scenes/ride/RunObjects.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Panels.h"
#include "game/garage/pausemenu.h"
#include "game/online/tulosoma.h"
#include "game/ride/RideNames.h"
#include "game/tracks/CameraMove.h"
#include "game/tracks/trackmanager.h"
#include "scenes/ride/BoardCard.h"
#include "scenes/ride/GhostRider.h"
#include "scenes/ride/PassengerSeat.h"
#include "scenes/ride/RideHints.h"
#include "scenes/ride/RunBriefing.h"
#include "scenes/ride/RideScene.h"
#include "scenes/tracks/TrackMap.h"
#include "scenes/SceneKit.h"

namespace mopo {
namespace {

using kit::object;
using kit::sprite;

// Drawing orders, matching the ride scene's scenery (sky -100, far -90, hills -80, near -30) and the
// bike (20..40: the rider at 27).
constexpr int kOrderSkyDecor = -99;
constexpr int kOrderFar = -90;
constexpr int kOrderNear = -30;
constexpr int kOrderPassenger = 26;

ui::Text& textOf(GameObject& o) { return *o.getComponent<ui::Text>(); }

// ---- passengers ------------------------------------------------------------------------------------

// One passenger: legs, torso and helmet like the rider's, scaled; hidden until the set-up seats them.
void passenger(Scene& scene, GameObject& seats, const char* name, float scale, Color jacket, Color helmet, Vec2 at) {
  GameObject& p = object(scene, name, {at.x, at.y, 0}, &seats);
  sprite(object(scene, "Legs", {0.35f * scale, -0.2f * scale, 0}, &p), "rider_legs", {1.3f * scale, 1.3f * scale},
         kOrderPassenger - 1);
  sprite(object(scene, "Torso", {0.45f * scale, 0.45f * scale, 0}, &p), "rider_torso", {1.8f * scale, 1.8f * scale},
         kOrderPassenger, jacket);
  sprite(object(scene, "Helmet", {0.23f * scale, 1.24f * scale, 0}, &p), "rider_helmet", {0.7f * scale, 0.7f * scale},
         kOrderPassenger + 1, helmet);
  p.setActive(false);
}

void buildPassengers(Scene& scene) {
  GameObject& seats = object(scene, ridenames::kyytilaisparent, {});
  seats.addComponent<PassengerSeat>();
  // Child 0 the grown-up (the bike gets nose-heavy), child 1 the kid (the front comes up sooner).
  passenger(scene, seats, "aikuinen", 1.f, Color::rgb(0x7A4FD6), Color::rgb(0xF0504F), {0, 0});
  passenger(scene, seats, "lapsi", 0.72f, Color::rgb(0x23B5A6), Color::rgb(0xFFC531), {-0.55f, 0.02f});
}

// ---- scenery sets ----------------------------------------------------------------------------------
//
// Set 0 is the ride scene's own meadow under the camera's own sky colour. The set-up switches one set
// on at start (1: clear day over pines, 2: evening with snow, 3: pink dusk in the rocks) and paints the
// camera's background for 1-3, so these skies are drawn with holes for that colour to show through.
// The sky pieces are framed for the close view; the far layers are wide enough for the wide zoom
// (orthographic size 12).

constexpr Vec2 kSkySize{24.f, 13.2f};
constexpr Vec2 kFarSize{48.f, 12.f};
// Track maps put their start on the origin with the ground about 1.5 below it (the bike's body rides
// that high), so the foreground strips stand that much lower than on a track built around y = 0.
constexpr float kNearStripY = -1.5f;

void addSkies(Scene& scene, GameObject& skies) {
  sprite(object(scene, "sky1", {0, 1.2f, 0}, &skies), "sky_clear", kSkySize, kOrderSkyDecor);
  sprite(object(scene, "sky2", {0, 1.2f, 0}, &skies), "sky_night", kSkySize, kOrderSkyDecor);
  sprite(object(scene, "sky3", {0, 0.6f, 0}, &skies), "sky_dusk", kSkySize, kOrderSkyDecor);
}

void addFarLayers(Scene& scene, GameObject& far) {
  // Set 1 keeps the day's mountains, cooler; 2 the snowy peaks; 3 the rocks against the dusk.
  sprite(object(scene, "mountains1", {0, -2.4f, 0}, &far), "mountains_far", kFarSize, kOrderFar,
         Color::rgb(0xDDEBFF));
  sprite(object(scene, "mountains2", {0, -2.4f, 0}, &far), "mountains_snow", kFarSize, kOrderFar);
  sprite(object(scene, "mountains3", {0, -2.6f, 0}, &far), "mesa_range", kFarSize, kOrderFar);
}

// A foreground strip for one mover: pieces spread over about -85..+50 around it, like the ride scene's.
void addNearSet(Scene& scene, GameObject& mover, const char* name, int seed, bool dusk) {
  GameObject& set = object(scene, name, {}, &mover);
  for (int i = 0; i < 12; ++i) {
    const float x = -85.f + i * 11.5f + static_cast<float>((seed * 5 + i * 3) % 5);
    const float s = 0.8f + static_cast<float>((seed + i * 7) % 5) * 0.12f;
    const bool small = (i + seed) % 3 == 0;
    GameObject& piece = object(scene, "piece" + std::to_string(i), {}, &set);
    if (dusk) {
      if (small) {
        piece.setLocalPosition({x, 0.1f, 0});
        sprite(piece, "rock", {1.9f * s, 1.1f * s}, kOrderNear);
      } else {
        piece.setLocalPosition({x, 1.0f * s, 0});
        sprite(piece, "cactus", {1.6f * s, 2.6f * s}, kOrderNear);
      }
    } else {
      piece.setLocalPosition({x, 1.6f * s, 0});
      sprite(piece, "snow_pine", {2.4f * s, 4.4f * s}, kOrderNear);
    }
  }
  set.setActive(false);
}

// Every set starts switched off: the set-up switches on exactly one.
void switchAllOff(GameObject* parent) {
  if (!parent) return;
  for (int i = 0; i < parent->childCount(); ++i) parent->child(i)->setActive(false);
}

void buildScenerySets(Scene& scene) {
  if (GameObject* cam = scene.find(ridenames::MainCamera)) {
    GameObject* skies = cam->child(0);
    GameObject* far = cam->child(1);
    if (skies) addSkies(scene, *skies);
    if (far) addFarLayers(scene, *far);
    switchAllOff(skies);
    switchAllOff(far);
  }
  const char* movers[] = {ridenames::etuliikkuja, ridenames::etuliikkuja2};
  for (int m = 0; m < 2; ++m) {
    GameObject* mover = scene.find(Name(movers[m]));
    if (!mover) continue;
    // Children 0 (meadow) and 1 (pines) are the ride scene's; 2 and 3 join here.
    addNearSet(scene, *mover, "snowpines", 3 + m, false);
    addNearSet(scene, *mover, "rocks", 5 + m, true);
    switchAllOff(mover);
    Vec3 p = mover->localPosition();
    mover->setLocalPosition({p.x, kNearStripY, p.z});
  }
}

// ---- result panel ----------------------------------------------------------------------------------

struct ResultPanel {
  GameObject& panel;
  ui::Button& next;
  ui::Button& garage;
};

// The back-end client and its board on a dark card of their own, so the rows read over any scenery: right
// of the panel in landscape (in the room a 1280-wide screen leaves, above the pedals and under the HUD
// buttons), above the panel held upright, where the sky is clear. The special modes' run end fills it.
void buildResultBoard(Scene& scene, GameObject& panel) {
  constexpr Vec2 kCard{300, 290};
  GameObject& card = object(scene, "tuloscard", {486, 75, 0}, &panel);
  auto& back = card.addComponent<ui::Image>();
  back.size = kCard;
  back.color = Color::rgb(0x101830, 0.72f);
  back.cornerRadius = 14;
  back.raycastTarget = false;
  // Held upright: centred between the HUD's top row and the panel's top edge.
  ui::placeWhenTall(card, {0, 0.5f}, {0, -255});

  GameObject& board = ui::makeLabel(card, ridenames::tulos, "", {kCard.x - 20, 230}, 17.f, {0, 20, 0});
  textOf(board).align = HAlign::Left;
  textOf(board).valign = VAlign::Top;
  textOf(board).outline = true;
  auto& client = board.addComponent<tulosoma>();
  client.leadertext = &textOf(board);
  // The player's own place, and when the board starts afresh.
  GameObject& place = ui::makeLabel(card, "tulosplace", "", {kCard.x - 20, 40}, 15.f, {0, -118, 0});
  textOf(place).color = Color::rgb(0xFFE27A);
  textOf(place).outline = true;
  client.placetext = &textOf(place);
  auto& shown = card.addComponent<BoardCard>();
  shown.board = &textOf(board);
  shown.place = &textOf(place);
}

ResultPanel buildResultPanel(Scene& scene, GameObject& canvas) {
  GameObject& panel = object(scene, ridenames::voittopanel, kPanelHidden, &canvas);

  // The background: 0 the title, 1 a divider, 2 the mode-record / bonus line, 3 the bonus star. The
  // run's end sets the title for its ending and says what the run paid under the result text.
  // The panel's parts sit 50 units low, leaving the top of the screen to a new-record label.
  GameObject& back = ui::makePanel(panel, ridenames::voittobackimage, {660, 560}, {0, -50, 0});
  back.addComponent<Animation>().addClip(AnimationClip::scalePulse("Pulse", 0.35f, 1.06f, Ease::OutBack));
  GameObject& heading = ui::makeLabel(back, ridenames::resulttitle, "RIDE OVER", {560, 60}, 40.f, {0, 236, 0});
  textOf(heading).bold = true;
  auto& divider = object(scene, "divider", {0, 200, 0}, &back).addComponent<ui::Image>();
  divider.size = {520, 6};
  divider.color = Color::rgb(0xFFFFFF, 0.5f);
  divider.cornerRadius = 3;
  divider.raycastTarget = false;
  // The mode-record line is written at font size 10 by the run's end; the line is drawn 2.8 times
  // larger, so that size reads like the rest of the panel.
  constexpr float kLineScale = 2.8f;
  GameObject& bonus = ui::makeLabel(back, "bonustext", "+1 GEM", {560 / kLineScale, 44 / kLineScale},
                                    10.f, {0, -108, 0});
  bonus.setLocalScale({kLineScale, kLineScale, 1});
  textOf(bonus).bold = true;
  textOf(bonus).color = Color::rgb(0xFFC531);
  bonus.setActive(false);
  GameObject& star = object(scene, "bonusstar", {150, -108, 0}, &back);
  auto& starImage = star.addComponent<ui::Image>("gem");
  starImage.size = {48, 48};
  starImage.raycastTarget = false;
  star.setActive(false);
  GameObject& paid = ui::makeLabel(back, ridenames::resultpaid, "", {560, 40}, 28.f, {0, -152, 0});
  textOf(paid).bold = true;
  textOf(paid).color = Color::rgb(0xFFE27A);

  // The medal won (an empty star until a finish sets one).
  GameObject& medal = object(scene, ridenames::victoryimage, {0, 60, 0}, &panel);
  auto& medalImage = medal.addComponent<ui::Image>("star_empty");
  medalImage.size = {150, 150};
  medalImage.raycastTarget = false;
  constexpr float kMedalPop = 1.3f;
  medalImage.setComingPictures({"medal_bronze", "medal_silver", "medal_gold"}, kMedalPop);
  medal.addComponent<Animation>().addClip(AnimationClip::scalePulse("Pop", 0.5f, kMedalPop, Ease::OutBack));

  GameObject& text = ui::makeLabel(panel, ridenames::victorytext, "", {600, 130}, 34.f, {0, -70, 0});
  textOf(text).bold = true;
  textOf(text).outline = true;

  buildResultBoard(scene, panel);

  GameObject& next = ui::makeButton(panel, ridenames::nextlevelbutton, "Next", {250, 84}, {140, -272, 0});
  if (GameObject* label = next.findChild(Name("Text"))) label->setName(ridenames::nextlevelbuttontext);
  GameObject& garage = ui::makeButton(panel, "garagebutton", "Garage", {250, 84}, {-140, -272, 0});
  return {panel, *next.getComponent<ui::Button>(), *garage.getComponent<ui::Button>()};
}

// ---- pause panel and HUD buttons -------------------------------------------------------------------

GameObject& buildPausePanel(GameObject& canvas) {
  GameObject& panel = ui::makePanel(canvas, "pausepanel", {520, 440}, kPanelHidden);
  panel.addComponent<pausemenu>();
  GameObject& title = ui::makeLabel(panel, "title", "PAUSED", {460, 70}, 48.f, {0, 160, 0});
  textOf(title).bold = true;
  struct Entry {
    const char* name;
    const char* label;
    void (pausemenu::*op)();
  };
  static const Entry entries[] = {
      {"continuebutton", "Continue", &pausemenu::continuegame},
      {"restartbutton", "Restart", &pausemenu::restarttrack},
      {"garagebutton", "Garage", &pausemenu::gotogarage},
  };
  float y = 60;
  for (const Entry& e : entries) {
    GameObject& b = ui::makeButton(panel, e.name, e.label, {340, 84}, {0, y, 0});
    ui::bind(b.getComponent<ui::Button>()->onClick, panel, e.op);
    // The key that opened the panel closes it again.
    if (e.op == &pausemenu::continuegame) b.addComponent<ui::KeyShortcut>(Action::Pause);
    y -= 100;
  }
  return panel;
}

ui::Button& hudButton(Scene& scene, GameObject& canvas, const char* name, const char* icon, Vec3 at) {
  GameObject& b = object(scene, name, at, &canvas);
  auto& button = b.addComponent<ui::Button>();
  button.size = {92, 92};
  auto& back = b.addComponent<ui::Image>();
  back.size = {92, 92};
  back.color = Color::rgb(0x14213D, 0.72f);
  back.cornerRadius = 46;
  GameObject& face = object(scene, "Image", {}, &b);
  auto& image = face.addComponent<ui::Image>(icon);
  image.size = {60, 60};
  image.raycastTarget = false;
  return button;
}

}  // namespace

// ---- targets and the whole scene -------------------------------------------------------------------

const std::array<int, 30>& trackTargets() {
  // Each map carries the target it was balanced for; read once per run of the game.
  static const std::array<int, 30> targets = [] {
    std::array<int, 30> t{};
    for (int i = 0; i < 30; ++i) {
      TrackLoad load = loadTrackMap(trackFolder() + "/maa" + std::to_string(i) + ".json");
      if (load.def) {
        t[static_cast<std::size_t>(i)] = load.def->target;
      } else {
        log::error(load.error);
      }
    }
    return t;
  }();
  return targets;
}

void addRunSetUp(Scene& scene) {
  auto& setUp = scene.createObject(ridenames::trackmanager).addComponent<trackmanager>();
  setUp.targets.assign(trackTargets().begin(), trackTargets().end());
  setUp.ruskee = "medal_bronze";
  setUp.hopee = "medal_silver";
  setUp.kulta = "medal_gold";
  // Every track map is placed with its start point on the world origin.
  scene.createObject(ridenames::alkupaikka);
}

void addScenerySets(Scene& scene) { buildScenerySets(scene); }

void addRunObjects(Scene& scene) {
  buildPassengers(scene);
  buildScenerySets(scene);
  GameObject* canvas = scene.find(ridenames::Canvas);
  if (!canvas) return;
  // Drawn in this order: the HUD buttons, the result panel over them, the pause panel over all.
  // The two round buttons stand in the top-right corner.
  ui::Button& zoom = hudButton(scene, *canvas, "zoombutton", "icon_zoom", {-185, -60, 0});
  ui::anchorTo(zoom.gameObject(), {0.5f, 0.5f});
  ui::Button& pause = hudButton(scene, *canvas, "pausebutton", "icon_pause", {-70, -60, 0});
  ui::anchorTo(pause.gameObject(), {0.5f, 0.5f});
  GameObject& briefing = buildRunBriefing(scene, *canvas);
  briefing.getComponent<RunBriefing>()->hints = &buildRideHints(scene, *canvas);
  ResultPanel result = buildResultPanel(scene, *canvas);
  briefing.getComponent<RunBriefing>()->resultPanel = &result.panel;
  GameObject& pausePanel = buildPausePanel(*canvas);

  if (GameObject* cam = scene.find(ridenames::MainCamera))
    ui::bind(zoom.onClick, *cam, &CameraMove::changeratioo);
  ui::bind(pause.onClick, pausePanel, &pausemenu::showmenu);
  pause.gameObject().addComponent<ui::KeyShortcut>(Action::Pause).givesWayTo =
      pausePanel.findChild(Name("continuebutton"));
  // Next (or Retry, once the run end says so) rides scene 1 again: after a pass the stored track has
  // moved on. Garage goes back to scene 0. Both bank the run through the pause menu.
  ui::bind(result.next.onClick, pausePanel, &pausemenu::restarttrack);
  ui::bind(result.garage.onClick, pausePanel, &pausemenu::gotogarage);
}

void buildRunScene(Scene& scene) {
  addRunSetUp(scene);
  buildRideCamera(scene);
  buildRideServices(scene);
  buildRideHud(scene);
  addRunObjects(scene);
  scene.createObject("ghost").addComponent<GhostRider>();
}

}  // namespace mopo
