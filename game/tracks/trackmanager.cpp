// The riding-scene set-up. Sections: type table, start (bike, track and targets, passengers and tuning,
// mode actors, online scenery, scenery set), the delayed part display.
//
// Everything here runs once per scene: the name lookups are start-up work, never per step.
#include "game/Numbering.h"
#include "game/tracks/trackmanager.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/online/LobbyRules.h"
#include "game/online/RoomSession.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"
#include "game/ride/MobileCarController.h"
#include "game/ride/RideNames.h"
#include "game/tracks/PartStages.h"
#include "game/tracks/maatieto.h"

namespace mopo {
namespace {

// Tracks up to this number get a local bike in start(). Levels end at 199, but those above 179
// have no track template.
constexpr int kLastSinglePlayerTrack = 999;
constexpr int kLastLevelWithTemplate = 179;
constexpr int kLastLevel = 199;

constexpr Vec3 kOrigin{0, 0, 0};
// Widgets a mode does not use are moved here and stay active.
constexpr Vec3 kOffScreen{9999, 9999, 0};
constexpr Vec3 kBikeFromStart{-1, 0, -1};
constexpr Vec3 kNameLabelFromStart{-1, 0, -1};
constexpr Vec3 kWheelbarrowFromStart{-2, 0, -1};
constexpr Vec3 kPoliceFromStart{-13, 1, -1};
constexpr float kPartsDelay = 0.1f;

const Name kCanvas(ridenames::Canvas);
const Name kStart(ridenames::alkupaikka);
const Name kPassengers(ridenames::kyytilaisparent);
const Name kProgressBar(ridenames::FuelSystem);
const Name kMedalPicture(ridenames::mitalikuva);
const Name kCamera(ridenames::MainCamera);
const Name kFrontMover(ridenames::etuliikkuja);
const Name kFrontMover2(ridenames::etuliikkuja2);
const Name kBikeName(ridenames::mopo);
const Name kTrackName(ridenames::maa);
const Name kWheelbarrow(ridenames::wheelkarry);
const Name kPolice(ridenames::police);

// One band of the ordinary levels: the first track, and the offsets of the three medal targets.
struct Band {
  // Subtracted from the level number to give the index within the band, which picks both the
  // target and the track template.
  int first;
  int offset1, offset2, offset3;
};
// The row is picked by level / 30, so rows must stay in order and cover 30 levels each.
constexpr Band kBands[] = {
    {0, -70, -35, -20},   {30, -50, -35, -20},  {60, -50, -35, -20},
    {90, -30, -20, -10},  {120, -30, -20, -10}, {150, -30, -20, -10},
};

// Who rides along, and how the bike is retuned for the extra weight.
struct Load {
  bool child0 = false;
  bool child1 = false;
  float keulinta = 0;  // added to keulintaarvo
  float massa = 0;     // added to eturenkaanmassaalas
};
// The two numbers are added to the bike's own values, so zeros leave its tuning unchanged.
constexpr Load kNobody{};
constexpr Load kLight{false, true, 0.2f, -0.2f};  // child 1
constexpr Load kHeavy{true, false, -0.2f, 2.f};   // child 0
constexpr Load kBoth{true, true, -0.3f, -0.3f};   // child 1, then child 0

// Both ends are included.
bool within(int n, int from, int to) { return n >= from && n <= to; }

// The ranges do not overlap, so the order of the tests does not matter. Level 117 gives kLight,
// 119 falls through to kNobody, and so does a negative number.
Load loadForLevel(int n) {
  if (within(n, 16, 19) || within(n, 111, 118)) return kLight;
  if (within(n, 30, 59) || within(n, 120, 149)) return kHeavy;
  if (within(n, 60, 89) || within(n, 150, 179)) return kBoth;
  return kNobody;  // 0-15, 20-29, 90-110, 119, 180-996
}

// The daily track's passengers, tuning and scenery by the day variant.
struct DailyDay {
  Load load;
  int tracktype;
};
DailyDay dailyDay(int p) {
  switch (p) {
    case 0: return {kHeavy, 3};
    case 1: return {kNobody, 1};
    case 2: return {kLight, 2};
    case 3: return {kNobody, 3};
    case 4: return {kHeavy, 2};
    // Catches 5 as well as any value outside the cases above.
    default: return {kBoth, 1};
  }
}

// The day variant of the delivery and chase tracks.
int dayVariant(int p) {
  // Gives the same scenery as dailyDay() for each day. The result is 1, 2 or 3, so set 0 does not
  // occur on these tracks.
  if (p == 0 || p == 3) return 3;
  if (p == 2 || p == 4) return 2;
  return 1;
}

// Sky colours of scenery sets 1-3; set 0 keeps the camera's own.
constexpr Color kSkies[] = {
    {0.1529f, 0.6f, 0.9921f, 1},
    {0.1686f, 0.3843f, 0.6313f, 1},
    {0.933f, 0.5803f, 0.8627f, 1},
};

// A null parent is skipped quietly because needed() has already logged it. A missing child is
// logged here.
void switchOn(GameObject* parent, int index) {
  if (!parent) return;
  if (GameObject* c = parent->child(index)) {
    c->setActive(true);
  } else {
    log::warning(parent->name() + " has no child " + std::to_string(index));
  }
}

// A scene object the set-up needs; a missing one is a fault of the scene, reported once.
GameObject* needed(Scene& scene, Name name) {
  GameObject* o = scene.find(name);
  if (!o) log::warning("trackmanager: no scene object " + name.str());
  return o;
}

std::string joinInts(const std::vector<int>& values) {
  std::string text;
  for (int v : values) {
    // The separator goes in front of each number but the first, so 3 and 5 give "3,5" and an empty
    // list gives empty text.
    if (!text.empty()) text += ',';
    text += std::to_string(v);
  }
  return text;
}

}  // namespace

// ---- type table ------------------------------------------------------------------------------------

const TypeInfo& trackmanager::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<trackmanager>("trackmanager")
                     .field("maa", &trackmanager::maa)
                     .field("mopo", &trackmanager::mopo)
                     .field("selectedpart0", &trackmanager::selectedpart0)
                     .field("selectedpart1", &trackmanager::selectedpart1)
                     .field("selectedpart2", &trackmanager::selectedpart2)
                     .field("selectedpart3", &trackmanager::selectedpart3)
                     .field("selectedpart4", &trackmanager::selectedpart4)
                     .field("ruskee", &trackmanager::ruskee)
                     .field("hopee", &trackmanager::hopee)
                     .field("kulta", &trackmanager::kulta)
                     .field("tracktype", &trackmanager::tracktype)
                     .field("paivaon", &trackmanager::paivaon)
                     .field("roomName", &trackmanager::roomName)
                     .routine("osatviiveella", &trackmanager::osatviiveella)
                     .build();
    // The targets read and write as numbers joined by commas.
    t.addField(Field{Name("targets"),
                     [](const Component& c) { return Value{joinInts(static_cast<const trackmanager&>(c).targets)}; },
                     [](Component& c, const Value& v) {
                       const auto* text = std::get_if<std::string>(&v);
                       // Returning false rejects the value; a number that is not held as text is
                       // refused too.
                       if (!text) return false;
                       // Numbers collect in a local list, so a bad entry leaves the current
                       // targets untouched.
                       std::vector<int> values;
                       std::size_t from = 0;
                       while (from < text->size()) {
                         std::size_t comma = text->find(',', from);
                         // The last number has no comma after it, so the end of the text closes
                         // it. For "10,20" the first pass reads up to 2 and restarts at 3, and the
                         // second reads up to 5 and restarts at 6, which ends the loop. An empty
                         // entry between two commas makes stoi throw and the whole value is
                         // refused.
                         if (comma == std::string::npos) comma = text->size();
                         try {
                           values.push_back(std::stoi(text->substr(from, comma - from)));
                         } catch (const std::exception&) {
                           return false;
                         }
                         from = comma + 1;
                       }
                       static_cast<trackmanager&>(c).targets = std::move(values);
                       return true;
                     }});
    return t;
  }();
  return info;
}

// ---- start -----------------------------------------------------------------------------------------

const std::string& trackmanager::medalPicture(int stars) const {
  // Three stars or more give kulta and two give hopee. Everything else gives ruskee, zero
  // included, so a caller must decide for itself whether a medal was earned.
  return stars >= 3 ? kulta : stars == 2 ? hopee : ruskee;
}

// The order matters: the profile supplies the track number that picks the branch, and the branch
// settles tracktype before applyScenery() reads it. Without a ProfileStore the fields keep the
// values they were given.
void trackmanager::start() {
  // 1.
  if (auto* profile = engine().services().get<ProfileStore>()) {
    maa = profile->getInt(keys::maa);
    mopo = profile->getInt(keys::mopo);
    paivaon = profile->getInt(keys::paivaon);
  }

  // 2. Single-player tracks.
  if (maa <= kLastSinglePlayerTrack) {
    // This may be null when the template is missing. The calls below accept that and still build
    // the track and seat the passengers.
    MobileCarController* car = createBike();
    if (maa <= kLastLevel) {
      // On levels the scenery set comes from the created track's maatieto.
      setTrackAndTargets(car);
    } else {
      for (Name n : {kProgressBar, kMedalPicture})
        if (GameObject* o = needed(scene(), n)) o->setLocalPosition(kOffScreen);
    }
    seatAndTune(car);
  }

  // 3. The online race: no bike here, the riders come from the room.
  if (maa == kOnlineTrack) {
    // Must run before createSceneryTrack(), which builds its template name from the tracktype
    // chosen here.
    onlineScenery();
    createSceneryTrack();
  }

  // 4.
  applyScenery();

  // 5.
  if (maa != kOnlineTrack) startRoutine(osatviiveella());
}

// Null until createBike() has made a bike.
GameObject* trackmanager::bike() const { return bike_.get(); }

// The canvas position is provisional, since both callers move the object to the start place
// afterwards. The canvas rotation stays. Without a canvas both fall back to zero.
GameObject* trackmanager::createAtCanvas(const std::string& path) {
  GameObject* canvas = needed(scene(), kCanvas);
  const Vec3 at = canvas ? canvas->position() : kOrigin;
  const Vec3 turn = canvas ? canvas->eulerAngles() : kOrigin;
  return scene().instantiate(path, at, turn);  // a missing template is one warning and nullptr
}

// Without a start object the offset is taken from the origin, so the bike would stand at (-1, 0,
// -1).
Vec3 trackmanager::startPlace(Vec3 offset) {
  GameObject* start = needed(scene(), kStart);
  return (start ? start->position() : kOrigin) + offset;
}

MobileCarController* trackmanager::createBike() {
  GameObject* b = createAtCanvas(ridenames::bikeTemplatePrefix + std::to_string(mopo));
  if (!b) return nullptr;
  b->setPosition(startPlace(kBikeFromStart));
  // The bike's followers, such as police and takatausta, find it by this name and not by its
  // template's name.
  b->setName(kBikeName);
  bike_ = b;
  return b->getComponent<MobileCarController>();
}

void trackmanager::setTrackAndTargets(MobileCarController* car) {
  // This also keeps the band index below within 0 to 5.
  if (maa < 0 || maa > kLastLevelWithTemplate) return;  // 180-199: no track, the bike keeps its targets
  // Level 95 gives band 3, which starts at 90, so i is 5. If targets[5] were 200, the bike would
  // get 170, 180 and 190.
  const Band& band = kBands[maa / 30];
  const int i = maa - band.first;
  // A list too short for this level leaves the bike's own targets in place, and the track is still
  // created.
  if (i < static_cast<int>(targets.size())) {
    if (car) {
      const int base = targets[static_cast<std::size_t>(i)];
      car->target1 = base + band.offset1;
      car->target2 = base + band.offset2;
      car->target3 = base + band.offset3;
    }
  } else {
    log::warning("trackmanager: no target for track template " + std::to_string(i));
  }
  // The template number restarts in each band, so levels 5, 35 and 95 share track 5 and differ in
  // load and medal offsets.
  if (GameObject* track = scene().instantiate(ridenames::maa + std::to_string(i), kOrigin)) {
    track->setName(kTrackName);
    if (auto* info = track->getComponent<maatieto>()) tracktype = info->maatype;
  }
}

// Works out the load first, applies it to the seats and the bike, then creates what the special
// modes need. Tracks that match no case keep kNobody and get no extra actors.
void trackmanager::seatAndTune(MobileCarController* car) {
  Load load = kNobody;
  if (maa <= kLastLevelWithTemplate) {
    load = loadForLevel(maa);
  } else if (maa == kDeliveryTrack) {
    // No passenger is seated; the bike is retuned for the wheelbarrow placed below.
    load = {false, false, -0.4f, 2.f};
  } else if (maa == kDailyTrack) {
    const DailyDay day = dailyDay(paivaon);
    load = day.load;
    // Set here so the switch below can create the matching scenery track.
    tracktype = day.tracktype;
  }

  // The seats are looked up only when someone rides, so a scene without them logs nothing on a
  // solo level.
  if (load.child0 || load.child1) {
    GameObject* seats = needed(scene(), kPassengers);
    if (load.child1) switchOn(seats, 1);
    if (load.child0) switchOn(seats, 0);
  }
  if (car) {
    // These add to the bike's current values, so a second call on the same bike would apply the
    // load twice.
    car->keulintaarvo += load.keulinta;
    car->eturenkaanmassaalas += load.massa;
  }

  switch (maa) {
    case kDeliveryTrack:
      placeActor(ridenames::playernamefolloow, kNameLabelFromStart, Name());
      placeActor(ridenames::wheelkarry, kWheelbarrowFromStart, kWheelbarrow);
      // Must come before createSceneryTrack(), which reads it; the chase case keeps the same
      // order.
      tracktype = dayVariant(paivaon);
      createSceneryTrack();
      break;
    case kDailyTrack:
      placeActor(ridenames::playernamefolloow, kNameLabelFromStart, Name());
      createSceneryTrack();
      break;
    case kChaseTrack:
      tracktype = dayVariant(paivaon);
      createSceneryTrack();
      placeActor(ridenames::police, kPoliceFromStart, kPolice);
      break;
    default:
      break;
  }
}

// An empty name keeps whatever name the template gave the object. A missing template places
// nothing.
void trackmanager::placeActor(const std::string& path, Vec3 fromStart, Name name) {
  GameObject* actor = createAtCanvas(path);
  if (!actor) return;
  actor->setPosition(startPlace(fromStart));
  if (!name.empty()) actor->setName(name);
}

// Needs tracktype settled beforehand. The result takes the same object name as a level's track, so
// a lookup by that name works in either mode.
void trackmanager::createSceneryTrack() {
  if (GameObject* track = scene().instantiate(ridenames::onlineSceneryPrefix + std::to_string(tracktype), kOrigin)) track->setName(kTrackName);
}

void trackmanager::onlineScenery() {
  // The room this device is in names the track; without one the field keeps what it was given.
  if (const net::rooms::RoomClient* rooms = online::roomClient(engine()); rooms && rooms->room())
    roomName = rooms->room()->name;
  auto* profile = engine().services().get<ProfileStore>();
  // A track found in the room name is written to the profile and read back on the next line, so it
  // wins over the stored choice. Otherwise the stored choice stands.
  if (const auto track = online::storedTrackOf(roomName); track && profile) profile->setInt(keys::multitrackis, *track);
  const int chosen = profile ? profile->getInt(keys::multitrackis) : 0;
  // Choice 0 gives set 1, choice 1 gives set 3 and anything else gives set 2. Without a profile
  // the choice is 0.
  tracktype = chosen == 0 ? 1 : chosen == 1 ? 3 : 2;
}

void trackmanager::applyScenery() {
  // The value can come from a scene or a track, and one above 3 would read past the end of kSkies.
  if (tracktype < 0 || tracktype > 3) return;
  if (GameObject* cam = needed(scene(), kCamera)) {
    // Each of the camera's first two children holds one child per scenery set, and the one at this
    // index is switched on. Nothing here switches the others off.
    switchOn(cam->child(0), tracktype);
    switchOn(cam->child(1), tracktype);
    if (tracktype > 0) {
      // The table starts at set 1, hence the shift: set 3 reads entry 2.
      if (auto* camera = cam->getComponent<Camera>()) camera->backgroundColor = kSkies[tracktype - 1];
    }
  }
  switchOn(needed(scene(), kFrontMover), tracktype);
  switchOn(needed(scene(), kFrontMover2), tracktype);
}

// ---- the delayed part display ----------------------------------------------------------------------

Routine trackmanager::osatviiveella() {
  co_await wait(kPartsDelay);
  // Read after the wait, so the stages are those the profile holds at that moment for this bike.
  PartStages stages = PartStages::ofBike(engine().services().get<ProfileStore>(), mopo);
  selectedpart0 = stages.stage[0];
  selectedpart1 = stages.stage[1];
  selectedpart2 = stages.stage[2];
  selectedpart3 = stages.stage[3];
  selectedpart4 = stages.stage[4];
  // The display works from the local stages; the five fields are copies, and changing them later
  // does not alter the bike.
  showPartStages(scene(), stages, /*withFork=*/true);
}

}  // namespace mopo
