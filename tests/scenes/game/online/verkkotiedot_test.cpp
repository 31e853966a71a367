/*
 * Checks how one bike's online state travels to a copy of it. The owner writes its fields as a
 * record of values, the copy reads the record into its own fields, and dressCopy then turns those
 * fields into parts, helmet, chat bubble and engine pitch, so a read has to come before the
 * dressing it should affect. The fixture keeps both bikes in one scene and passes the record
 * between them by hand. Crown claims end up on the object that the camera follows, where a counter
 * collects the names.
 */
#include "game/online/verkkotiedot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSourceComponent.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/online/OnlinePieces.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/tracks/CameraMove.h"
#include "tests/scenes/game/tracks/TrackScene.h"

namespace mopo {
namespace {

using net::rooms::StreamRecord;
using net::rooms::Value;

using Record = std::vector<Value>;

// The followed bike's crown check, counted.
class ClaimCounter : public Component, public CrownClaims {
  MOPO_COMPONENT(ClaimCounter)
 public:
  // Names are kept in call order with repeats, so a test can tell one claim per record from one
  // claim in all.
  std::vector<std::string> claimants;
  void kerrouuskunkku(const std::string& nimi) override { claimants.push_back(nimi); }
};
const TypeInfo& ClaimCounter::staticType() {
  static const TypeInfo info = TypeBuilder<ClaimCounter>("ClaimCounter").build();
  return info;
}

// Two real bikes of the online scene (index 3) in a bare scene: the owner's and a copy, without their
// controllers (the stream alone is under test), and a camera following a third object.
class StreamTest : public ::testing::Test {
 protected:
  explicit StreamTest(int sceneIndex = 3) : world(sceneIndex) {
    ProfileStore& p = world.runtime.profile();
    p.setInt(keys::mopo, 5);
    // The four stages differ from each other, so two parts swapped in the record cannot pass the
    // comparison.
    p.setInt(keys::partInUse(2, 5), 3);  // tyres
    p.setInt(keys::partInUse(3, 5), 1);  // rims
    p.setInt(keys::partInUse(4, 5), 4);  // brakes
    p.setInt(keys::partInUse(0, 5), 2);  // exhaust
    GameObject& cam = world.object("Main Camera");
    auto& move = cam.addComponent<CameraMove>();
    followed = &world.object("followed");
    claims = &followed->addComponent<ClaimCounter>();
    move.player = followed;
    owner = bike();
    copy = bike();
    world.frames(1);
  }
  GameObject* bike() {
    GameObject* b = world.scene().instantiate("mopo5", {});
    if (auto* car = b->getComponent<MobileCarController>()) car->enabled = false;
    auto& s = b->addComponent<verkkotiedot>();
    s.kultainenpotta = "rider_helmet_gold";
    s.normipotta = "rider_helmet";
    return b;
  }
  // Needs the component to be there, since the pointer is not checked.
  verkkotiedot& stream(GameObject* b) { return *b->getComponent<verkkotiedot>(); }
  Record record() {
    Record out;
    StreamRecord w(out);
    stream(owner).writeRecord(w);
    return out;
  }
  // The span only points into values, so the record has to live through the call; a temporary
  // passed as read(copy, record()) does.
  bool read(GameObject* b, const Record& values) {
    StreamRecord r{std::span<const Value>(values)};
    return stream(b).readRecord(r);
  }
  // The active children of a named child of the bike.
  static std::vector<int> shown(GameObject* b, const char* part) {
    std::vector<int> on;
    GameObject* p = b->findChild(Name(part));
    for (int i = 0; p && i < p->childCount(); ++i)
      if (p->child(i)->activeSelf()) on.push_back(i);
    return on;
  }
  static std::string helmet(GameObject* b) {
    GameObject* head = b->findChild(Name("Driver"))->findChild(Name("Head"));
    return head->getComponentInChildren<SpriteRenderer>(true)->pictureName();
  }

  test::TrackScene world;
  GameObject* followed = nullptr;
  ClaimCounter* claims = nullptr;
  GameObject* owner = nullptr;
  GameObject* copy = nullptr;
};

TEST_F(StreamTest, RecordIsNineTypedValuesInOrderAndDressesTheCopy) {
  verkkotiedot& own = stream(owner);
  own.mymessage = "moi";
  own.myscore = 12.5f;
  own.pitch = 1.25f;
  const Record values = record();
  const Record expected = {Value(5), Value(4), Value(1), Value(3), Value(2), Value(std::string("moi")),
                                       Value(0), Value(12.5f), Value(1.25f)};
  EXPECT_EQ(values, expected);

  ASSERT_TRUE(read(copy, values));
  stream(copy).dressCopy("Sami");
  // The child numbers fit groups of five stages: rims 1 give child 1, tyres 3 give 5 + 3 = 8, and
  // on the front wheel brakes 4 give 10 + 4 = 14.
  EXPECT_EQ(shown(copy, "WhellB"), (std::vector<int>{1, 8}));
  EXPECT_EQ(shown(copy, "WheelF"), (std::vector<int>{1, 8, 14}));
  EXPECT_EQ(shown(copy, "putkiparent"), (std::vector<int>{2}));
  EXPECT_FLOAT_EQ(copy->findChild(Name("EngineSound"))->getComponent<AudioSourceComponent>()->pitch(), 1.25f);
  EXPECT_EQ(helmet(copy), "rider_helmet");
  EXPECT_TRUE(claims->claimants.empty());
  EXPECT_FLOAT_EQ(stream(copy).myscore, 12.5f);
}

TEST_F(StreamTest, RecordOfOtherOrderOrTypesChangesNothing) {
  // The pitch before the score and the message as a number; then one with the last value missing.
  const Record swapped = {Value(7), Value(1), Value(1), Value(1), Value(1), Value(3), Value(0), Value(1.f), Value(2.f)};
  const Record cut = {Value(7), Value(1), Value(1), Value(1), Value(1), Value(std::string("x")), Value(0), Value(1.f)};
  for (const Record* values : {&swapped, &cut}) {
    EXPECT_FALSE(read(copy, *values));
    // Both records begin with bike 7, so a reader that stored values as it went would leave 7 here
    // instead of 5.
    EXPECT_EQ(stream(copy).mopo, 5);  // as the copy's own start read it
    EXPECT_EQ(stream(copy).mymessage, "");
  }
}

TEST_F(StreamTest, CrownFlagGildsTheHelmetAndHasTheFollowedBikeCheckEveryRecord) {
  stream(owner).oonkokingi = 1;
  // The same crowned record goes over twice, and the claim must be made both times, not just when
  // the flag changes.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(read(copy, record()));
    stream(copy).dressCopy("Aino");
  }
  EXPECT_EQ(helmet(copy), "rider_helmet_gold");
  EXPECT_EQ(claims->claimants, (std::vector<std::string>{"Aino", "Aino"}));

  stream(owner).oonkokingi = 0;
  ASSERT_TRUE(read(copy, record()));
  stream(copy).dressCopy("Aino");
  EXPECT_EQ(helmet(copy), "rider_helmet");
  EXPECT_EQ(claims->claimants.size(), 2u);
}

TEST_F(StreamTest, ChatLineShowsTheBubbleAndAnEmptyOneHidesIt) {
  GameObject* bubble = owner->child(0);
  stream(owner).sendmymessagee("Hei!");
  EXPECT_TRUE(bubble->activeSelf());
  EXPECT_EQ(bubble->localPosition(), (Vec3{0, 2, 0}));
  EXPECT_EQ(bubble->child(0)->getComponent<TextMesh>()->text, "Hei!");

  // The copy shows it with the next record; an empty line hides it on both.
  ASSERT_TRUE(read(copy, record()));
  stream(copy).dressCopy("Sami");
  EXPECT_TRUE(copy->child(0)->activeSelf());
  stream(owner).sendmymessagee("");
  EXPECT_FALSE(bubble->activeSelf());
  // The owner reacts to its own line at once; the copy still shows the old one until a new record
  // is read and dressed.
  EXPECT_TRUE(copy->child(0)->activeSelf());
  ASSERT_TRUE(read(copy, record()));
  stream(copy).dressCopy("Sami");
  EXPECT_FALSE(copy->child(0)->activeSelf());
}

TEST_F(StreamTest, StagesFromAnotherDeviceOutsideTheFiveSwitchNothingOn) {
  verkkotiedot& c = stream(copy);
  // Valid stages run from 0 to 4, so 5 is the first one past the end. A check on the child number
  // alone would not do: with groups of five, a stage of 9 or -1 can land in a neighbouring group.
  c.osakaytossa2 = 9;
  c.osakaytossa4 = -1;
  c.osakaytossa5 = 5;
  c.osakaytossa0 = 400;
  c.dressCopy("Sami");
  EXPECT_TRUE(shown(copy, "WhellB").empty());
  EXPECT_TRUE(shown(copy, "WheelF").empty());
  EXPECT_TRUE(shown(copy, "putkiparent").empty());
}

class StreamOutsideTheRaceTest : public StreamTest {
 protected:
  StreamOutsideTheRaceTest() : StreamTest(1) {}
};

// The fixture's constructor has already run the first frame here, so getComponent is asked
// directly; stream() would dereference null.
TEST_F(StreamOutsideTheRaceTest, ComponentIsGoneAfterItsFirstFrame) {
  EXPECT_EQ(owner->getComponent<verkkotiedot>(), nullptr);
  EXPECT_EQ(copy->getComponent<verkkotiedot>(), nullptr);
}

}  // namespace
}  // namespace mopo
