/*
 * Builds the online lobby: a drawn hillside, a canvas with one object that carries LobbyMainPanel,
 * and six panels beneath it. Each panel builder hands LobbyMainPanel pointers to the parts it
 * drives and binds the buttons back to the lobby object, so a press goes from button to that
 * component, which holds the behaviour; the code here only lays things out. Room and player rows
 * are not built with the scene but registered as templates, and LobbyMainPanel is given their
 * names. The component must be on the lobby object before the panel builders run, and the click
 * sounds come last, once the buttons exist.
 */
#include "scenes/lobby/LobbyScene.h"

// Sections: the world behind / row templates / the six panels / the scene.
#include <memory>
#include <string>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/fx/Animation.h"
#include "engine/render/Camera.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "game/Numbering.h"
#include "game/garage/garagemenu.h"
#include "game/online/LobbyMainPanel.h"
#include "game/online/LobbyNames.h"
#include "game/online/PlayerListEntry.h"
#include "game/online/RoomListEntry.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "scenes/MenuKit.h"
#include "scenes/SceneKit.h"
#include "scenes/lobby/RowStack.h"

namespace mopo {
namespace {

namespace n = lobbynames;
using namespace menukit;

// Rows: the room list's and the room's, the width of the cards they sit in.
constexpr Vec2 kRoomRow{600, 112};
// The distance from one row to the next is the row height plus a gap: 112 + 10 here, 74 + 8 for
// players. Change a row's height and its step together, or rows overlap.
constexpr float kRoomRowStep = 122;
constexpr Vec2 kPlayerRow{600, 74};
constexpr float kPlayerRowStep = 82;
constexpr Vec2 kCardSize{660, 600};

// ---- the world behind ------------------------------------------------------------------------------

void buildWorld(Scene& scene) {
  GameObject& cam = kit::object(scene, "Main Camera", {0, 0, -10});
  auto& camera = cam.addComponent<Camera>();
  camera.isMain = true;
  camera.orthographicSize = 3.6f;
  camera.backgroundColor = Color::rgb(0x279AFD);
  // Hills and pines wide enough for any aspect from 21:9 to 9:21.
  GameObject& world = kit::object(scene, "hillside", {});
  // The last argument is the drawing layer, rising from back to front: sky -100, clouds -95,
  // mountains -90, hills -80, pines -70. The clouds are built last yet stay between sky and
  // mountains because of it.
  kit::sprite(kit::object(scene, "sky", {0, 1.2f, 0}, &world), "sky_day", {30.f, 16.f}, -100);
  kit::sprite(kit::object(scene, "mountains", {0, -0.4f, 0}, &world), "mountains_far", {24.f, 6.f}, -90);
  kit::sprite(kit::object(scene, "hills", {-4.f, -2.4f, 0}, &world), "hill_far_range", {16.f, 6.7f}, -80);
  kit::sprite(kit::object(scene, "hills2", {9.f, -2.6f, 0}, &world), "hill_far_range", {16.f, 6.7f}, -80);
  // Each entry is x, y and height. The width is 0.55 of the height, so the first pine is 2.6 high
  // and 1.43 wide, and a changed height keeps the tree's proportions.
  const float pines[][3] = {{-7.2f, -2.3f, 2.6f}, {-5.9f, -2.6f, 2.0f}, {5.6f, -2.4f, 2.4f}, {7.0f, -2.7f, 1.8f},
                            {-1.5f, -3.2f, 1.4f}, {2.2f, -3.1f, 1.6f}};
  for (const auto& p : pines)
    kit::sprite(kit::object(scene, "pine", {p[0], p[1], 0}, &world), "pine", {p[2] * 0.55f, p[2]}, -70);
  kit::sprite(kit::object(scene, "cloud", {-4.5f, 2.6f, 0}, &world), "cloud", {2.4f, 1.5f}, -95);
  kit::sprite(kit::object(scene, "cloud2", {4.8f, 2.9f, 0}, &world), "cloud", {1.8f, 1.1f}, -95);
}

// Every button clicks when pressed.
void addClicks(GameObject& o, const Ref<AudioSourceComponent>& source, const audio::AudioClip& clip) {
  // The listener keeps its own copy of the Ref and checks it at each press, but holds the clip by
  // reference, so the clip has to outlive the button. Listeners add up: walking the same tree
  // twice would play the sound twice per press.
  if (auto* button = o.getComponent<ui::Button>()) {
    button->onPress.listen([source, &clip](const Arg&) {
      if (source) source->playOneShot(clip, 0.7f);
    });
  }
  for (const auto& child : o.children()) addClicks(*child, source, clip);
}

// Gives the whole tree under root one shared audio source on a child object, then walks it with
// the overload above. Without the clip it returns before creating anything, and the buttons work
// silently. Buttons added after the call are not covered, which is why the row builders call it
// for themselves.
void addClicks(GameObject& root) {
  const audio::AudioClip* click = kit::clipOf(root.scene(), sounds::kButtonClick);
  if (!click) return;
  GameObject& holder = object(root, "uisound", {});
  addClicks(root, &holder.addComponent<AudioSourceComponent>(), *click);
}

// ---- row templates ---------------------------------------------------------------------------------

// A room: the track's picture on child 0, the name, the count and the join button.
GameObject& buildRoomRow(Scene& scene, GameObject* parent) {
  // The picture is created straight after the row, ahead of the labels and the button, because its
  // place as child 0 matters. Put new children after it.
  GameObject& row = scene.createObject(n::RoomListEntryTemplate, parent);
  // Child 0 holds the picture; the row keeps the template's (track 0) unless the name has a track.
  picture(row, "picture", n::rata1, {150, 94}, {-212, 0, 0});
  box(row, kRoomRow, kRow, 18);
  auto& entry = row.addComponent<RoomListEntry>();
  entry.RoomNameText = &label(row, n::RoomNameText, "", {260, 44}, 30, {-2, 18, 0});
  entry.RoomNameText->align = HAlign::Left;
  entry.RoomNameText->gameObject().setLocalPosition({-2 + 0, 18, 0});
  entry.RoomPlayersText = &label(row, n::RoomPlayersText, "", {260, 34}, 24, {-2, -22, 0}, kSoft, false);
  entry.RoomPlayersText->align = HAlign::Left;
  GameObject& join = captionButton(row, n::JoinRoomButton, "JOIN", {140, 72}, {212, 0, 0}, kGreen, kGreenLip, 32);
  // Bound to this row's own RoomListEntry, so each JOIN press reaches the entry of the room it
  // belongs to.
  ui::bind(join.getComponent<ui::Button>()->onClick, row, &RoomListEntry::OnJoinRoomButtonClicked);
  addClicks(row);
  return row;
}

// A player: the name, the ready mark and, on the local player's row, the ready button.
GameObject& buildPlayerRow(Scene& scene, GameObject* parent) {
  GameObject& row = scene.createObject(n::PlayerListEntryTemplate, parent);
  box(row, kPlayerRow, kRow, 16);
  auto& entry = row.addComponent<PlayerListEntry>();
  // An empty ring until the player is ready; the green mark covers it then.
  GameObject& waiting = object(row, "waiting", {-262, 0, 0});
  box(waiting, {44, 44}, Color::rgb(0x14183F), 22);
  label(waiting, "dots", "...", {44, 40}, 20, {0, 4, 0}, kSoft, false);
  GameObject& mark = object(row, n::PlayerReadyImage, {-262, 0, 0});
  box(mark, {44, 44}, kGreen, 22).lip = kGreenLip;
  label(mark, "tick", "OK", {44, 40}, 20, {0, 1, 0});
  // Hiding the mark also hides its box and tick, as they sit on or under it. It has the ring's
  // position and size, so showing it is enough and the ring needs no switching off.
  mark.setActive(false);
  entry.PlayerReadyImage = &mark;
  entry.PlayerNameText = &label(row, n::PlayerNameText, "", {300, 44}, 30, {-70, 0, 0});
  entry.PlayerNameText->align = HAlign::Left;
  GameObject& ready = faceButton(row, n::PlayerReadyButton, {190, 62}, {192, 0, 0}, kOrange, kOrangeLip, 16);
  entry.PlayerReadyButtonText = &label(ready, "Text", "Ready?\nPress me!", {180, 60}, 21, {0, 1, 0});
  // The entry gets the button's object as well as its caption, so it can change the text or switch
  // off the button as a whole. The template itself builds the button on every row.
  entry.PlayerReadyButton = &ready;
  ui::bind(ready.getComponent<ui::Button>()->onClick, row, &PlayerListEntry::OnReadyButtonClicked);
  addClicks(row);
  return row;
}

// ---- the six panels --------------------------------------------------------------------------------

// A panel root: active only while it is the one showing.
GameObject& panel(GameObject& lobby, const char* name) {
  // Panels start hidden, so building them in any order shows none; buildLobbyScene then switches
  // on the login panel alone.
  GameObject& p = object(lobby, name, {});
  p.setActive(false);
  return p;
}

using LobbyOp = void (LobbyMainPanel::*)();

// For presses that need LobbyMainPanel to act. The handler is bound through the lobby object, not
// a component pointer, and takes no argument; use panelButton when a press only changes the panel.
GameObject& lobbyButton(GameObject& parent, const char* name, std::string caption, Vec2 size, Vec3 at, Color face,
                        Color lip, GameObject& lobby, LobbyOp op, float fontSize = 0) {
  GameObject& b = captionButton(parent, name, std::move(caption), size, at, face, lip, fontSize);
  ui::bind(b.getComponent<ui::Button>()->onClick, lobby, op);
  return b;
}

// For presses that only change the panel. The target travels as a string argument to
// SetActivePanel, and callers pass the same name constant that panel() gave the panel object.
GameObject& panelButton(GameObject& parent, const char* name, std::string caption, Vec2 size, Vec3 at, Color face,
                        Color lip, GameObject& lobby, const char* target, float fontSize = 0) {
  GameObject& b = captionButton(parent, name, std::move(caption), size, at, face, lip, fontSize);
  ui::bind(b.getComponent<ui::Button>()->onClick, lobby, &LobbyMainPanel::SetActivePanel, Arg{std::string(target)});
  return b;
}

// The online track a new room gets, as the garage's chooser left it.
std::string chosenTrackPicture(Scene& scene, int* track) {
  // Without a profile store the choice falls back to track 0, so the lobby can still be built.
  auto* profile = scene.engine().services().get<ProfileStore>();
  *track = profile ? profile->getInt(keys::multitrackis) : 0;
  // Stored tracks count from 0 and pictures from 1: track 3 gives "rata4". A value outside 0 to 4,
  // say 7, gives the first picture, while *track keeps the 7 so the caller can leave the number
  // out of its caption.
  return *track >= 0 && *track <= 4 ? "rata" + std::to_string(*track + 1) : std::string(n::rata1);
}

void buildLogin(GameObject& lobby, LobbyMainPanel& rules) {
  GameObject& p = panel(lobby, n::LoginPanel);
  rules.LoginPanel = &p;
  GameObject& c = card(p, "logincard", {620, 380}, {0, -20, 0}, "ONLINE RACE");
  picture(c, "globe", "mode_online", {110, 110}, {0, 60, 0});
  rules.LoginStatus = &label(c, n::LoginStatus, "Connecting...", {560, 40}, 28, {0, -30, 0}, kSoft, false);
  lobbyButton(c, n::LoginButton, "CONNECT", {300, 80}, {0, -110, 0}, kGreen, kGreenLip, lobby,
              &LobbyMainPanel::OnLoginButtonClicked, 36);
}

// CREATE ROOM only opens the next panel, while the other two buttons go through LobbyMainPanel
// handlers.
void buildSelection(GameObject& lobby, LobbyMainPanel& rules) {
  GameObject& p = panel(lobby, n::SelectionPanel);
  rules.SelectionPanel = &p;
  GameObject& c = card(p, "selectioncard", {620, 520}, {0, -20, 0}, "ONLINE LOBBY");
  label(c, "hint", "Race friends to a wheelie total of 1000!", {560, 34}, 24, {0, 156, 0}, kSoft, false);
  panelButton(c, n::OpenCreateRoomButton, "CREATE ROOM", {440, 96}, {0, 68, 0}, kGreen, kGreenLip, lobby,
              n::CreateRoomPanel, 38);
  lobbyButton(c, n::JoinRandomRoomButton, "JOIN RANDOM", {440, 96}, {0, -50, 0}, kOrange, kOrangeLip, lobby,
              &LobbyMainPanel::OnJoinRandomRoomButtonClicked, 38);
  lobbyButton(c, n::RoomListButton, "ROOM LIST", {440, 96}, {0, -168, 0}, kBlue, kBlueLip, lobby,
              &LobbyMainPanel::OnRoomListButtonClicked, 38);
}

void buildCreateRoom(GameObject& lobby, LobbyMainPanel& rules) {
  GameObject& p = panel(lobby, n::CreateRoomPanel);
  rules.CreateRoomPanel = &p;
  GameObject& c = card(p, "createcard", kCardSize, {0, -20, 0}, "NEW ROOM");
  int track = 0;
  // Read once, while the scene is being built, so picture and caption stay as they are until the
  // lobby is built again.
  const std::string pic = chosenTrackPicture(p.scene(), &track);
  picture(c, "trackpicture", pic, {192, 120}, {-190, 168, 0});
  label(c, "trackname", track >= 0 && track <= 4 ? "Online track " + std::to_string(track + 1) : "Online track",
        {330, 40}, 30, {110, 186, 0}, kWhite);
  label(c, "trackhint", "Pick another in the garage", {330, 30}, 20, {110, 150, 0}, kSoft, false);

  label(c, "namecaption", "Room name", {560, 32}, 24, {0, 84, 0}, kSoft, false).align = HAlign::Left;
  GameObject& name = ui::makeInputField(c, n::RoomNameInputField, "Room name", {560, 72}, {0, 28, 0});
  rules.RoomNameInputField = name.getComponent<ui::InputField>();
  // The service takes names of up to 64 characters, and the track prefix takes four.
  rules.RoomNameInputField->setCharacterLimit(60);
  // The same field is handed over twice: above as the input component, here as the object that
  // carries it.
  rules.huoneennimi = &name;
  label(c, "maxcaption", "Players (2 to 16)", {560, 32}, 24, {0, -24, 0}, kSoft, false).align = HAlign::Left;
  GameObject& max = ui::makeInputField(c, n::MaxPlayersInputField, "2-16", {200, 72}, {-180, -80, 0});
  auto* maxField = max.getComponent<ui::InputField>();
  // Filled in without a change notification, so the default does not pass for typing. A player who
  // leaves the field alone gets 16, the top of the range in the caption.
  maxField->setTextWithoutNotify("16");
  maxField->setCharacterLimit(3);
  rules.MaxPlayersInputField = maxField;

  panelButton(c, n::CreateRoomBackButton, "BACK", {200, 80}, {-170, -220, 0}, kRed, kRedLip, lobby,
              n::SelectionPanel, 34);
  lobbyButton(c, n::CreateRoomButton, "CREATE", {300, 80}, {120, -220, 0}, kGreen, kGreenLip, lobby,
              &LobbyMainPanel::OnCreateRoomButtonClicked, 38);
}

// This panel has no buttons of its own. It stays until LobbyMainPanel shows another one, or the
// player leaves by the GARAGE button, which is outside the panels.
void buildJoinRandom(GameObject& lobby, LobbyMainPanel& rules) {
  GameObject& p = panel(lobby, n::JoinRandomRoomPanel);
  rules.JoinRandomRoomPanel = &p;
  GameObject& c = card(p, "randomcard", {620, 320}, {0, -20, 0}, "JOINING");
  GameObject& globe = picture(c, "globe", "mode_online", {110, 110}, {0, 10, 0}).gameObject();
  globe.addComponent<Animation>().addClip(AnimationClip::scalePulse("Breathe", 1.2f, 1.12f).looping());
  globe.getComponent<Animation>()->playOnStart = true;
  label(c, "hint", "Looking for an open room...", {560, 36}, 26, {0, -96, 0}, kSoft, false);
}

// Makes a scrolling list and returns its content object, the parent for the rows, renamed so that
// it carries the lobby's own name for it. RowStack gets the row distance and the view's height as
// its minimum. In the room list's 420, three rows at 122 take 366 and a fourth would need 488; in
// the player list's 340, four rows at 82 take 328.
GameObject& rowList(GameObject& parent, const char* viewName, const char* contentName, Vec2 size, Vec3 at,
                    float step) {
  GameObject& view = ui::makeScrollView(parent, viewName, size, size.y, at);
  box(view, size, Color::rgb(0x000000, 0.22f), 16, true);
  GameObject* content = view.getComponent<ui::ScrollView>()->contentObject();
  content->setName(Name(contentName));
  auto& stack = content->addComponent<RowStack>();
  stack.step = step;
  stack.minHeight = size.y;
  return *content;
}

void buildRoomList(GameObject& lobby, LobbyMainPanel& rules) {
  GameObject& p = panel(lobby, n::RoomListPanel);
  rules.RoomListPanel = &p;
  GameObject& c = card(p, "roomlistcard", kCardSize, {0, -20, 0}, "OPEN ROOMS");
  // Rows cover the hint as soon as there is one.
  label(c, "emptyhint", "No open rooms yet.\nCreate one!", {560, 90}, 28, {0, 30, 0}, kSoft, false);
  // Created after the hint so that rows lie on top of it. In the opposite order the hint would
  // show through over the rooms.
  GameObject& content = rowList(c, "RoomScroll", n::RoomListContent, {620, 420}, {0, 10, 0}, kRoomRowStep);
  rules.RoomListContent = &content;
  lobbyButton(c, n::BackButton, "BACK", {220, 76}, {0, -250, 0}, kRed, kRedLip, lobby,
              &LobbyMainPanel::OnBackButtonClicked, 34);
}

void buildInsideRoom(GameObject& lobby, LobbyMainPanel& rules) {
  GameObject& p = panel(lobby, n::InsideRoomPanel);
  rules.InsideRoomPanel = &p;
  GameObject& c = card(p, "roomcard", kCardSize, {0, -20, 0}, "");
  // The card's own title is left empty because the heading is known only once a room is joined;
  // this label takes its place and is handed over to be filled in.
  rules.RoomTitle = &label(c, n::RoomTitle, "", {600, 56}, 38, {0, 258, 0}, kGold);
  label(c, "hint", "Press your button when you are ready.", {600, 30}, 22, {0, 218, 0}, kSoft, false);
  GameObject& content = rowList(c, "PlayerScroll", n::PlayerListContent, {620, 340}, {0, 26, 0}, kPlayerRowStep);
  rules.PlayerListContent = &content;
  lobbyButton(c, n::LeaveGameButton, "LEAVE", {200, 80}, {-190, -228, 0}, kRed, kRedLip, lobby,
              &LobbyMainPanel::OnLeaveGameButtonClicked, 34);
  // The start button covers this once it shows on the master's device.
  label(c, "starthint", "When everyone is ready,\nthe host starts the race.", {330, 80}, 22, {105, -226, 0}, kSoft,
        false);
  GameObject& start = lobbyButton(c, n::StartGameButton, "START RACE", {330, 88}, {105, -226, 0}, kGreen,
                                  kGreenLip, lobby, &LobbyMainPanel::OnStartGameButtonClicked, 38);
  start.addComponent<Animation>().addClip(AnimationClip::scalePulse("Breathe", 1.4f, 1.06f).looping());
  start.getComponent<Animation>()->playOnStart = true;
  // Hidden until LobbyMainPanel shows it. At 330 by 88 on the same centre, it fully covers the 330
  // by 80 hint, so the two need no switching between them.
  start.setActive(false);
  rules.StartGameButton = &start;
}

// The way back: leaves the service and loads the garage.
void buildTopBar(GameObject& canvas) {
  // Sits on the canvas rather than in a panel, so it stays in reach whichever panel is showing.
  GameObject& back = captionButton(canvas, n::GarageButton, "GARAGE", {200, 64}, {}, kBlue, kBlueLip, 30);
  // Pinned to the top left corner with its centre 120 in and 44 down. For a 200 by 64 button that
  // leaves 20 at the side and 12 above.
  pin(back, {-0.5f, 0.5f}, {120, -44});
  // The component goes on the button's own object because that object is the target of the binding
  // below.
  back.addComponent<garagemenu>();
  ui::bind(back.getComponent<ui::Button>()->onClick, back, &garagemenu::togarage);
}

}  // namespace

void buildLobbyScene(Scene& scene) {
  buildWorld(scene);
  GameObject& canvas = ui::makeCanvas(scene, n::Canvas);
  GameObject& lobby = object(canvas, n::LobbyMainPanel, {});
  auto& rules = lobby.addComponent<LobbyMainPanel>();
  // These names must match the ones registerLobbyScene registers, since rows are created by
  // template name.
  rules.RoomListEntryTemplate = n::RoomListEntryTemplate;
  rules.PlayerListEntryTemplate = n::PlayerListEntryTemplate;
  // Only pictures 2 to 5 are handed over: a room row already starts with the first one.
  rules.rata2 = n::rata2;
  rules.rata3 = n::rata3;
  rules.rata4 = n::rata4;
  rules.rata5 = n::rata5;
  buildLogin(lobby, rules);
  buildSelection(lobby, rules);
  buildCreateRoom(lobby, rules);
  buildJoinRandom(lobby, rules);
  buildRoomList(lobby, rules);
  buildInsideRoom(lobby, rules);
  rules.LoginPanel->setActive(true);  // until the service answers
  buildTopBar(canvas);
  // Kept last so that the walk meets the panels' buttons and the top bar's.
  addClicks(canvas);
}

// Registers the scene builder under its index and name, and the two row builders as templates. A
// row builder must keep the form of taking a scene and a parent and returning the new row, so that
// rows can be made while the lobby is running.
void registerLobbyScene(Engine& engine) {
  engine.registerScene(kLobbyScene, "lobby", [](Scene& scene) { buildLobbyScene(scene); });
  engine.registerTemplate(lobbynames::RoomListEntryTemplate, buildRoomRow);
  engine.registerTemplate(lobbynames::PlayerListEntryTemplate, buildPlayerRow);
}

}  // namespace mopo
