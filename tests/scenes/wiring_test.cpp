// Every registered scene, loaded headless and run past its start: each UI binding reaches an operation
// on a component of its target, every name the scene's rules find is there, and nothing a component
// looked for by name came back empty. A misspelt name or operation fails here instead of warning in play.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/ui/UiElement.h"
#include "engine/ui/UiEvent.h"
#include "game/Numbering.h"
#include "game/garage/GarageNames.h"
#include "game/online/LobbyNames.h"
#include "game/online/KingRaceNames.h"
#include "game/profile/ProfileKeys.h"
#include "game/race/RaceNames.h"
#include "game/ride/RideNames.h"
#include "game/showcase/ShowcaseNames.h"
#include "scenes/GameRuntime.h"
#include "scenes/race/RaceScenes.h"
#include "scenes/ride/RideScene.h"
#include "scenes/showcase/ShowcaseScene.h"

namespace mopo {
namespace {

// Long enough for every start, the bike's dressing 0.1 s after it, and the garage's 0.3 s day check.
constexpr int kFrames = 40;

template <std::size_t N>
std::vector<std::string> list(const char* const (&names)[N]) {
  return {std::begin(names), std::end(names)};
}

// The names and tags a scene's rules find, by scene index; scenes without an entry get the other checks.
const std::map<int, std::vector<std::string>>& namesByScene() {
  static const std::map<int, std::vector<std::string>> names = [] {
    std::map<int, std::vector<std::string>> m{
        {kGarageScene, list(garagenames::all)},
        {kLobbyScene, list(lobbynames::all)},
        {kRidingScene, list(ridenames::all)},
        {kRaceMenuScene, list(racenames::menu)},
        {kShowcaseSceneIndex, list(showcasenames::all)},
        {kingnames::kOnlineScene, list(kingnames::all)},
    };
    for (int i = 0; i < kRaceLevels; ++i) m[kFirstRaceLevel + i] = list(racenames::level);
    return m;
  }();
  return names;
}

// Names a scene's rules look for on purpose without needing them: the garage's bike preview removes the
// bike's engine sound and turbo whenever it finds them, and a second pass finds them gone (and most
// bikes have no turbo); the online race's movers.
std::vector<std::string> mayBeMissing(int scene) {
  if (scene == kGarageScene) return {ridenames::EngineSound, ridenames::turboaani};
  // The scenery movers look for the local ride's bike "mopo" at their start; in the online race every
  // bike is named after its rider, and the own bike arms the movers from its own start instead.
  if (scene == kingnames::kOnlineScene) return {ridenames::mopo};
  return {};
}

// An operation the rules send by name: to every object with a tag, or to the object of a name.
struct SendByName {
  const char* tag;  // null: `object` names the receiver
  const char* object;
  const char* op;
};

// What each scene's rules send by name (a canister's fuel to whatever "Player" drives through it); every
// receiver must have a component that takes the operation.
std::vector<SendByName> sendsOf(int scene) {
  const bool race = scene >= kFirstRaceLevel && scene < kFirstRaceLevel + kRaceLevels;
  if (scene == kRidingScene || race) return {{ridenames::PlayerTag, nullptr, ridenames::AddFuel}};
  return {};
}

// Receivers in `s` without a component that takes their operation, as "object.operation".
std::vector<std::string> missingReceivers(const Scene& s, const std::vector<SendByName>& sends) {
  std::vector<std::string> out;
  for (const SendByName& send : sends) {
    const std::string op = send.op;
    std::vector<GameObject*> receivers;
    if (send.tag) {
      receivers = s.findAllWithTag(Name(send.tag));
    } else if (GameObject* o = s.find(Name(send.object))) {
      receivers.push_back(o);
    }
    if (receivers.empty()) out.push_back(std::string("(no ") + (send.tag ? send.tag : send.object) + ")." + op);
    for (const GameObject* o : receivers) {
      bool found = false;
      for (const auto& c : o->components())
        if (!c->removed() && c->type().findOperation(Name(op))) found = true;
      if (!found) out.push_back(o->name() + "." + op);
    }
  }
  return out;
}

std::vector<std::string> tagsOf(int scene) {
  return scene >= kFirstRaceLevel && scene < kFirstRaceLevel + kRaceLevels ? list(racenames::levelTags)
                                                                           : std::vector<std::string>{};
}

// Every binding of every UI event in the object tree, as "object.event -> target.operation" for each
// one whose target is gone or has no component with that operation (or one that cannot take its value).
void unresolvedBindings(const GameObject& o, std::vector<std::string>& out) {
  for (const auto& c : o.components()) {
    auto* element = dynamic_cast<const ui::UiElement*>(c.get());
    if (!element) continue;
    element->forEachEvent([&](const char* event, const ui::UiEvent& e) {
      for (const ui::Binding& b : e.bindings()) {
        const std::string what = o.name() + "." + event + " -> ";
        GameObject* target = b.target.get();
        if (!target) {
          out.push_back(what + "(gone)." + b.operation.str());
          continue;
        }
        bool found = false;
        for (const auto& tc : target->components()) {
          const Operation* op = tc->removed() ? nullptr : tc->type().findOperation(b.operation);
          if (op && (std::holds_alternative<std::monostate>(b.arg) || convertArg(b.arg, op->kind)))
            found = true;
        }
        if (!found) out.push_back(what + target->name() + "." + b.operation.str());
      }
    });
  }
  for (const auto& child : o.children()) unresolvedBindings(*child, out);
}

// Every binding in the object tree as "object -> operation".
void boundOperations(const GameObject& o, std::vector<std::string>& out) {
  for (const auto& c : o.components()) {
    if (auto* element = dynamic_cast<const ui::UiElement*>(c.get()))
      element->forEachEvent([&](const char*, const ui::UiEvent& e) {
        for (const ui::Binding& b : e.bindings()) out.push_back(o.name() + " -> " + b.operation.str());
      });
  }
  for (const auto& child : o.children()) boundOperations(*child, out);
}

// Loads a scene in a fresh game, as a returning player (so the garage stays the garage) with `track`
// stored for the riding scene's mode, and runs it past its start. Developer tools are on, so the
// garage's money button is wired and checked too.
class SceneWiring : public ::testing::Test {
 protected:
  Scene& run(int index, int track = 0) {
    RuntimeConfig config;
    config.developer.tools = true;
    game = std::make_unique<GameRuntime>(config);
    game->profile().setInt(keys::tutotehty, 1);
    game->profile().setInt(keys::maa, track);
    EXPECT_TRUE(game->engine().loadSceneNow(index)) << index;
    game->frames(kFrames);
    Scene& s = *game->engine().scene();
    EXPECT_EQ(s.index(), index) << "the scene moved on by itself";
    return s;
  }

  // The checks every scene gets, with `names` and `tags` that must be found in it.
  static void expectWired(Scene& s, const std::vector<std::string>& names,
                          const std::vector<std::string>& tags) {
    const std::string where = s.name() + " (scene " + std::to_string(s.index()) + ")";
    std::vector<std::string> unresolved;
    for (const auto& root : s.roots()) unresolvedBindings(*root, unresolved);
    EXPECT_TRUE(unresolved.empty()) << where << ": " << testing::PrintToString(unresolved);
    for (const std::string& name : names)
      EXPECT_NE(s.find(Name(name)), nullptr) << where << " has no " << name;
    for (const std::string& tag : tags)
      EXPECT_NE(s.findWithTag(Name(tag)), nullptr) << where << " has no tag " << tag;
    std::vector<std::string> missed;
    const std::vector<std::string> allowed = mayBeMissing(s.index());
    for (Name n : s.lookups().missedObjects())
      if (std::find(allowed.begin(), allowed.end(), n.str()) == allowed.end()) missed.push_back(n.str());
    EXPECT_TRUE(missed.empty()) << where << " looked in vain for " << testing::PrintToString(missed);
    EXPECT_TRUE(s.lookups().faults().empty())
        << where << ": " << testing::PrintToString(s.lookups().faults());
    expectReceivers(s, sendsOf(s.index()));
  }

  static void expectReceivers(const Scene& s, const std::vector<SendByName>& sends) {
    const std::vector<std::string> deaf = missingReceivers(s, sends);
    EXPECT_TRUE(deaf.empty()) << s.name() << " sends by name to no receiver: " << testing::PrintToString(deaf);
  }

  std::unique_ptr<GameRuntime> game;
};

TEST_F(SceneWiring, EveryRegisteredSceneResolvesItsBindingsAndNames) {
  const std::vector<int> indices = GameRuntime().engine().sceneIndices();
  for (int index : {kGarageScene, kRidingScene, kLobbyScene, kingnames::kOnlineScene, kRaceMenuScene,
                    kShowcaseSceneIndex})
    ASSERT_NE(std::find(indices.begin(), indices.end(), index), indices.end()) << index;
  for (int index : indices) {
    auto it = namesByScene().find(index);
    // The race scene is entered with the online track stored.
    const int track = index == kingnames::kOnlineScene ? kOnlineTrack : 0;
    expectWired(run(index, track), it == namesByScene().end() ? std::vector<std::string>{} : it->second,
                tagsOf(index));
  }
}

// The board operations that belong on controls are on the garage's: the restarting boards, the previous
// version of the one shown, back to the board's top, and the cloud record.
TEST_F(SceneWiring, GarageControlsCarryTheBoardAndCloudOperations) {
  Scene& s = run(kGarageScene);
  std::vector<std::string> bound;
  for (const auto& root : s.roots()) boundOperations(*root, bound);
  for (const char* binding :
       {"rankdaily -> gotoleadernowsaveta2b", "rankweekly -> gotoleadernowsaveta2bcc",
        "rankmonthly -> gotoleadernowsaveta2bc", "previousbutton -> showpreviousboard", "ranktop -> scrolltooup",
        "cloudsave -> tallennarahat", "cloudsave -> tallennaomattiedot", "cloudload -> lataarahat"})
    EXPECT_NE(std::find(bound.begin(), bound.end(), binding), bound.end()) << binding;
}

TEST_F(SceneWiring, EveryRidingModeHasTheNamesItsRulesFind) {
  struct Case {
    int track;
    std::vector<std::string> names, tags;
    std::vector<SendByName> sends;
  };
  const Case cases[] = {
      {0, {}, list(ridenames::finishTags)},
      {kDailyTrack, {}, {}},
      {kChaseTrack, list(ridenames::chase), list(ridenames::chaseTags)},
      {kDeliveryTrack,
       list(ridenames::delivery),
       {},
       {{nullptr, ridenames::mopo, ridenames::otakohdemaahan}, {nullptr, ridenames::mopo, ridenames::koskeenytrengas}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("track " + std::to_string(k.track));
    std::vector<std::string> names = list(ridenames::all);
    const std::vector<std::string> parts = list(ridenames::bikeParts);
    names.insert(names.end(), parts.begin(), parts.end());
    names.insert(names.end(), k.names.begin(), k.names.end());
    std::vector<std::string> tags = list(ridenames::tags);
    tags.insert(tags.end(), k.tags.begin(), k.tags.end());
    Scene& s = run(kRidingScene, k.track);
    expectWired(s, names, tags);
    expectReceivers(s, k.sends);
  }
  std::vector<std::string> templates = list(ridenames::labelTemplates);
  const std::vector<std::string> actors = list(ridenames::actorTemplates);
  templates.insert(templates.end(), actors.begin(), actors.end());
  for (const std::string& path : templates) EXPECT_NE(game->engine().findTemplate(path), nullptr) << "no template " << path;
}

TEST_F(SceneWiring, OnlineRaceHasItsTemplates) {
  run(kingnames::kOnlineScene, kOnlineTrack);
  for (const char* path : kingnames::templates)
    EXPECT_NE(game->engine().findTemplate(path), nullptr) << "no template " << path;
}

}  // namespace
}  // namespace mopo
