// The online race scene. Sections: bike parts | templates | HUD | pause panel | the scene.
#include "scenes/online/OnlineRaceScene.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/fx/Animation.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/net/rooms/TransformView.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/KeyShortcut.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/garage/Panels.h"
#include "game/garage/pausemenu.h"
#include "game/online/KingRaceNames.h"
#include "game/online/PlayerOverviewPanel.h"
#include "game/online/RoomGameManager.h"
#include "game/online/verkkotiedot.h"
#include "game/ride/coinlappu.h"
#include "game/tracks/CameraMove.h"
#include "game/tracks/seuraamopoa.h"
#include "game/tracks/trackmanager.h"
#include "scenes/SceneKit.h"
#include "scenes/online/TagClearOfBoard.h"
#include "scenes/ride/RideScene.h"
#include "scenes/ride/RunObjects.h"

namespace mopo {
namespace {

using kit::child;
using kit::object;
using kit::sprite;

// Streamed poses per second of a bike and of a flag: the service allows up to 60 per object.
constexpr float kBikeSendRate = 20.f;
constexpr float kFlagSendRate = 5.f;
constexpr int kOrderFlag = 8;      // in front of the track, behind the bikes (20..40)
constexpr int kOrderNameTag = 45;  // over every bike
const Color kPill = Color::rgb(0x14213D, 0.72f);

TextMesh& worldLabel(GameObject& parent, const char* name, Vec2 at, float size, Color color) {
  GameObject& o = child(parent, name, at);
  auto& text = o.addComponent<TextMesh>();
  text.size = size;
  text.color = color;
  text.bold = true;
  text.outline = true;
  text.order = kOrderNameTag;
  return text;
}

// ---- templates --------------------------------------------------------------------------------------

// The record flag: where the rider's longest attempt ended, the rider's name on it (child 0).
GameObject& buildRecordFlag(Scene& scene, GameObject* parent) {
  GameObject& flag = scene.createObject(kingnames::flagTemplate, parent);
  flag.setTag(kingnames::flagTag);
  worldLabel(flag, "name", {0.9f, 3.2f}, 0.45f, Color::rgb(0xFFFFFF));
  // Planted on the ground under the bike's body, which rides about 1.5 m up.
  sprite(child(flag, "pole", {0, 0.5f}), "track_flag_pole", {0.32f, 4.f}, kOrderFlag);
  sprite(child(flag, "cloth", {0.95f, 2.05f}), "track_flag_1", {1.8f, 1.26f}, kOrderFlag + 1);
  auto& view = flag.addComponent<net::rooms::NetworkedView>();
  view.sendRate = kFlagSendRate;
  flag.addComponent<net::rooms::TransformView>();
  return flag;
}

// The name tag: follows its rider's bike on every device, the rider's name on child 0.
GameObject& buildNameTag(Scene& scene, GameObject* parent) {
  GameObject& tag = scene.createObject(kingnames::nameTagTemplate, parent);
  tag.setTag(kingnames::nameTagTag);
  worldLabel(tag, "name", {0, 0}, 0.42f, Color::rgb(0xFFE27A));
  tag.addComponent<seuraamopoa>().isname = 1;
  tag.addComponent<TagClearOfBoard>();
  tag.addComponent<net::rooms::NetworkedView>();
  return tag;
}

// The crown that pops up with a new king, then goes.
GameObject& buildKingAnimation(Scene& scene, GameObject* parent) {
  GameObject& crown = scene.createObject(kingnames::kingAnimation, parent);
  auto& image = crown.addComponent<ui::Image>("crown");
  image.size = {150, 118};
  image.raycastTarget = false;
  auto& pop = crown.addComponent<Animation>();
  pop.addClip(AnimationClip::scalePulse("Pop", 0.6f, 1.5f, Ease::OutBack));
  pop.playOnStart = true;
  auto& life = crown.addComponent<coinlappu>();
  life.isnewrecord = 22;  // stands still
  life.iskypara = 1;      // only expires
  life.maxtime = 150;
  return crown;
}

// The race's text notices: new king, crown lost, victory, another rider's win; several lines each.
GameObject& buildKingNotice(Scene& scene, GameObject* parent) {
  GameObject& notice = scene.createObject(kingnames::newKingNotice, parent);
  auto& text = notice.addComponent<ui::Text>("NEW KING!", 46.f);
  text.size = {760, 200};
  text.bold = true;
  text.outline = true;
  text.color = Color::rgb(0xFFC531);
  text.raycastTarget = false;
  ui::fitToScreen(notice, {800, 220});
  auto& life = notice.addComponent<coinlappu>();
  life.isnewrecord = 22;
  life.maxtime = 150;
  return notice;
}

// spawntulos' floating label, under the canvas of the device that shows it.
GameObject& buildCoinLabel(Scene& scene, GameObject* parent) {
  GameObject* canvas = parent ? parent : scene.find(Name(kingnames::Canvas));
  GameObject& label = scene.createObject(kingnames::coinNotice, canvas);
  auto& text = label.addComponent<ui::Text>("Go go go!", 56.f);
  text.size = {300, 90};
  text.bold = true;
  text.outline = true;
  text.color = Color::rgb(0xFFE27A);
  text.raycastTarget = false;
  label.addComponent<coinlappu>().maxtime = 60;
  return label;
}

// ---- HUD ----------------------------------------------------------------------------------------------

ui::Button& roundButton(Scene& scene, GameObject& canvas, const char* name, const char* icon, Vec3 at) {
  GameObject& b = object(scene, name, at, &canvas);
  auto& button = b.addComponent<ui::Button>();
  button.size = {92, 92};
  auto& back = b.addComponent<ui::Image>();
  back.size = {92, 92};
  back.color = kPill;
  back.cornerRadius = 46;
  auto& image = object(scene, "Image", {}, &b).addComponent<ui::Image>(icon);
  image.size = {60, 60};
  image.raycastTarget = false;
  ui::anchorTo(b, {0.5f, 0.5f});
  return button;
}

// The score board, top left under the coins.
void buildScoreBoard(Scene& scene, GameObject& canvas) {
  GameObject& board = object(scene, kingnames::scoreboard, {170, -250, 0}, &canvas);
  ui::anchorTo(board, {-0.5f, 0.5f});
  // Held upright the progress bar takes the row under the coins: the board goes under it.
  ui::placeWhenTall(board, {-0.5f, 0.5f}, {170, -360});
  auto& back = board.addComponent<ui::Image>();
  back.size = {300, 250};
  back.color = kPill;
  back.cornerRadius = 22;
  back.raycastTarget = false;
  GameObject& list = object(scene, kingnames::playerlistss, {0, 0, 0}, &board);
  auto& text = list.addComponent<ui::Text>("Scores:\n", 22.f);
  text.size = {270, 226};
  text.align = HAlign::Left;
  text.valign = VAlign::Top;
  text.outline = true;
  text.raycastTarget = false;
  board.addComponent<PlayerOverviewPanel>().playerlistss = &text;
}

// The chat line, bottom centre between the pedals: typed, then sent to the own bike's bubble.
ui::InputField& buildChat(Scene& scene, GameObject& canvas, RoomGameManager& room) {
  GameObject& bar = object(scene, "chat", {0, 60, 0}, &canvas);
  ui::anchorTo(bar, {0, -0.5f});
  GameObject& field = ui::makeInputField(bar, kingnames::InputField, "Say something...", {430, 70}, {-80, 0, 0});
  auto& input = *field.getComponent<ui::InputField>();
  GameObject& send = ui::makeButton(bar, "sendbutton", "Send", {140, 70}, {220, 0, 0});
  if (GameObject* cam = scene.find(Name(kingnames::MainCamera)))
    ui::bind(send.getComponent<ui::Button>()->onClick, *cam, &CameraMove::lahettaaviestii);
  room.mymessage = &input;
  // Above the line: the line on the rider's flag and name tag instead, and a cheer for everyone.
  GameObject& tag = ui::makeButton(bar, "flagbutton", "On my flag", {180, 52}, {-200, 66, 0});
  ui::bind(tag.getComponent<ui::Button>()->onClick, room.gameObject(), &RoomGameManager::laitaviesti);
  GameObject& cheer = ui::makeButton(bar, "cheerbutton", "Cheer!", {130, 52}, {-40, 66, 0});
  ui::bind(cheer.getComponent<ui::Button>()->onClick, room.gameObject(), &RoomGameManager::spawntulos);
  // Held upright the pedals leave no room beside it: it rises above them.
  ui::placeWhenTall(bar, {0, -0.5f}, {0, 330});
  return input;
}

// Shown in the middle of the screen while a dropped connection tries to come back; it takes no touches,
// so the pause button still works under it.
void buildReconnectingNotice(Scene& scene, GameObject& canvas, RoomGameManager& room) {
  GameObject& notice = object(scene, kingnames::reconnectingNotice, kPanelHidden, &canvas);
  auto& back = notice.addComponent<ui::Image>();
  back.size = {520, 120};
  back.color = kPill;
  back.cornerRadius = 30;
  back.raycastTarget = false;
  GameObject& label = object(scene, "label", {0, 0, 0}, &notice);
  auto& text = label.addComponent<ui::Text>(kingnames::reconnectingText, 48.f);
  text.size = {500, 100};
  text.bold = true;
  text.outline = true;
  text.raycastTarget = false;
  ui::fitToScreen(notice, {540, 140});
  room.reconnecting = &notice;
}

// ---- pause panel --------------------------------------------------------------------------------------

GameObject& buildOnlinePausePanel(GameObject& canvas) {
  GameObject& panel = ui::makePanel(canvas, kingnames::pausepanel, {520, 440}, kPanelHidden);
  panel.addComponent<pausemenu>();
  ui::makeLabel(panel, "title", "PAUSED", {460, 70}, 48.f, {0, 160, 0}).getComponent<ui::Text>()->bold = true;
  ui::makeLabel(panel, "note", "The race goes on", {460, 40}, 24.f, {0, 112, 0});
  struct Entry {
    const char* name;
    const char* label;
    void (pausemenu::*op)();
  };
  static const Entry entries[] = {
      {"continuebutton", "Continue", &pausemenu::continuegameonline},
      {"restartbutton", "Back to start", &pausemenu::restarttrackonline},
      {"lobbybutton", "Leave race", &pausemenu::gotogarageonline},
  };
  float y = 40;
  for (const Entry& e : entries) {
    GameObject& b = ui::makeButton(panel, e.name, e.label, {340, 84}, {0, y, 0});
    ui::bind(b.getComponent<ui::Button>()->onClick, panel, e.op);
    if (e.op == &pausemenu::continuegameonline) b.addComponent<ui::KeyShortcut>(Action::Pause);
    y -= 100;
  }
  return panel;
}

}  // namespace

void addOnlineBikeParts(GameObject& bike) {
  auto& view = bike.addComponent<net::rooms::NetworkedView>();
  view.sendRate = kBikeSendRate;
  bike.addComponent<net::rooms::TransformView>();
  auto& stream = bike.addComponent<verkkotiedot>();
  stream.kultainenpotta = "rider_helmet_gold";
  stream.normipotta = "rider_helmet";
  // The ordinary helmet keeps the rider's colour; the golden one is drawn as it is.
  if (GameObject* driver = bike.findChild(Name(kingnames::Driver)))
    if (GameObject* head = driver->findChild(Name(kingnames::Head)))
      if (auto* helmet = head->getComponentInChildren<SpriteRenderer>(true)) stream.normipottaTint = helmet->color;
}

void buildOnlineRaceScene(Scene& scene) {
  // The set-up first: it reads the room's track from the room's name.
  addRunSetUp(scene);
  if (auto* setUp = scene.find(Name("trackmanager")) ? scene.find(Name("trackmanager"))->getComponent<trackmanager>() : nullptr) {
    auto* rooms = scene.engine().services().get<net::rooms::RoomNetwork>();
    const net::rooms::RoomState* room = rooms ? rooms->client().room() : nullptr;
    if (room) setUp->roomName = room->name;
  }
  buildRideCamera(scene);
  buildRideServices(scene);
  buildRideHud(scene);
  addScenerySets(scene);

  GameObject* canvas = scene.find(Name(kingnames::Canvas));
  auto& room = scene.createObject(kingnames::RoomGameManager).addComponent<RoomGameManager>();
  if (!canvas) return;
  buildScoreBoard(scene, *canvas);
  scene.createObject(kNameTagLayoutObject).addComponent<NameTagLayout>();
  buildChat(scene, *canvas, room);
  buildReconnectingNotice(scene, *canvas, room);
  // The pause panel's restart hides a result panel; the online race shows none, so it stays empty.
  object(scene, "voittopanel", kPanelHidden, canvas);
  ui::Button& zoom = roundButton(scene, *canvas, "zoombutton", "icon_zoom", {-185, -60, 0});
  ui::Button& pause = roundButton(scene, *canvas, "pausebutton", "icon_pause", {-70, -60, 0});
  GameObject& pausePanel = buildOnlinePausePanel(*canvas);
  if (GameObject* cam = scene.find(Name(kingnames::MainCamera))) ui::bind(zoom.onClick, *cam, &CameraMove::changeratioo);
  ui::bind(pause.onClick, pausePanel, &pausemenu::showmenuonline);
  pause.gameObject().addComponent<ui::KeyShortcut>(Action::Pause).givesWayTo = pausePanel.findChild(Name("continuebutton"));
}

void registerOnlineRaceScene(Engine& engine) {
  engine.registerTemplate(kingnames::flagTemplate, buildRecordFlag);
  engine.registerTemplate(kingnames::nameTagTemplate, buildNameTag);
  engine.registerTemplate(kingnames::kingAnimation, buildKingAnimation);
  engine.registerTemplate(kingnames::newKingNotice, buildKingNotice);
  engine.registerTemplate(kingnames::coinNotice, buildCoinLabel);
  engine.registerScene(kingnames::kOnlineScene, kingnames::sceneName, buildOnlineRaceScene);
}

}  // namespace mopo
