/*
 * Carries out what the garage's buttons ask for. Each operation is registered by name in
 * staticType, and panels are looked up in the scene at the moment of the press, so no panel
 * pointer is kept between presses. Track pages go through fillPage, which numbers and refreshes
 * the track buttons before the page is shown. Choices that must survive a scene load, such as the
 * player's name and the track, live in the ProfileStore, and toplay reads the track back from
 * there to pick the scene. A missing panel or store is logged and its step is skipped.
 */
#include "game/garage/garagemenu.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/Numbering.h"
#include "game/garage/GarageNames.h"
#include "game/garage/Panels.h"
#include "game/garage/levelbutton.h"
#include "game/online/RoomLeaving.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {
namespace {

// The tolevelmenu2 operations pass multiples of this as their first track. If it changes, those
// numbers must change with it, or pages would overlap or skip tracks.
constexpr int kPageSize = 30;

}  // namespace

// Built inside a lambda because contentlevel is added to the TypeInfo after build() has returned
// it. The local static makes this happen once, on the first call.
const TypeInfo& garagemenu::staticType() {
  static const TypeInfo t = [] {
    TypeBuilder<garagemenu> b("garagemenu");
    b.op("tolevelmenu", &garagemenu::tolevelmenu)
        .op("levelmenupois", &garagemenu::levelmenupois)
        .op("tolevelmenu2", &garagemenu::tolevelmenu2)
        .op("tolevelmenu2b", &garagemenu::tolevelmenu2b)
        .op("tolevelmenu2c", &garagemenu::tolevelmenu2c)
        .op("tolevelmenu2d", &garagemenu::tolevelmenu2d)
        .op("tolevelmenu2e", &garagemenu::tolevelmenu2e)
        .op("tolevelmenu2f", &garagemenu::tolevelmenu2f)
        .op("levelmenupois2", &garagemenu::levelmenupois2)
        .op("pyoramenupois", &garagemenu::pyoramenupois)
        .op("toshopmenu", &garagemenu::toshopmenu)
        .op("shopmenupois", &garagemenu::shopmenupois)
        .op("torankings", &garagemenu::torankings)
        .op("rankingpois", &garagemenu::rankingpois)
        .op("opennamemenu", &garagemenu::opennamemenu)
        .op("namemenupois", &garagemenu::namemenupois)
        .op("toplay", &garagemenu::toplay)
        .op("togarage", &garagemenu::togarage)
        .op("lobbyyn", &garagemenu::lobbyyn)
        .op("deleteall", &garagemenu::deleteall)
        .op("rahanappi", &garagemenu::rahanappi)
        .routine("poisnyt", &garagemenu::poisnyt);
    TypeInfo info = b.build();
    info.addField(objectRefField<garagemenu>("contentlevel", &garagemenu::contentlevel));
    return info;
  }();
  return t;
}

// Counts the bytes that start a character. For example, "Yö" is three bytes, C3 and B6 making up
// the ö; B6 is a continuation byte, so the count is 2 and the name is refused.
bool garagemenu::nameLengthOk(const std::string& name) {
  int characters = 0;
  for (unsigned char c : name)
    if ((c & 0xC0) != 0x80) ++characters;  // continuation bytes of UTF-8 do not start a character
  return characters >= 3 && characters <= 15;
}

// May return null, so callers check the result before use. The warning is written on each call
// that finds no store.
ProfileStore* garagemenu::profile() {
  ProfileStore* p = engine().services().get<ProfileStore>();
  if (!p) log::warning("garagemenu has no profile store");
  return p;
}

// Button presses only, never per frame.
GameObject* garagemenu::panel(const char* name) {
  GameObject* o = scene().find(Name(name));
  if (!o) log::warning(std::string("garagemenu: no panel \"") + name + "\"");
  return o;
}

void garagemenu::tolevelmenu() {
  if (GameObject* p = panel(garagenames::levelmenu)) showPanel(*p);
}
void garagemenu::levelmenupois() {
  if (GameObject* p = panel(garagenames::levelmenu)) hidePanel(*p);
}

// Gives child i of contentlevel the track first + i. With first = 60, child 0 gets track 60 and
// reads "Level 61", while child 29 gets track 89 and reads "Level 90". Without contentlevel the
// page is not opened at all.
void garagemenu::fillPage(int first) {
  if (!contentlevel) {
    log::warning("garagemenu has no contentlevel");
    return;
  }
  for (int i = 0; i < kPageSize; ++i) {
    GameObject* button = contentlevel->child(i);
    auto* level = button ? button->getComponent<levelbutton>() : nullptr;
    // A child without a levelbutton is skipped but still uses up its number, so the buttons after
    // it keep their right tracks.
    if (!level) {
      log::warning("garagemenu: contentlevel child " + std::to_string(i) + " has no levelbutton");
      continue;
    }
    // The track must be set before checkme, which reads the stars and writes the label from
    // mylevel.
    level->mylevel = first + i;
    level->checkme();
  }
  // Shown last, once the buttons carry this page's tracks rather than those of the page opened
  // before.
  if (GameObject* p = panel(garagenames::levelmenu2)) showPanel(*p);
}

void garagemenu::tolevelmenu2() { fillPage(0); }
void garagemenu::tolevelmenu2b() { fillPage(30); }
void garagemenu::tolevelmenu2c() { fillPage(60); }
void garagemenu::tolevelmenu2d() { fillPage(90); }
void garagemenu::tolevelmenu2e() { fillPage(120); }
void garagemenu::tolevelmenu2f() { fillPage(150); }

void garagemenu::levelmenupois2() {
  if (GameObject* p = panel(garagenames::levelmenu2)) hidePanel(*p);
}
void garagemenu::pyoramenupois() {
  if (GameObject* p = panel(garagenames::bikemenu)) hidePanel(*p);
}
void garagemenu::toshopmenu() {
  if (GameObject* p = panel(garagenames::shopmenu)) showPanel(*p);
}
void garagemenu::shopmenupois() {
  if (GameObject* p = panel(garagenames::shopmenu)) hidePanel(*p);
}

void garagemenu::torankings() {
  if (GameObject* p = panel(garagenames::leaderboardmenu)) showPanel(*p);
  // The back-end client on the drop-down logs in and saves the statistics before a board is picked. It
  // joins with the online subsystem, so this is sent by name until its type exists.
  if (GameObject* list = panel(garagenames::Dropdownranking)) list->send(Name("gotoleadernowsaveta"));
}
void garagemenu::rankingpois() {
  if (GameObject* p = panel(garagenames::leaderboardmenu)) hidePanel(*p);
}

// The stored name is put in the field before the panel is shown. Without a field or a store the
// panel opens all the same.
void garagemenu::opennamemenu() {
  ProfileStore* store = profile();
  GameObject* fieldObject = panel(garagenames::InputField);
  auto* field = fieldObject ? fieldObject->getComponent<ui::InputField>() : nullptr;
  if (field && store) field->setText(store->getString(keys::myname));
  if (GameObject* p = panel(garagenames::namemenu)) showPanel(*p);
}

// A missing field gives an empty name, which fails the length check, so the stored name is not
// overwritten. A refused name leaves the panel open for another try.
void garagemenu::namemenupois() {
  GameObject* fieldObject = panel(garagenames::InputField);
  auto* field = fieldObject ? fieldObject->getComponent<ui::InputField>() : nullptr;
  const std::string name = field ? field->text() : std::string();
  if (!nameLengthOk(name)) {
    GameObject* hint = panel(garagenames::enternameohje);
    if (auto* text = hint ? hint->getComponentInChildren<ui::Text>() : nullptr)
      text->text = "Name must be 3-15 letter long";
    return;
  }
  if (ProfileStore* store = profile()) store->setString(keys::myname, name);
  if (GameObject* p = panel(garagenames::namemenu)) hidePanel(*p);
}

void garagemenu::toplay() {
  // Pictures are rasterised once for the whole game, so there are no per-scene assets to let go of.
  ProfileStore* store = profile();
  // levelbutton::clickme stores this number. Without a store it counts as 0.
  const int track = store ? store->getInt(keys::maa) : 0;
  engine().loadScene(track == kOnlineTrack ? kLobbyScene : kRidingScene);
}

void garagemenu::togarage() {
  disconnectFromRooms(engine());
  engine().loadScene(kGarageScene);
}

// Returns at once after asking to leave the room; the lobby is loaded later by the routine
// poisnyt.
void garagemenu::lobbyyn() {
  leaveOnlineRoom(engine(), scene());
  startRoutine(poisnyt());
}

// Clears the whole store, not just the garage's values. The garage is then loaded again so that
// its components start afresh and read the emptied store.
void garagemenu::deleteall() {
  if (ProfileStore* store = profile()) store->deleteAll();
  engine().loadScene(kGarageScene);
}

// Sets both amounts instead of adding to them, so 6000000 under the first key would drop to
// 5000000. The button is destroyed even when there is no store to write to.
void garagemenu::rahanappi() {
  if (ProfileStore* store = profile()) {
    store->setInt(keys::coins, 5000000);
    store->setInt(keys::coins2, 100000);
  }
  if (GameObject* button = panel(garagenames::rahanappi)) button->destroy();
}

// The wait suspends only this routine, so the scene keeps running until the lobby is loaded.
Routine garagemenu::poisnyt() {
  co_await wait(4.f);
  engine().loadScene(kLobbyScene);
}

}  // namespace mopo
