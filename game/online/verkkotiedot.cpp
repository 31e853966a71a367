/*
 * Carries a rider's look, chat line and score from the owner's bike to its copies on other
 * devices. start() hooks the component into the bike's state stream and fills the bike number and
 * part stages from the profile. After that serialize() either writes the fields out, or reads a
 * record into them and has dressCopy() apply them to the bike's children. The fields are the only
 * link between reading and dressing. writeRecord() and readRecord() must agree on the order and
 * type of every value.
 */
#include "game/online/verkkotiedot.h"

#include "engine/audio/AudioSourceComponent.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "game/online/BikeDress.h"
#include "game/online/KingRaceNames.h"
#include "game/online/OnlinePieces.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {
namespace {

// Built once, since dressCopy() compares them with the name id of each child on every record it
// applies.
const Name kEngineSound(kingnames::EngineSound);
const Name kDriver(kingnames::Driver);
const Name kHead(kingnames::Head);
const Name kMainCamera(kingnames::MainCamera);
const Vec3 kBubblePlace{0, 2, 0};

}  // namespace

const TypeInfo& verkkotiedot::staticType() {
  using V = verkkotiedot;
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<V>("verkkotiedot")
                     .field("mopo", &V::mopo)
                     .field("osakaytossa2", &V::osakaytossa2)
                     .field("osakaytossa4", &V::osakaytossa4)
                     .field("osakaytossa5", &V::osakaytossa5)
                     .field("osakaytossa0", &V::osakaytossa0)
                     .field("mymessage", &V::mymessage)
                     .field("myscore", &V::myscore)
                     .field("oonkokingi", &V::oonkokingi)
                     .field("kultainenpotta", &V::kultainenpotta)
                     .field("normipotta", &V::normipotta)
                     .field("pitch", &V::pitch)
                     .op("sendmymessagee", &V::sendmymessagee)
                     .build();
    // The object reference is added after build(), so the info is put together in a local that can
    // still change.
    t.addField(objectRefField("camera", &V::camera));
    return t;
  }();
  return info;
}

void verkkotiedot::start() {
  // 1. The stream belongs to the online race; elsewhere the component goes at the end of this frame.
  if (scene().index() != kingnames::kOnlineScene) gameObject().removeComponent(*this);
  // The bike's stream carries this component after the ones observed before it.
  view_ = gameObject().getComponent<net::rooms::NetworkedView>();
  if (view_) view_->observe(this);
  // 2-4. The camera, the bike and its stages: what the others see of this rider.
  camera = scene().find(kMainCamera);
  auto* profile = engine().services().get<ProfileStore>();
  // Without a profile the bike number and stages keep their zeros, but the view already observes
  // this component.
  if (!profile) return;
  mopo = profile->getInt(keys::mopo);
  // The keys contain the bike number, so mopo has to be read first. Field numbers are not slot
  // numbers: on bike 3, osakaytossa4 comes from slot 3, "part3inuse3", and osakaytossa5 from slot
  // 4, "part4inuse3".
  osakaytossa2 = profile->getInt(keys::partInUse(2, mopo));
  osakaytossa4 = profile->getInt(keys::partInUse(3, mopo));
  osakaytossa5 = profile->getInt(keys::partInUse(4, mopo));
  osakaytossa0 = profile->getInt(keys::partInUse(0, mopo));
}

// The values carry no names, only their position: a value added, dropped or moved here needs the
// same change in readRecord().
void verkkotiedot::writeRecord(net::rooms::StreamRecord& w) const {
  w.writeInt(mopo);
  w.writeInt(osakaytossa5);
  w.writeInt(osakaytossa4);
  w.writeInt(osakaytossa2);
  w.writeInt(osakaytossa0);
  w.writeText(mymessage);
  w.writeInt(oonkokingi);
  w.writeFloat(myscore);
  w.writeFloat(pitch);
}

bool verkkotiedot::readRecord(net::rooms::StreamRecord& r) {
  // Read whole first: a record cut short or of other types must not leave a half-dressed copy.
  const int bike = r.readInt();
  const int brakes = r.readInt();
  const int rims = r.readInt();
  const int tyres = r.readInt();
  const int exhaust = r.readInt();
  std::string message = r.readText();
  const int king = r.readInt();
  const float score = r.readFloat();
  const float enginePitch = r.readFloat();
  // One check after all nine reads is enough, because no field has been touched yet.
  if (!r.ok()) return false;
  mopo = bike;
  osakaytossa5 = brakes;
  osakaytossa4 = rims;
  osakaytossa2 = tyres;
  osakaytossa0 = exhaust;
  mymessage = std::move(message);
  oonkokingi = king;
  myscore = score;
  pitch = enginePitch;
  return true;
}

void verkkotiedot::serialize(net::rooms::StreamRecord& stream, const net::rooms::StreamInfo& info) {
  if (stream.isWriting()) {
    writeRecord(stream);
    return;
  }
  // A record that fails to read skips the dressing too, so the copy keeps its last look. An info
  // without a view gives an empty nickname.
  if (readRecord(stream)) dressCopy(info.view ? info.view->ownerNickname() : std::string());
}

void verkkotiedot::dressCopy(const std::string& ownerNickname) {
  GameObject& bike = gameObject();
  // 1-3. Wheels and exhaust.
  dressStages(bike, {osakaytossa2, osakaytossa4, osakaytossa5, osakaytossa0});
  for (int i = 0; i < bike.childCount(); ++i) {
    GameObject& c = *bike.child(i);
    // 4. The engine sound plays at the owner's pitch.
    if (c.nameId() == kEngineSound) {
      if (auto* src = c.getComponent<AudioSourceComponent>()) src->setPitch(pitch);
    } else if (c.nameId() == kDriver) {
      // 5. The helmet; a rider who claims the crown has the followed bike look again.
      if (oonkokingi == 1)
        setHelmets(bike, kultainenpotta);
      else
        setHelmets(bike, normipotta, normipottaTint);
      for (int j = 0; j < c.childCount(); ++j) {
        GameObject& head = *c.child(j);
        if (head.nameId() != kHead || oonkokingi != 1) continue;
        // The claim goes to the bike the camera follows, which need not be this one. If any link
        // from camera to CrownClaims is missing, the claim is dropped; nothing remembers it, so
        // each later record with the flag at 1 makes it again.
        auto* follower = camera ? camera->getComponent<FollowedBike>() : nullptr;
        GameObject* followed = follower ? follower->followedBike() : nullptr;
        if (auto* claims = followed ? followed->getComponent<CrownClaims>() : nullptr) claims->kerrouuskunkku(ownerNickname);
      }
    }
  }
  showBubble();
}

// Shows the line on this device at once; the others get it when writeRecord() next sends the
// field. An empty message hides the bubble.
void verkkotiedot::sendmymessagee(const std::string& msgg) {
  mymessage = msgg;
  showBubble();
}

// Finds the bubble and its text by position, not by name, so both must stay the first child of
// their parent.
void verkkotiedot::showBubble() {
  GameObject* bubble = gameObject().child(0);
  if (!bubble) return;
  if (mymessage.empty()) {
    bubble->setActive(false);
    return;
  }
  bubble->setActive(true);
  bubble->setLocalPosition(kBubblePlace);
  if (GameObject* words = bubble->child(0))
    if (auto* text = words->getComponent<TextMesh>()) text->text = mymessage;
}

}  // namespace mopo
