#include "scenes/garage/GarageScene.h"

// Sections: helpers / the workshop (world) / hub / track pages / bikes and parts / shop, name,
// leaderboards / daily bonus / first-start overlay / the scene.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Engine.h"
#include "engine/fx/Animation.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/Numbering.h"
#include "game/ads/mainosalku.h"
#include "game/ads/mainosnayta.h"
#include "game/online/recoverycode.h"
#include "game/online/tulosoma.h"
#include "game/garage/Clock.h"
#include "game/garage/FPSDisplay.h"
#include "game/garage/GarageNames.h"
#include "game/garage/IgnoreUiRaycastWhenInactive.h"
#include "game/garage/Panels.h"
#include "game/garage/ScreenSize.h"
#include "game/garage/buyparts.h"
#include "game/garage/dailybonus.h"
#include "game/garage/dailybonusbutton.h"
#include "game/garage/daystounlock.h"
#include "game/garage/garagemenu.h"
#include "game/garage/levelbutton.h"
#include "game/garage/musat.h"
#include "game/garage/mutesound.h"
#include "game/garage/GhostSwitch.h"
#include "game/garage/selectbike.h"
#include "game/garage/trackselectia.h"
#include "game/garage/unlocklevelia.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/sound1.h"
#include "game/tracks/bikelogic.h"
#include "game/tracks/tutorial.h"
#include "scenes/ConfirmPanel.h"
#include "scenes/DeveloperSettings.h"
#include "scenes/MenuKit.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneLink.h"
#include "scenes/race/RaceScenes.h"
#include "scenes/ride/BikeDefs.h"

namespace mopo {
namespace {

using kit::clipOf;
using kit::object;
using kit::sprite;
using namespace menukit;

// ---- helpers ---------------------------------------------------------------------------------------

constexpr Color kDim = Color::rgb(0x0E1130, 0.86f);
constexpr Color kGoldLip = Color::rgb(0xC4700F);
constexpr Color kCoinText = Color::rgb(0xFFE27A);

// Drawing order of the workshop (the preview bike draws at 20..40).
constexpr int kOrderWall = -100;
constexpr int kOrderWallProps = -90;
constexpr int kOrderFloor = -80;
constexpr int kOrderStand = -70;
constexpr int kOrderHands = -85;

using MenuOperation = void (garagemenu::*)();

// A face button with a bold caption, bound to a menu operation on `menu`.
GameObject& actionButton(GameObject& parent, std::string name, std::string caption, Vec2 size, Vec3 at,
                         Color face, Color lip, GameObject& menu, MenuOperation operation,
                         float fontSize = 0) {
  GameObject& o = faceButton(parent, std::move(name), size, at, face, lip);
  label(o, "Text", std::move(caption), size, fontSize > 0 ? fontSize : std::min(size.y * 0.42f, 40.f), {0, 2, 0});
  ui::bind(o.getComponent<ui::Button>()->onClick, menu, operation);
  return o;
}

// A veil as big as any screen: it covers every aspect to the edges.
constexpr Vec2 kVeil{8000, 8000};

// A full-screen panel root, hidden; `dim` lays a dark veil over what is below and takes its taps.
GameObject& panelRoot(GameObject& canvas, const char* name, bool dim) {
  GameObject& p = object(canvas.scene(), name, kPanelHidden, &canvas);  // found by its name (GarageNames.h)
  if (dim) box(p, kVeil, kDim, 0, true);
  return p;
}

// Marks the chosen one of a row of face buttons.
void highlight(const std::vector<Ref<ui::Image>>& faces, int chosen) {
  for (std::size_t i = 0; i < faces.size(); ++i)
    if (faces[i]) faces[i]->color = static_cast<int>(i) == chosen ? kGold : kSlot;
}

// ---- the workshop ----------------------------------------------------------------------------------

// The world behind the menus: back wall, window, tool board, shelf, wall clock, floor and the stand
// with "renderplace" where the preview bike is built; the wall clock's hands go to `clock`.
void buildWorkshop(Scene& scene, Clock& clock) {
  GameObject& room = object(scene, "workshop", {});
  // Wall and floor reach past the view at every aspect from 21:9 to 9:21 (the wall's foot stays at -3.2,
  // the floor's top at -1.85).
  sprite(object(scene, "wall", {0, 4.8f, 0}, &room), "garage_wall", {20.f, 16.f}, kOrderWall);
  sprite(object(scene, "window", {3.9f, 1.55f, 0}, &room), "garage_window", {3.0f, 2.1f}, kOrderWallProps);
  sprite(object(scene, "toolboard", {-4.3f, 0.85f, 0}, &room), "garage_toolboard", {2.8f, 1.9f}, kOrderWallProps);
  sprite(object(scene, "shelf", {5.6f, -1.0f, 0}, &room), "garage_tyres", {1.6f, 2.0f}, kOrderWallProps);
  sprite(object(scene, "toolbox", {-5.7f, -1.35f, 0}, &room), "garage_toolbox", {1.5f, 1.3f}, kOrderWallProps);
  sprite(object(scene, "floor", {0, -7.35f, 0}, &room), "garage_floor", {20.f, 11.f}, kOrderFloor);
  sprite(object(scene, "stand", {-0.2f, -2.12f, 0}, &room), "garage_stand", {5.2f, 0.7f}, kOrderStand);

  // No collider under the preview: its wheels hang on their springs just above the stand, and the
  // dirt spray, which fires over any ground close below the rear wheel, stays quiet.
  object(scene, garagenames::renderplace, {-0.45f, 0.1f, 0}, &room);

  // The wall clock over the tool board, clear of the bike's name and the top row at every aspect. Its
  // hands turn the clock's way in a mirrored dial (positive angles turn left).
  GameObject& face = object(scene, "wallclock", {-3.0f, 2.25f, 0}, &room);
  face.setLocalScale({1.f / 1.1f, 1.f / 1.1f, 1});
  sprite(face, "clock_face", {1.1f, 1.1f}, kOrderWallProps);
  GameObject& dial = object(scene, "dial", {}, &face);
  dial.setLocalScale({-1, 1, 1});
  auto hand = [&](const char* name, const char* pic, Vec2 size, int order) {
    GameObject& pivot = object(scene, name, {}, &dial);
    sprite(object(scene, "hand", {0, size.y * 0.38f, 0}, &pivot), pic, size, order);
    return &pivot;
  };
  clock.pointerHours = hand("hours", "clock_hand_hour", {0.12f, 0.36f}, kOrderHands);
  clock.pointerMinutes = hand("minutes", "clock_hand_minute", {0.09f, 0.5f}, kOrderHands + 1);
  clock.pointerSeconds = hand("seconds", "clock_hand_second", {0.05f, 0.52f}, kOrderHands + 2);
}

// ---- hub -------------------------------------------------------------------------------------------

GameObject& coinPill(GameObject& parent, const char* name, const char* icon, Vec3 at, float width) {
  Scene& s = parent.scene();
  GameObject& pill = object(s, std::string(name) + "bar", at, &parent);
  box(pill, {width, 64}, Color::rgb(0x14213D, 0.78f), 32);
  picture(pill, "icon", icon, {66, 66}, {-width / 2 + 30, 2, 0});
  GameObject& value = object(s, name, {22, 0, 0}, &pill);
  auto& t = value.addComponent<ui::Text>("0", 36.f);
  t.size = {width - 80, 56};
  t.align = HAlign::Left;
  t.bold = true;
  t.outline = true;
  t.color = kCoinText;
  t.raycastTarget = false;
  return value;
}

void buildHub(Scene& scene, GameObject& canvas, GameObject& menu) {
  GameObject& hub = object(scene, "hub", {}, &canvas);
  // The top row from the corners; the logo drops to a second row where the row is short of room.
  const Vec2 topLeft{-0.5f, 0.5f}, topRight{0.5f, 0.5f}, bottomLeft{-0.5f, -0.5f}, bottomRight{0.5f, -0.5f};
  GameObject& coins = coinPill(hub, garagenames::coins, "coin", {}, 270);
  pin(*coins.parent(), topLeft, {150, -42});
  coins.addComponent<Animation>().addClip(AnimationClip::scalePulse("Bump", 0.35f, 1.3f, Ease::OutBack));
  pin(*coinPill(hub, garagenames::coins2, "gem", {}, 170).parent(), topLeft, {375, -42});

  GameObject& logo = label(hub, "logo", "MOPO GARAGE", {420, 70}, 48, {}, kGold).gameObject();
  // Centred in the room the pills and the music button leave it, and smaller as that room narrows; a
  // row lower where that room runs out (the bike menu's name plate covers it there).
  pin(logo, {0, 0.5f}, {60, -48});
  ui::fitToScreen(logo, {1440, 720});
  ui::placeWhenTall(logo, {0, 0.5f}, {0, -118}, 1.45f);

  // Music toggle; its label is child 0.
  GameObject& music = pin(faceButton(hub, "musicbutton", {210, 60}, {}, kBlue, kBlueLip), topRight, {-140, -42});
  label(music, "Text", "Music: On", {200, 56}, 26, {0, 2, 0});
  music.addComponent<mutesound>().onrata = 1;
  ui::bind(music.getComponent<ui::Button>()->onClick, music, &mutesound::changevoice);

  // The bottom corners; PLAY between them, or above them on an upright screen.
  pin(actionButton(hub, "namebutton", "NAME", {190, 64}, {}, kBlue, kBlueLip, menu, &garagemenu::opennamemenu, 30),
      bottomLeft, {120, 60});
  pin(actionButton(hub, "shopbutton", "SHOP", {190, 64}, {}, kOrange, kOrangeLip, menu, &garagemenu::toshopmenu, 30),
      bottomLeft, {120, 140});
  pin(actionButton(hub, "rankingbutton", "RANKS", {190, 64}, {}, kBlue, kBlueLip, menu, &garagemenu::torankings, 30),
      bottomRight, {-120, 60});
  // The stand-alone buggy race has its own menu scene.
  GameObject& race = pin(faceButton(hub, "racebutton", {190, 64}, {}, kOrange, kOrangeLip), bottomRight, {-120, 140});
  label(race, "Text", "BUGGY", {190, 64}, 30, {0, 2, 0});
  race.addComponent<SceneLink>(kRaceMenuScene);
  ui::bind(race.getComponent<ui::Button>()->onClick, race, &SceneLink::Open);

  GameObject& play = actionButton(hub, "playbutton", "PLAY", {320, 100}, {}, kGreen, kGreenLip, menu,
                                  &garagemenu::tolevelmenu, 60);
  pin(play, {0, -0.5f}, {0, 64});
  ui::fitToScreen(play, {860, 720});  // narrower between the corner buttons on a squarer screen
  ui::placeWhenTall(play, {0, -0.5f}, {0, 250});
  play.addComponent<Animation>().addClip(AnimationClip::scalePulse("Breathe", 1.6f, 1.05f).looping());
  play.getComponent<Animation>()->playOnStart = true;
}

// ---- track pages -----------------------------------------------------------------------------------

// What the bike menu calls the chosen track.
std::string trackTitle(int track) {
  switch (track) {
    case kDeliveryTrack: return "Delivery run";
    case kDailyTrack: return "Daily track";
    case kChaseTrack: return "Police chase";
    case kOnlineTrack: return "Online race";
    default: return "Level " + std::to_string(track + 1);
  }
}

// A chosen track opens the bike menu over the workshop, so the track menus close behind it, and the
// bike menu names the track.
using TextSlot = std::shared_ptr<Ref<ui::Text>>;  // a label built later than the buttons that write it

void closeTrackMenus(ui::Button& trackButton, GameObject& menu, const TextSlot& trackInfo) {
  ui::bind(trackButton.onClick, menu, &garagemenu::levelmenupois2);
  ui::bind(trackButton.onClick, menu, &garagemenu::levelmenupois);
  Ref<levelbutton> level = trackButton.gameObject().getComponent<levelbutton>();
  trackButton.onClick.listen([level, trackInfo](const Arg&) {
    if (level && *trackInfo) (*trackInfo)->text = trackTitle(level->mylevel);
  });
}

struct Band {
  const char* title;
  const char* subtitle;
  MenuOperation operation;
};
const Band kBands[6] = {
    {"Levels 1-30", "Easy Rider", &garagemenu::tolevelmenu2},
    {"Levels 31-60", "Country Roads", &garagemenu::tolevelmenu2b},
    {"Levels 61-90", "Hill Climb", &garagemenu::tolevelmenu2c},
    {"Levels 91-120", "Rough Rider", &garagemenu::tolevelmenu2d},
    {"Levels 121-150", "Mountain Madness", &garagemenu::tolevelmenu2e},
    {"Levels 151-180", "Wheelie King", &garagemenu::tolevelmenu2f},
};

struct Mode {
  const char* name;
  const char* caption;
  const char* icon;
  int track;
  Color face;
  Color lip;
};

void buildLevelMenu(Scene& scene, GameObject& canvas, GameObject& menu, const TextSlot& trackInfo) {
  GameObject& panel = panelRoot(canvas, garagenames::levelmenu, true);
  GameObject& c = card(panel, "levelcard", {1180, 640}, {0, -10, 0}, "CHOOSE YOUR RIDE");
  actionButton(c, "closelevelmenu", "X", {70, 70}, {548, 278, 0}, kRed, kRedLip, menu,
               &garagemenu::levelmenupois, 36);

  // Page chooser: three by two. Child 2 of each is the lock note, which every open page hides.
  for (int i = 0; i < 6; ++i) {
    const Band& b = kBands[i];
    const Vec3 at{-370.f + 370.f * static_cast<float>(i % 3), 160.f - 130.f * static_cast<float>(i / 3), 0};
    GameObject& page = faceButton(c, "page" + std::to_string(i + 1), {340, 112}, at, kOrange, kOrangeLip);
    label(page, "title", b.title, {320, 44}, 32, {0, 18, 0});
    label(page, "subtitle", b.subtitle, {320, 34}, 24, {0, -24, 0}, Color::rgb(0xFFF6DF), false);
    label(page, "locked", "LOCKED", {320, 34}, 22, {0, -44, 0}, kRed);
    page.addComponent<unlocklevelia>().onkoalatekstia = 1;
    ui::bind(page.getComponent<ui::Button>()->onClick, menu, b.operation);
  }

  // Special modes.
  label(c, "modestitle", "SPECIAL MODES", {600, 44}, 30, {0, -52, 0}, kGold);
  const Mode modes[4] = {
      {"deliverybutton", "DELIVERY", "mode_delivery", kDeliveryTrack, kBlue, kBlueLip},
      {"dailybutton", "DAILY TRACK", "mode_daily", kDailyTrack, kGold, kGoldLip},
      {"policebutton", "POLICE CHASE", "mode_police", kChaseTrack, kRed, kRedLip},
      {"onlinebutton", "ONLINE RACE", "mode_online", kOnlineTrack, kGreen, kGreenLip},
  };
  for (int i = 0; i < 4; ++i) {
    const Mode& m = modes[i];
    GameObject& b = faceButton(c, m.name, {260, 120}, {-420.f + 280.f * static_cast<float>(i), -140.f, 0}, m.face, m.lip);
    label(b, "Text", m.caption, {180, 40}, 21, {36, 2, 0});
    picture(b, "icon", m.icon, {64, 64}, {-96, 4, 0});
    auto& level = b.addComponent<levelbutton>();
    level.mylevel = m.track;
    level.unlocked = 1;
    auto* button = b.getComponent<ui::Button>();
    ui::bind(button->onClick, b, &levelbutton::clickme);
    closeTrackMenus(*button, menu, trackInfo);
  }

  // Online track chooser.
  GameObject& chooser = object(scene, "trackselect", {230, -252, 0}, &c);
  chooser.addComponent<trackselectia>();
  label(chooser, "caption", "Online track:", {260, 40}, 26, {-330, 0, 0}, {1, 1, 1, 1}, false);
  auto faces = std::make_shared<std::vector<Ref<ui::Image>>>();
  for (int t = 0; t < 5; ++t) {
    GameObject& b = faceButton(chooser, "onlinetrack" + std::to_string(t), {62, 54},
                               {-160.f + 72.f * static_cast<float>(t), 0, 0}, kSlot, kSlotLip, 14);
    label(b, "Text", std::to_string(t + 1), {60, 50}, 30, {0, 2, 0}, kInk, true).outline = false;
    faces->emplace_back(b.getComponent<ui::Image>());
    auto& button = *b.getComponent<ui::Button>();
    ui::bind(button.onClick, chooser, &trackselectia::selectrack, Arg{t});
    button.onClick.listen([faces, t](const Arg&) { highlight(*faces, t); });
  }
  highlight(*faces, 0);  // every visit starts on the first online track
}

void buildLevelPage(Scene& scene, GameObject& canvas, GameObject& menu, garagemenu& g, const TextSlot& trackInfo) {
  GameObject& panel = panelRoot(canvas, garagenames::levelmenu2, true);
  GameObject& c = card(panel, "pagecard", {1180, 660}, {0, -10, 0}, "TRACKS");
  Ref<ui::Text> title = c.findChild(Name("title"))->getComponent<ui::Text>();
  for (int i = 0; i < 6; ++i) {
    auto* page = scene.find(Name("page" + std::to_string(i + 1)))->getComponent<ui::Button>();
    const std::string name = std::string(kBands[i].subtitle) + ": " + kBands[i].title;
    page->onClick.listen([title, name](const Arg&) {
      if (title) title->text = name;
    });
  }
  actionButton(c, "backlevelmenu2", "BACK", {150, 64}, {-500, 286, 0}, kRed, kRedLip, menu,
               &garagemenu::levelmenupois2, 30);
  GameObject& content = object(scene, "contentlevel", {0, -30, 0}, &c);
  g.contentlevel = &content;
  for (int i = 0; i < 30; ++i) {
    const Vec3 at{-475.f + 190.f * static_cast<float>(i % 6), 212.f - 112.f * static_cast<float>(i / 6), 0};
    GameObject& b = faceButton(content, "level" + std::to_string(i), {172, 98}, at, kSlot, kSlotLip, 16);
    // Child 0 the label, child 1 the stars.
    label(b, "label", "Level " + std::to_string(i + 1), {168, 40}, 28, {0, 18, 0}, kInk).outline = false;
    picture(b, "stars", "stars_0", {120, 40}, {0, -22, 0});
    auto& level = b.addComponent<levelbutton>();
    level.mylevel = i;
    level.star1 = "stars_1";
    level.star2 = "stars_2";
    level.star3 = "stars_3";
    level.tyhja = "stars_0";
    auto* button = b.getComponent<ui::Button>();
    ui::bind(button->onClick, b, &levelbutton::clickme);
    closeTrackMenus(*button, menu, trackInfo);
  }
}

// ---- bikes and parts -------------------------------------------------------------------------------

const char* const kSlotNames[5] = {"EXHAUST", "ENGINE", "TYRES", "RIMS", "BRAKES"};

// One of the bike menu's two cards (side -1 the bikes, 1 the parts): against its side of the screen,
// and on tall screens in its half of the bottom, over the bar.
void sideCard(GameObject& card, int side) {
  GameObject& rim = *card.parent();
  const float s = static_cast<float>(side);
  ui::Anchor& a = ui::anchorTo(rim, {0.5f * s, 0});
  a.fitSize = {};
  rim.setLocalPosition({-178.f * s, 2, 0});
  ui::placeWhenTall(rim, {0.5f * s, -0.5f}, {-180.f * s, 426});
}
const char* const kSlotPictures[5] = {"bike_exhaust", "engine_stage", "bike_tyre", "bike_rim", "bike_disc"};

void buildBikeMenu(Scene& scene, GameObject& canvas, GameObject& menu) {
  GameObject& panel = panelRoot(canvas, garagenames::bikemenu, false);
  // Held upright the cards stand on a backdrop that hides the garage's buttons between and under them;
  // it waits below the screen otherwise.
  GameObject& backdrop = pin(object(scene, "bikemenuback", {}, &panel), {0, -0.5f}, {0, -1000});
  box(backdrop, {8000, 734}, Color::rgb(0x14213D, 0.94f), 0, true);
  ui::placeWhenTall(backdrop, {0, -0.5f}, {0, 367});


  // The bike list on the left. Each button: child 0 the name, child 1 the unlock hint.
  // Landscape: the two cards stand at the sides of the bike. Held upright they stand side by side under
  // it, above the bar, and the view frames the bike higher (the camera's tall shift).
  GameObject& left = card(panel, "bikecard", {330, 600}, {}, "BIKES");
  sideCard(left, -1);
  auto faces = std::make_shared<std::vector<Ref<ui::Image>>>();
  for (int b = 0; b < kBikeCount; ++b) {
    const BikeDef& def = bikeDef(b);
    const Vec3 at{-78.f + 156.f * static_cast<float>(b % 2), 200.f - 66.f * static_cast<float>(b / 2), 0};
    GameObject& button = faceButton(left, "bike" + std::to_string(b), {146, 58}, at, kSlot, kSlotLip, 14);
    // The name in the middle of the button: the hint under it is empty while every bike is open.
    label(button, "name", std::string(def.name), {124, 30}, 16, {9, 0, 0}, kInk).outline = false;
    label(button, "hint", "Locked", {136, 22}, 15, {8, -15, 0}, Color::rgb(0x2D2A4A, 0.7f), false);
    GameObject& swatch = object(scene, "paint", {-62, 0, 0}, &button);
    box(swatch, {10, 36}, def.paint, 5);
    button.addComponent<selectbike>().bikenumber = b;
    button.addComponent<daystounlock>();
    ui::bind(button.getComponent<ui::Button>()->onClick, button, &selectbike::clickmee);
    faces->emplace_back(button.getComponent<ui::Image>());
    button.getComponent<ui::Button>()->onClick.listen([faces, b](const Arg&) { highlight(*faces, b); });
  }
  auto* profile = scene.engine().services().get<ProfileStore>();
  highlight(*faces, profile ? profile->getInt(keys::mopo) : 0);

  // The parts on the right: five groups, five stage buttons each, drawn as the part they fit.
  GameObject& right = card(panel, "partscard", {330, 600}, {}, "PARTS");
  sideCard(right, 1);
  for (int slot = 0; slot < 5; ++slot) {
    const float y = 176.f - 94.f * static_cast<float>(slot);
    label(right, std::string("slot") + kSlotNames[slot], kSlotNames[slot], {300, 26}, 20, {0, y + 34, 0},
          Color::rgb(0xC8D2DE), true);
    GameObject& group = object(scene, garagenames::partsparents[slot], {0, y - 8, 0}, &right);
    for (int stage = 0; stage < 5; ++stage) {
      GameObject& b = faceButton(group, "stage" + std::to_string(stage), {56, 56},
                                 {-124.f + 62.f * static_cast<float>(stage), 0, 0}, kSlot, kSlotLip, 12);
      picture(b, "part", kSlotPictures[slot] + std::to_string(stage), {46, 46}, {0, 2, 0});
      auto& parts = b.addComponent<buyparts>();
      parts.mytype = slot;
      parts.mynumber = stage;
      ui::bind(b.getComponent<ui::Button>()->onClick, b, &buyparts::clickmee);
    }
  }

  // The bike's name and numbers on a plate over the stand, clear of the wall clock; the bike itself is in
  // the world behind.
  const Color numbers = Color::rgb(0xE9F3FF);
  GameObject& plate = pin(object(scene, "bikenameplate", {}, &panel), {0, 0.5f}, {0, -172});
  box(plate, {520, 140}, Color::rgb(0x14213D), 24);
  ui::fitToScreen(plate, {1350, 720});
  ui::placeWhenTall(plate, {0, 0}, {0, 640 - 172 + 20});
  struct Line {
    const char* name;
    float fontSize, y;
  };
  for (Line l : {Line{garagenames::bikename, 44, -132}, Line{garagenames::odo, 26, -176},
                 Line{garagenames::bikewheelie, 26, -208}}) {
    const bool title = l.fontSize > 30;
    GameObject& o = label(panel, l.name, "", {520, title ? 60.f : 34.f}, l.fontSize, {}, title ? Color{1, 1, 1, 1} : numbers,
                          title)
                        .gameObject();
    // Between the cards, smaller on narrower screens.
    pin(o, {0, 0.5f}, {0, l.y});
    ui::fitToScreen(o, {1350, 720});
    ui::placeWhenTall(o, {0, 0}, {0, 640 + l.y + 20});  // over the bike, which keeps to the centre
  }

  // The bottom bar, as wide as any screen: back at the left edge, the button that starts the run at
  // the right, the chosen track between them.
  GameObject& bar = pin(object(scene, "bikebar", {}, &panel), {0, -0.5f}, {0, 60});
  box(bar, {8000, 120}, Color::rgb(0x14213D), 0, true);
  pin(actionButton(bar, "bikeback", "BACK", {180, 70}, {}, kRed, kRedLip, menu, &garagemenu::pyoramenupois, 32),
      {-0.5f, 0}, {110, 0});
  GameObject& trackinfo = label(bar, "trackinfo", "", {200, 40}, 26, {-60, 0, 0}, kGold).gameObject();
  // The switch for the ghost of the best run, which rides beside the rider unless this is off. Held
  // upright it takes the track's place between the buttons, and the track stands under the bike list.
  ui::placeWhenTall(trackinfo, {-0.5f, 0}, {180, 102});
  GameObject& ghosts = pin(faceButton(bar, garagenames::ghostswitch, {190, 56}, {}, kBlue, kBlueLip), {-0.5f, 0}, {330, 0});
  auto& ghostSwitch = ghosts.addComponent<GhostSwitch>();
  ghostSwitch.caption = &label(ghosts, "Text", "GHOSTS ON", {176, 40}, 22, {0, 2, 0});
  ui::bind(ghosts.getComponent<ui::Button>()->onClick, ghosts, &GhostSwitch::vaihdaghost);
  ui::placeWhenTall(ghosts, {-0.5f, 0}, {300, 0});
  GameObject& go = pin(actionButton(bar, garagenames::toplay, "RIDE!", {300, 78}, {}, kGreen, kGreenLip, menu,
                                    &garagemenu::toplay, 46),
                       {0.5f, 0}, {-170, 2});
  go.addComponent<Animation>().addClip(AnimationClip::scalePulse("Breathe", 1.4f, 1.06f).looping());
  go.getComponent<Animation>()->playOnStart = true;
}

// ---- shop, name, leaderboards ----------------------------------------------------------------------

void buildShop(GameObject& canvas, GameObject& menu) {
  GameObject& panel = panelRoot(canvas, garagenames::shopmenu, true);
  // A player's shop holds the advert alone; a developer's has its tools below it.
  const bool developer = developerTools(canvas.scene().engine());
  const float height = developer ? 470 : 310;
  GameObject& c = card(panel, "shopcard", {720, height}, {0, 0, 0}, "SHOP");
  actionButton(c, "closeshop", "X", {64, 64}, {318, height / 2 - 43, 0}, kRed, kRedLip, menu,
               &garagemenu::shopmenupois, 34);

  // The rewarded advert lives on the shop card.
  c.addComponent<mainosnayta>();
  GameObject& watch = faceButton(c, "advertbutton", {560, 120}, {0, developer ? 60.f : -30.f, 0}, kGreen, kGreenLip);
  picture(watch, "icon", "icon_tv", {90, 90}, {-210, 4, 0});
  label(watch, "Text", "WATCH A VIDEO", {400, 46}, 36, {40, 18, 0});
  label(watch, "reward", "+20 000 coins", {400, 36}, 28, {40, -26, 0}, kCoinText);
  ui::bind(watch.getComponent<ui::Button>()->onClick, c, &mainosnayta::naytareww);

  // The money button is a developer's tool, never offered to players.
  if (!developer) return;
  GameObject& money = faceButton(c, garagenames::rahanappi, {560, 110}, {0, -110, 0}, kGold, kGoldLip);
  picture(money, "icon", "coin", {80, 80}, {-210, 4, 0});
  label(money, "Text", "TEST BAG OF COINS", {400, 42}, 32, {40, 16, 0});
  label(money, "reward", "5 000 000 coins", {400, 34}, 26, {40, -24, 0}, Color::rgb(0xFFF6DF));
  ui::bind(money.getComponent<ui::Button>()->onClick, menu, &garagemenu::rahanappi);
  // So is wiping the whole profile, and it asks first.
  GameObject& wipe = faceButton(c, "deleteall", {150, 56}, {-270, 192, 0}, kRed, kRedLip);
  label(wipe, "Text", "RESET", {140, 40}, 26, {0, 2, 0});
  confirmBefore(*wipe.getComponent<ui::Button>(), canvas, "deleteallconfirm",
                "Delete all progress?\nCoins, bikes, records and name go.", "Delete all", menu,
                &garagemenu::deleteall);
}

// The balance and the bike to the player's cloud record and back, under the name card.
void buildCloudButtons(GameObject& card) {
  GameObject& cloud = object(card.scene(), "cloud", {0, -6, 0}, &card);
  cloud.addComponent<tulosoma>();
  GameObject& save = faceButton(cloud, garagenames::cloudsave, {300, 64}, {-160, 0, 0}, kBlue, kBlueLip);
  label(save, "Text", "SAVE TO CLOUD", {290, 40}, 26, {0, 2, 0});
  ui::bind(save.getComponent<ui::Button>()->onClick, cloud, &tulosoma::tallennarahat);
  ui::bind(save.getComponent<ui::Button>()->onClick, cloud, &tulosoma::tallennaomattiedot);
  GameObject& load = faceButton(cloud, garagenames::cloudload, {300, 64}, {160, 0, 0}, kBlue, kBlueLip);
  label(load, "Text", "LOAD FROM CLOUD", {290, 40}, 26, {0, 2, 0});
  ui::bind(load.getComponent<ui::Button>()->onClick, cloud, &tulosoma::lataarahat);
}

// The code that carries the player's accounts to another device, and the place to type one in.
void buildRecoveryCode(GameObject& card) {
  GameObject& row = object(card.scene(), "recovery", {0, -186, 0}, &card);
  auto& recovery = row.addComponent<recoverycode>();
  label(row, "recoveryhint", "Recovery code (keeps your records on a new device):", {640, 30}, 20, {0, 56, 0},
        Color::rgb(0xC8D2DE), false);
  recovery.codetext = &label(row, garagenames::recoverycodetext, "", {640, 36}, 26, {0, 24, 0}, kGold, false);
  GameObject& field = ui::makeInputField(row, garagenames::recoveryfield, "Type a code", {470, 60}, {-85, -30, 0});
  recovery.codefield = field.getComponent<ui::InputField>();
  GameObject& use = faceButton(row, garagenames::recoveryuse, {160, 60}, {245, -30, 0}, kGreen, kGreenLip);
  label(use, "Text", "USE", {150, 40}, 28, {0, 2, 0});
  ui::bind(use.getComponent<ui::Button>()->onClick, row, &recoverycode::usecode);
  recovery.message = &label(row, "recoverymessage", "", {640, 30}, 20, {0, -80, 0}, Color::rgb(0xFFBD70), false);
}

void buildNameMenu(GameObject& canvas, GameObject& menu) {
  GameObject& panel = panelRoot(canvas, garagenames::namemenu, true);
  GameObject& c = card(panel, "namecard", {700, 660}, {0, 0, 0}, "YOUR RIDER NAME");
  ui::makeInputField(c, garagenames::InputField, "Type a name", {480, 76}, {0, 194, 0});
  label(c, garagenames::enternameohje, "3 to 15 letters", {600, 36}, 24, {0, 134, 0}, Color::rgb(0xFFBD70),
        false);
  actionButton(c, "nameok", "OK", {200, 70}, {0, 78, 0}, kGreen, kGreenLip, menu, &garagemenu::namemenupois,
               38);
  buildCloudButtons(c);
  buildRecoveryCode(c);
}

// A button on the board card that runs one of the board client's operations.
GameObject& boardButton(GameObject& parent, const char* name, const char* caption, Vec2 size, Vec3 at,
                        tulosoma& client, void (tulosoma::*operation)()) {
  GameObject& o = faceButton(parent, name, size, at, kBlue, kBlueLip, 14);
  label(o, "Text", caption, size, 24, {0, 2, 0});
  ui::bind(o.getComponent<ui::Button>()->onClick, client.gameObject(), operation);
  return o;
}

void buildLeaderboards(GameObject& canvas, GameObject& menu) {
  GameObject& panel = panelRoot(canvas, garagenames::leaderboardmenu, true);
  GameObject& c = card(panel, "rankcard", {860, 600}, {0, -10, 0}, "LEADERBOARDS");
  actionButton(c, "closeranking", "X", {64, 64}, {388, 258, 0}, kRed, kRedLip, menu, &garagemenu::rankingpois,
               34);
  std::vector<std::string> boards{"Overall record"};
  for (int b = 0; b < kBikeCount; ++b) boards.push_back(std::string(bikeDef(b).name));
  GameObject& list =
      ui::makeDropdown(c, garagenames::Dropdownranking, std::move(boards), {330, 64}, {-235, 170, 0});
  list.getComponent<ui::Dropdown>()->itemHeight = 30;  // all fifteen boards fit below the box at 16:9
  GameObject& view = ui::makeScrollView(c, "Scroll Viewranking", {760, 340}, 340, {0, -50, 0});
  box(view, {760, 340}, Color::rgb(0x000000, 0.25f), 16, true);
  GameObject* content = view.getComponent<ui::ScrollView>()->contentObject();
  // The back-end client sits on the chooser and writes the board into the scroll view's text.
  auto& client = list.addComponent<tulosoma>();
  // The rows read down from the view's top left; the client grows the content to fit them.
  client.leadertext = &label(*content, "Text", "Pick a board to see the best riders.", {700, 316}, 28, {0, 0, 0},
                            Color::rgb(0xC8D2DE), false);
  client.leadertext->align = HAlign::Left;
  client.leadertext->valign = VAlign::Top;
  client.leadertext->markedColor = kGold;  // the player's own row, in the colour of their place line below
  client.scrollview = view.getComponent<ui::ScrollView>();
  client.placetext = &label(c, garagenames::rankplace, "", {560, 56}, 24, {-90, -254, 0}, kGold, false);

  // The boards that start afresh, beside the chooser of the lasting ones.
  boardButton(c, garagenames::rankdaily, "DAILY", {140, 64}, {15, 170, 0}, client, &tulosoma::gotoleadernowsaveta2b);
  boardButton(c, garagenames::rankweekly, "WEEKLY", {140, 64}, {165, 170, 0}, client,
              &tulosoma::gotoleadernowsaveta2bcc);
  boardButton(c, garagenames::rankmonthly, "MONTHLY", {140, 64}, {315, 170, 0}, client,
              &tulosoma::gotoleadernowsaveta2bc);
  // Yesterday's (last week's, last month's) board and back; the button is there only while such a board
  // is shown, in a place that always is.
  GameObject& place = object(c.scene(), garagenames::rankprevious, {320, -254, 0}, &c);
  GameObject& previous =
      boardButton(place, "previousbutton", "", {190, 56}, {0, 0, 0}, client, &tulosoma::showpreviousboard);
  client.previoustext = previous.findChild(Name("Text"))->getComponent<ui::Text>();
  previous.setActive(false);
  // Back to the first rows of a long board, at the view's top corner where the rows end short.
  boardButton(view, garagenames::ranktop, "TOP", {84, 48}, {326, 134, 0}, client, &tulosoma::scrolltooup);
  // Under TOP: the board's top rider as a ghost, when the back-end kept the run of that record.
  GameObject& ghost = faceButton(view, garagenames::rankghost, {150, 48}, {293, 78, 0}, kBlue, kBlueLip);
  label(ghost, "Text", "GHOST #1", {140, 36}, 22, {0, 2, 0});
  ui::bind(ghost.getComponent<ui::Button>()->onClick, list, &tulosoma::lataaghost);
  client.ghosttext = &label(c, garagenames::rankghosttext, "", {760, 32}, 20, {0, 212, 0}, Color::rgb(0xC8D2DE), false);
}

// ---- daily bonus -----------------------------------------------------------------------------------

void buildDailyBonus(Scene& scene, GameObject& canvas, Clock& clock) {
  GameObject& panel = panelRoot(canvas, garagenames::dailybonusmenu, true);
  GameObject& c = card(panel, "bonuscard", {1180, 440}, {0, 0, 0}, "DAILY BONUS");
  label(c, "hint", "Come back every day for more coins!", {700, 34}, 26, {0, 142, 0}, Color::rgb(0xC8D2DE), false);
  for (int n = 1; n <= 8; ++n) {
    const bool big = n == 8;
    GameObject& b = faceButton(c, garagenames::daybuttons[n - 1], {122, 190},
                               {-497.f + 142.f * static_cast<float>(n - 1), -40, 0}, big ? kGold : kSlot,
                               big ? kGoldLip : kSlotLip, 18);
    auto* button = b.getComponent<ui::Button>();
    button->interactable = false;
    label(b, "Text", "Day " + std::to_string(n), {118, 36}, 28, {0, 64, 0}, kInk).outline = false;
    picture(b, "coin", big ? "coin10" : "coin", {76, 76}, {0, 6, 0});
    auto& day = b.addComponent<dailybonusbutton>();
    ui::bind(button->onClick, b, &dailybonusbutton::clickmee);
    if (big) {
      day.newcoins = 30000;
      day.newcoins2 = 10;
    }
    label(b, "amount", big ? "30 000" : "10 000", {118, 32}, 24, {0, -56, 0}, kInk).outline = false;
  }

  // The second clock face, in the card's corner: the day changes at midnight.
  GameObject& face = object(scene, "bonusclock", {520, 160, 0}, &c);
  picture(face, "face", "clock_face", {96, 96}, {});
  GameObject& dial = object(scene, "dial", {}, &face);
  dial.setLocalScale({-1, 1, 1});
  auto hand = [&](const char* name, const char* pic, Vec2 size) {
    GameObject& pivot = object(scene, name, {}, &dial);
    picture(pivot, "hand", pic, size, {0, size.y * 0.38f, 0}).preserveAspect = false;
    return &pivot;
  };
  clock.pointerHours2 = hand("hours", "clock_hand_hour", {10, 30});
  clock.pointerMinutes2 = hand("minutes", "clock_hand_minute", {8, 42});
  clock.pointerSeconds2 = hand("seconds", "clock_hand_second", {5, 44});
}

// ---- first-start overlay ---------------------------------------------------------------------------

void buildTutorial(Scene& scene, GameObject& canvas) {
  GameObject& holder = object(scene, "tutorial", {}, &canvas);
  GameObject& overlay = object(scene, "tutorialoverlay", {}, &holder);
  box(overlay, kVeil, Color::rgb(0x0E1130, 0.92f), 0, true);
  overlay.addComponent<IgnoreUiRaycastWhenInactive>();
  GameObject& welcome = label(overlay, "welcome", "WELCOME, RIDER!", {900, 90}, 72, {0, 80, 0}, kGold).gameObject();
  ui::fitToScreen(welcome, {960, 200});
  GameObject& tip = label(overlay, "tip",
                          "Throttle: the right pedal, or Right / Up. It lifts the front;\n"
                          "ease off it to hold the wheelie on the rear wheel.\n"
                          "Brake: the left pedal, or Left / Down.\n"
                          "Let's hit the first track!",
                          {900, 180}, 30, {0, -60, 0}, {1, 1, 1, 1}, false)
                        .gameObject();
  ui::fitToScreen(tip, {960, 220});
  overlay.setActive(false);
  holder.addComponent<tutorial>();
}

// ---- the scene -------------------------------------------------------------------------------------

// Every button of the garage clicks when pressed.
void addClicks(GameObject& o, AudioSourceComponent& source, const audio::AudioClip& clip) {
  if (auto* button = o.getComponent<ui::Button>()) {
    Ref<AudioSourceComponent> src = &source;
    button->onPress.listen([src, &clip](const Arg&) {
      if (src) src->playOneShot(clip, 0.7f);
    });
  }
  for (const auto& child : o.children()) addClicks(*child, source, clip);
}

}  // namespace

void buildGarageScene(Scene& scene) {
  // Camera, date check, coin sounds and the bonus payout's helpers.
  GameObject& cam = object(scene, garagenames::MainCamera, {0, 0, -10});
  auto& camera = cam.addComponent<Camera>();
  camera.isMain = true;
  camera.orthographicSize = 3.6f;
  // Narrower landscape screens keep the 16:9 width, so the bike menu's cards leave the bike clear;
  // held upright the workshop keeps a square's width, and the bike stands in the upper half, over the
  // bike menu's cards.
  camera.minAspect = 16.f / 9.f;
  camera.tallMinAspect = 1.f;
  camera.tallShift = {0, -3.0f};
  camera.backgroundColor = Color::rgb(0x3C78B4);
  cam.addComponent<AudioListener>();
  cam.addComponent<AudioSourceComponent>();
  cam.addComponent<ScreenSize>();
  cam.addComponent<mainosalku>();
  auto& bonus = cam.addComponent<dailybonus>();
  bonus.coinsound1 = clipOf(scene, sounds::kCoin1);
  bonus.coinsound2 = clipOf(scene, sounds::kCoin2);
  bonus.coinsound3 = clipOf(scene, sounds::kCoin3);

  // Music: the scene's own tune first, then the four others in turn.
  GameObject& music = object(scene, garagenames::musat, {});
  auto& src = music.addComponent<AudioSourceComponent>();
  src.setClip(clipOf(scene, sounds::kMusic1));
  // The tune a first start plays is made beside the scene's set-up; the others after the first frame.
  if (auto* clips = scene.engine().services().get<audio::ClipLibrary>()) clips->prepareSoon(sounds::kMusic1);
  src.setLoop(true);
  src.setVolume(0.6f);
  auto& player = music.addComponent<musat>();
  player.musa1 = clipOf(scene, sounds::kMusic2);
  player.musa2 = clipOf(scene, sounds::kMusic3);
  player.musa3 = clipOf(scene, sounds::kMusic4);
  player.musa4 = clipOf(scene, sounds::kMusic5);

  // The drill and cash sounds of the parts buttons.
  GameObject& sounds = object(scene, garagenames::sound1, {});
  sounds.addComponent<AudioSourceComponent>().setVolume(0.9f);
  auto& events = sounds.addComponent<sound1>();
  events.drill = clipOf(scene, sounds::kDrill);
  events.cash = clipOf(scene, sounds::kCashRegister);

  GameObject& clockObject = object(scene, "clock", {});
  auto& clock = clockObject.addComponent<Clock>();
  buildWorkshop(scene, clock);

  GameObject& canvas = ui::makeCanvas(scene, garagenames::Canvas);
  // The menu operations sit on the canvas; every garage button binds to them there.
  auto& menu = canvas.addComponent<garagemenu>();
  GameObject& menuObject = canvas;
  buildHub(scene, canvas, menuObject);
  auto trackInfo = std::make_shared<Ref<ui::Text>>();
  buildLevelMenu(scene, canvas, menuObject, trackInfo);
  buildLevelPage(scene, canvas, menuObject, menu, trackInfo);
  buildBikeMenu(scene, canvas, menuObject);
  *trackInfo = scene.find(Name("trackinfo"))->getComponent<ui::Text>();
  buildShop(canvas, menuObject);
  buildNameMenu(canvas, menuObject);
  buildLeaderboards(canvas, menuObject);
  buildDailyBonus(scene, canvas, clock);
  buildTutorial(scene, canvas);

  if (const audio::AudioClip* click = clipOf(scene, sounds::kButtonClick)) {
    GameObject& clicks = object(scene, "uisound", {});
    addClicks(canvas, clicks.addComponent<AudioSourceComponent>(), *click);
  }

  // The preview starts after its 25 stage buttons, so they are ready when it refreshes them.
  GameObject* bikemenu = scene.find(garagenames::bikemenu);
  auto& preview = bikemenu->addComponent<bikelogic>();
  for (const BikeDef& def : bikeDefs()) preview.bikenames.emplace_back(def.name);

  // A frame-time read-out for tuning, off for players.
  GameObject& fps = object(scene, "FPS", {});
  fps.addComponent<FPSDisplay>();
  fps.setActive(false);
}

void registerGarageScene(Engine& engine) {
  engine.registerScene(kGarageSceneIndex, "garage", [](Scene& scene) { buildGarageScene(scene); });
}

}  // namespace mopo
