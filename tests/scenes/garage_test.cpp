// The garage scene as a player meets it: the first start, choosing a track, a bike and a stage and
// riding, the panels, the name entry, the preview's labels, and every object the garage's rules find.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/garage/GarageComponents.h"
#include "game/garage/Panels.h"
#include "game/garage/buyparts.h"
#include "game/garage/dailybonus.h"
#include "game/garage/dailybonusbutton.h"
#include "game/garage/garagemenu.h"
#include "game/garage/levelbutton.h"
#include "game/garage/selectbike.h"
#include "game/profile/ProfileKeys.h"
#include "game/ride/MobileCarController.h"
#include "game/tracks/bikelogic.h"
#include "game/tracks/tutorial.h"
#include "scenes/DeveloperSettings.h"
#include "scenes/GameRuntime.h"
#include "scenes/garage/GarageScene.h"

namespace mopo {
namespace {

// The test framework builds a new fixture for each test, so each one has its own runtime. Profile
// values set before open() are what the garage finds when it starts.
class Garage : public ::testing::Test {
 protected:
  // A returning player by default: the first-start jump is done.
  void open(bool firstStart = false) {
    if (!firstStart) profile().setInt(keys::tutotehty, 1);
    ASSERT_TRUE(game.loadScene("0"));
    // Half a second: enough for the scene to settle, but too short for the first start's jump,
    // which comes after about a second.
    game.frames(30);
  }
  Scene& scene() { return *game.engine().scene(); }
  ProfileStore& profile() { return game.profile(); }
  GameObject* find(const std::string& name) { return scene().find(Name(name)); }
  GameObject& at(const std::string& name) {
    GameObject* o = find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  // Panels open and close by moving, so their position is the state to test and not whether they
  // are active. A panel anywhere else counts as neither shown nor hidden.
  bool shown(const std::string& panel) { return at(panel).localPosition() == kPanelShown; }
  bool hidden(const std::string& panel) { return at(panel).localPosition() == kPanelHidden; }
  // A player's tap; fails the test when something covers the button.
  void tap(const std::string& name) { EXPECT_TRUE(game.uiInput().clickElement(at(name))) << name; }
  // Searches from the named object downwards, so a button can be asked for its caption without
  // knowing the name of the caption object.
  std::string text(const std::string& name) { return at(name).getComponentInChildren<ui::Text>()->text; }
  garagemenu& menu() { return *at("Canvas").getComponent<garagemenu>(); }
  bikelogic& preview() { return *at("bikemenu").getComponent<bikelogic>(); }

  GameRuntime game;
};

TEST_F(Garage, FirstStartNamesThePlayerAndJumpsToTheFirstTrackWithTheFirstBike) {
  // Neither choice is 0, so the zeros expected further down can only come from the first start's
  // reset.
  profile().setInt(keys::mopo, 6);
  profile().setInt(keys::maa, 42);
  open(/*firstStart=*/true);

  // The given name is the word Gamer with something added: the first check fixes the beginning,
  // the second requires more than its five letters.
  EXPECT_EQ(profile().getString(keys::myname).rfind("Gamer", 0), 0u);
  EXPECT_GT(profile().getString(keys::myname).size(), 5u);
  EXPECT_EQ(profile().getInt(keys::howmanytimesplayed), 1);
  EXPECT_EQ(profile().getInt(keys::howmanyday), 0);
  EXPECT_TRUE(hidden("dailybonusmenu"));  // the first start pays nothing
  EXPECT_TRUE(at("tutorial").child(0)->activeSelf());
  EXPECT_EQ(profile().getInt(keys::mopo), 0);
  EXPECT_EQ(profile().getInt(keys::maa), 0);

  game.frames(20);  // 50 frames: not yet a second
  EXPECT_EQ(scene().index(), 0);
  // That makes 65 frames, a little over a second, and the riding scene has taken over.
  game.frames(15);
  EXPECT_EQ(scene().index(), 1);

  // The second start is the garage proper, with the first day of the calendar to press.
  ASSERT_TRUE(game.loadScene("0"));
  game.frames(30);
  EXPECT_FALSE(at("tutorial").child(0)->activeSelf());
  EXPECT_TRUE(shown("dailybonusmenu"));
  EXPECT_EQ(at("daybutton1").getComponent<dailybonusbutton>()->toimii, 1);
  tap("daybutton1");
  EXPECT_EQ(profile().getInt(keys::coins), 10000);
  EXPECT_EQ(text("coins"), "10 000");
  EXPECT_TRUE(hidden("dailybonusmenu"));
}

TEST_F(Garage, TrackBikeStageAndPlayStartTheRun) {
  open();
  tap("playbutton");
  EXPECT_TRUE(shown("levelmenu"));
  tap("page2");  // tracks 30 to 59
  EXPECT_TRUE(shown("levelmenu2"));
  // The second page starts at track 30, so button 5 is track 35, and the caption counts from 1.
  EXPECT_EQ(text("level5"), "Level 36");

  tap("level5");
  EXPECT_EQ(profile().getInt(keys::maa), 35);
  EXPECT_TRUE(shown("bikemenu"));
  EXPECT_TRUE(hidden("levelmenu2"));
  EXPECT_TRUE(hidden("levelmenu"));

  // Stored after the garage has opened but before the bike is tapped, because choosing a bike is
  // what writes these labels again.
  profile().setFloat(keys::odometer(3), 12.35f);
  profile().setFloat(keys::record(3), 0.3f);
  tap("bike3");
  EXPECT_EQ(profile().getInt(keys::mopo), 3);
  EXPECT_EQ(text("bikename"), "Night Rider");
  EXPECT_EQ(text("odo"), "Odometer: 12.4Km.");
  // The record is shown in whole metres: 0.3 rounds to nothing and leaves no digit, while the
  // odometer keeps one decimal.
  EXPECT_EQ(text("bikewheelie"), "Wheelie record: M.");

  // The engine stage, stage 4, on bike 3.
  GameObject& engine4 = *at("partsparent2").child(4);
  EXPECT_TRUE(game.uiInput().clickElement(engine4));
  EXPECT_EQ(profile().getInt(keys::partInUse(1, 3)), 4);
  // Stages are stored per bike, so fitting one to bike 3 must leave bike 0 alone.
  EXPECT_EQ(profile().getInt(keys::partInUse(1, 0)), 0);
  // Gives the preview time to be built again and dressed with the new stage before it is
  // inspected.
  game.frames(10);

  // One preview, frozen, silent, a little right of the stand's mark, and its fitted stages marked.
  std::vector<GameObject*> bikes = scene().findAllWithTag(Name("Player"));
  // Each choice creates a new preview, so a second tagged bike here would mean that the previous
  // one was left standing.
  ASSERT_EQ(bikes.size(), 1u);
  EXPECT_EQ(bikes[0]->name(), "mopo");
  // The preview uses the riding bike's template, so its controller and engine sound have to be
  // gone for it to stand still and silent.
  EXPECT_EQ(bikes[0]->getComponent<MobileCarController>(), nullptr);
  EXPECT_EQ(find("EngineSound"), nullptr);
  const Vec3 mark = at("renderplace").position();
  // Bike 3 stands 0.2 to the side of the mark; bike 0, in the next test, stands exactly on it.
  EXPECT_NEAR(bikes[0]->position().x, mark.x + 0.2f, 1e-4f);
  EXPECT_EQ(preview().selectedpart1, 4);
  const Color fitted{0.3f, 1, 0, 1};
  const Color plain{1, 1, 1, 1};
  EXPECT_EQ(engine4.getComponent<ui::Image>()->color, fitted);
  // Only one stage of a group is marked. Stage 4 took the mark from stage 0 in the engine group,
  // while the first group, with nothing stored, still marks its stage 0.
  EXPECT_EQ(at("partsparent2").child(0)->getComponent<ui::Image>()->color, plain);
  EXPECT_EQ(at("partsparent1").child(0)->getComponent<ui::Image>()->color, fitted);
  // All 25 part buttons must follow the chosen bike; one left on the old number would fit its part
  // to the wrong bike.
  for (int g = 1; g <= 5; ++g)
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(at("partsparent" + std::to_string(g)).child(i)->getComponent<buyparts>()->moponumero, 3);

  tap("toplay");
  game.frames(1);
  EXPECT_EQ(scene().index(), 1);
}

TEST_F(Garage, BikeZeroStandsOnTheMarkAndTheOnlineTrackOpensTheLobby) {
  open();
  const Vec3 mark = at("renderplace").position();
  GameObject* bike = scene().findWithTag(Name("Player"));
  ASSERT_NE(bike, nullptr);
  EXPECT_NEAR(bike->position().x, mark.x, 1e-4f);
  EXPECT_NEAR(bike->position().y, mark.y, 1e-4f);
  // An exact zero is written as 0, unlike a small value that rounds to zero and leaves the number
  // out.
  EXPECT_EQ(text("odo"), "Odometer: 0 Km.");
  EXPECT_EQ(text("bikewheelie"), "Wheelie record: 0 M.");

  // The online track's run is the lobby, scene 2.
  tap("playbutton");
  tap("onlinebutton");
  // The number 9999 is what makes the ride button open the lobby and not the riding scene.
  EXPECT_EQ(profile().getInt(keys::maa), 9999);
  tap("toplay");
  game.frames(2);
  EXPECT_EQ(scene().index(), 2);
  EXPECT_EQ(scene().name(), "lobby");
}

TEST_F(Garage, PanelsOpenAndCloseByPosition) {
  open();
  // The operations are called directly on the menu, so this test does not depend on which button
  // is bound to them. A null second pointer marks a panel with no plain way to close it.
  struct Case {
    const char* panel;
    void (garagemenu::*show)();
    void (garagemenu::*hide)();
  };
  const Case cases[] = {
      {"levelmenu", &garagemenu::tolevelmenu, &garagemenu::levelmenupois},
      {"levelmenu2", &garagemenu::tolevelmenu2f, &garagemenu::levelmenupois2},
      {"shopmenu", &garagemenu::toshopmenu, &garagemenu::shopmenupois},
      {"leaderboardmenu", &garagemenu::torankings, &garagemenu::rankingpois},
      {"namemenu", &garagemenu::opennamemenu, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    // Checked before opening, so a panel left open by an earlier row or by the scene's start would
    // be noticed.
    EXPECT_TRUE(hidden(c.panel));
    (menu().*c.show)();
    EXPECT_TRUE(shown(c.panel));
    EXPECT_NE(find(c.panel), nullptr);  // a hidden panel is moved away, never switched off
    if (c.hide) {
      (menu().*c.hide)();
      EXPECT_TRUE(hidden(c.panel));
    } else {
      // Puts the panel away by hand, so it does not cover the buttons tapped later in the test.
      hidePanel(at(c.panel));  // the name panel closes only on a good name
    }
  }
  // The last page: tracks 150 to 179.
  EXPECT_EQ(at("contentlevel").child(29)->getComponent<levelbutton>()->mylevel, 179);
  menu().tolevelmenu2c();
  // Going back from the last page to the third must renumber each button, here 60 to 89.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(at("contentlevel").child(i)->getComponent<levelbutton>()->mylevel, 60 + i);

  // The bike menu has no opener of its own: a track button opens it, its back button closes it.
  showPanel(at("bikemenu"));
  tap("bikeback");
  EXPECT_TRUE(hidden("bikemenu"));
}

TEST_F(Garage, NamesOfThreeToFifteenLettersAreKept) {
  profile().setString(keys::myname, "Old");
  profile().setInt(keys::howmanyday, 0);  // not a first start, which would name the player anew
  open();
  tap("namebutton");
  auto& field = *at("InputField").getComponent<ui::InputField>();
  // The field opens with the stored name, so a player edits it and does not start from nothing.
  EXPECT_EQ(field.text(), "Old");
  struct Case {
    std::string name;
    bool kept;
  };
  // The lengths are 2, 16, 3 and 15, one step outside and right on each limit. The last name has
  // four letters but six bytes in UTF-8, which lie within the limits either way.
  const Case cases[] = {{"ab", false}, {"abcdefghijklmnop", false}, {"abc", true}, {"abcdefghijklmno", true},
                        {"Äijä", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read again for each name, because an accepted one becomes the value that a later refusal
    // must leave untouched.
    const std::string before = profile().getString(keys::myname);
    // An accepted name closes the panel, so it is opened again before each try; otherwise the OK
    // button would be out of reach.
    showPanel(at("namemenu"));
    field.setText(c.name);
    tap("nameok");
    EXPECT_EQ(profile().getString(keys::myname), c.kept ? c.name : before);
    EXPECT_EQ(hidden("namemenu"), c.kept);
    if (!c.kept) {
      EXPECT_EQ(text("enternameohje"), "Name must be 3-15 letter long");
    }
  }
}

// The money button is there for a game started with developer tools only.
TEST_F(Garage, OnlyADevelopersShopHasTheMoneyButton) {
  for (bool developer : {false, true}) {
    // Has to be set before the scene is opened, since the developer's buttons are put in or left
    // out while the scene is built. The second round loads the garage again in the same runtime.
    game.engine().services().get<DeveloperSettings>()->tools = developer;
    open();
    EXPECT_EQ(find("rahanappi") != nullptr, developer) << developer;
    EXPECT_EQ(find("deleteall") != nullptr, developer) << developer;
    // Expected in both rounds: the advert belongs to the ordinary shop.
    EXPECT_NE(find("advertbutton"), nullptr);
  }
}

TEST_F(Garage, MoneyButtonAndResetWork) {
  game.engine().services().get<DeveloperSettings>()->tools = true;
  open();
  tap("shopbutton");
  tap("rahanappi");
  EXPECT_EQ(profile().getInt(keys::coins), 5000000);
  EXPECT_EQ(profile().getInt(keys::coins2), 100000);
  // The button removes itself after paying, but it is gone from the scene only once a frame has
  // passed.
  game.frames(1);
  EXPECT_EQ(find("rahanappi"), nullptr);

  // Called directly, this wipes at once; the question comes from the shop's button, as the next
  // test shows.
  menu().deleteall();
  game.frames(1);
  EXPECT_EQ(scene().index(), 0);
  EXPECT_EQ(profile().getInt(keys::coins), 0);
  game.frames(30);
  // The wipe also clears the mark that open() had set, so the reloaded garage counts from 1 and
  // brings the tutorial back.
  EXPECT_EQ(profile().getInt(keys::howmanytimesplayed), 1);  // a first start again
  EXPECT_TRUE(at("tutorial").child(0)->activeSelf());
}

// A developer's wipe asks first; a cancel leaves the profile as it was.
TEST_F(Garage, DeleteAllAsksFirst) {
  game.engine().services().get<DeveloperSettings>()->tools = true;
  profile().setInt(keys::coins, 777);
  open();
  tap("shopbutton");
  tap("deleteall");
  EXPECT_TRUE(shown("deleteallconfirm"));
  // Opening the question alone must not touch the profile.
  EXPECT_EQ(profile().getInt(keys::coins), 777);
  // The answer is looked up inside this panel's card, so another object with so short a name
  // cannot be tapped by mistake.
  EXPECT_TRUE(game.uiInput().clickElement(*at("deleteallconfirm").findChild("card")->findChild("No")));
  EXPECT_TRUE(hidden("deleteallconfirm"));
  // Two frames give a wipe that works with a delay the chance to show itself before the coins are
  // checked.
  game.frames(2);
  EXPECT_EQ(profile().getInt(keys::coins), 777);

  tap("deleteall");
  EXPECT_TRUE(game.uiInput().clickElement(*at("deleteallconfirm").findChild("card")->findChild("Yes")));
  game.frames(2);
  // Asks for the key itself: reading the number would give 0 both for an erased entry and for one
  // merely set to zero.
  EXPECT_FALSE(profile().hasKey(keys::coins));
}

TEST_F(Garage, TheShopsAdvertPaysOncePerVisitWhenWatchedToTheEnd) {
  profile().setInt(keys::coins, 1234);
  open();  // half a second: the advert is still loading
  tap("shopbutton");
  tap("advertbutton");
  EXPECT_FALSE(game.adverts().showing());

  // With the half second from open() this makes two seconds, by which time the advert has loaded.
  game.frames(90);
  tap("advertbutton");
  ASSERT_TRUE(game.adverts().showing());
  // Six seconds take the advert to its end; the reward depends on that and not on the closing
  // alone.
  game.frames(6 * 60);
  game.adverts().close();
  // The reward is 20000 on top of the 1234 stored at the beginning.
  EXPECT_EQ(profile().getInt(keys::coins), 21234);
  EXPECT_EQ(text("coins"), "21234");

  game.frames(5);
  // The button is still there and takes the tap, but no second advert opens and the coins stay as
  // they are.
  tap("advertbutton");  // one advert a visit
  EXPECT_FALSE(game.adverts().showing());
  EXPECT_EQ(profile().getInt(keys::coins), 21234);
}

TEST_F(Garage, EveryObjectTheRulesFindIsThere) {
  game.engine().services().get<DeveloperSettings>()->tools = true;  // the money button too
  open();
  // These names are looked up as plain text, so renaming an object in the scene breaks its rule
  // without any compile error; this list is what notices it.
  for (const char* name :
       {"levelmenu", "levelmenu2", "contentlevel", "bikemenu", "renderplace", "odo", "bikewheelie", "bikename",
        "shopmenu", "rahanappi", "namemenu", "InputField", "enternameohje", "leaderboardmenu", "Dropdownranking",
        "Scroll Viewranking", "dailybonusmenu", "toplay", "coins", "coins2", "musat", "sound1", "Main Camera",
        "Canvas", "musicbutton", "trackselect", "tutorial"})
    EXPECT_NE(find(name), nullptr) << name;
  for (int n = 1; n <= 8; ++n) EXPECT_NE(at("daybutton" + std::to_string(n)).getComponent<dailybonusbutton>(), nullptr);
  EXPECT_NE(at("Main Camera").getComponent<dailybonus>(), nullptr);
  EXPECT_EQ(at("Dropdownranking").getComponent<ui::Dropdown>()->options().size(), 15u);

  EXPECT_GE(at("contentlevel").childCount(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_NE(at("contentlevel").child(i)->getComponent<levelbutton>(), nullptr);

  std::vector<int> bikes;
  // The number is read from the component and not from the object's name, because that is the
  // number a tap stores as the chosen bike.
  for (int b = 0; b < 14; ++b) bikes.push_back(at("bike" + std::to_string(b)).getComponent<selectbike>()->bikenumber);
  EXPECT_EQ(bikes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  EXPECT_EQ(preview().bikenames.size(), 14u);

  // The component's own slot and stage must match its place in the scene: child 3 of partsparent2
  // has to say slot 1, stage 3. A mismatch would fit a different part from the one shown.
  for (int g = 0; g < 5; ++g)
    for (int i = 0; i < 5; ++i) {
      auto* parts = at("partsparent" + std::to_string(g + 1)).child(i)->getComponent<buyparts>();
      ASSERT_NE(parts, nullptr);
      EXPECT_EQ(parts->mytype, g);
      EXPECT_EQ(parts->mynumber, i);
    }

  const std::pair<const char*, int> modes[] = {
      {"deliverybutton", 997}, {"dailybutton", 998}, {"policebutton", 999}, {"onlinebutton", 9999}};
  for (auto [name, track] : modes) {
    auto* level = at(name).getComponent<levelbutton>();
    ASSERT_NE(level, nullptr) << name;
    EXPECT_EQ(level->mylevel, track);
    // The modes must be open from the start, even in a profile with no level unlocked.
    EXPECT_EQ(level->unlocked, 1);
  }

  // The online track chooser: button t stores t.
  tap("playbutton");
  // The order makes each tap change the value; going to 0 after 4 shows that 0 is really stored
  // and not just the default.
  for (int t : {4, 0, 2}) {
    tap("onlinetrack" + std::to_string(t));
    EXPECT_EQ(profile().getInt(keys::multitrackis), t);
  }
}

// Buttons bind to these operations and scripts read these fields by name.
TEST(GarageRegistration, MenuPreviewAndTutorialOfferTheirNames) {
  // Each name may be an operation or a field. A missing one would only show when a button or
  // script asks for it, so the names are pinned here.
  const std::pair<const TypeInfo*, std::vector<const char*>> expected[] = {
      {&garagemenu::staticType(),
       {"tolevelmenu", "levelmenupois", "tolevelmenu2", "tolevelmenu2b", "tolevelmenu2c", "tolevelmenu2d",
        "tolevelmenu2e", "tolevelmenu2f", "levelmenupois2", "pyoramenupois", "toshopmenu", "shopmenupois",
        "torankings", "rankingpois", "opennamemenu", "namemenupois", "toplay", "togarage", "lobbyyn", "deleteall",
        "rahanappi", "poisnyt", "contentlevel"}},
      {&bikelogic::staticType(),
       {"checkbike", "osatviiveella", "selectedbike", "respawns", "bikenames", "selectedpart0", "selectedpart1",
        "selectedpart2", "selectedpart3", "selectedpart4"}},
      {&tutorial::staticType(), {"starttaa", "tutotehty"}},
  };
  const auto& registered = garageComponentTypes();
  for (const auto& [type, names] : expected) {
    // A type must also be in the garage's list; describing its members is of no use to a scene
    // that cannot find the type.
    EXPECT_NE(std::find(registered.begin(), registered.end(), type), registered.end()) << type->name();
    for (const char* n : names)
      EXPECT_TRUE(type->findOperation(Name(n)) || type->findField(Name(n))) << type->name() << "." << n;
  }
}

TEST(BikelogicFormat, LabelsFollowTheNumberFormats) {
  struct Case {
    float value;
    const char* odometer;
    const char* record;
  };
  // Only an exact 0 takes the form with a written zero. Otherwise the odometer rounds to one
  // decimal and the record to a whole number, without a leading zero: 0.3 gives .3 and no digit,
  // 1234.56 gives 1234.6 and 1235.
  const Case cases[] = {
      {0.f, "Odometer: 0 Km.", "Wheelie record: 0 M."},
      {0.04f, "Odometer: Km.", "Wheelie record: M."},
      {0.3f, "Odometer: .3Km.", "Wheelie record: M."},
      {12.35f, "Odometer: 12.4Km.", "Wheelie record: 12M."},
      {7.f, "Odometer: 7Km.", "Wheelie record: 7M."},
      {1234.56f, "Odometer: 1234.6Km.", "Wheelie record: 1235M."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Both are static and work from the number alone, so the formats are tested without loading a
    // scene.
    EXPECT_EQ(bikelogic::odometerText(c.value), c.odometer);
    EXPECT_EQ(bikelogic::recordText(c.value), c.record);
  }
}

}  // namespace
}  // namespace mopo
