#include "game/online/RoomGameManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/ui/InputField.h"
#include "game/Numbering.h"
#include "game/online/KingRace.h"
#include "game/online/KingRaceNames.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {
namespace {

using net::rooms::Properties;

const Name kStartPlace(kingnames::alkupaikka);
const Name kCanvas(kingnames::Canvas);
const Vec3 kLabelPlace{100, 100, 0};

bool loadedLevel(const net::rooms::RoomPlayer& p) {
  const net::rooms::Value* v = p.property(kingnames::PlayerLoadedLevel);
  const bool* b = v ? std::get_if<bool>(v) : nullptr;
  return b && *b;
}

}  // namespace

const TypeInfo& RoomGameManager::staticType() {
  using R = RoomGameManager;
  static const TypeInfo info = TypeBuilder<R>("RoomGameManager")
                                   .readonly("mymessage", [](const R& c) { return Value(refName(c.mymessage)); })
                                   .op("laitaviesti", &R::laitaviesti)
                                   .op("spawntulos", &R::spawntulos)
                                   .build();
  return info;
}

void RoomGameManager::start() {
  rooms_ = engine().services().get<net::rooms::RoomNetwork>();
  if (!rooms_) {
    log::warning("the race scene has no room network");
    return;
  }
  rooms_->addListener(this);
  // 1. This device has the race loaded.
  rooms_->client().setProperties(Properties{{kingnames::PlayerLoadedLevel, net::rooms::Value(true)}});
  createRider();
  startCountdownWhenAllLoaded();
}

void RoomGameManager::onDestroy() {
  if (rooms_) rooms_->removeListener(this);
}

void RoomGameManager::createRider() {
  // 2. The bike chosen in the garage.
  auto* profile = engine().services().get<ProfileStore>();
  const int n = profile ? profile->getInt(keys::mopo) : 0;
  log::info("StartGame!");
  // 3-4. Side by side from the start place, one place further right per rider in the room.
  GameObject* start = scene().find(kStartPlace);
  const Vec3 p = start ? start->position() : Vec3{};
  const int c = static_cast<int>(rooms_->players().size());
  const std::string& nick = rooms_->nickname();
  const Vec3 at[] = {bikeStartPlace(p, c), p + Vec3(0, 100, 0), p + Vec3(0, 2, 0)};
  const std::string templates[] = {kingnames::bikeTemplatePrefix + std::to_string(n), kingnames::flagTemplate,
                                   kingnames::nameTagTemplate};
  for (int i = 0; i < 3; ++i)
    if (GameObject* o = rooms_->instantiate(templates[i], at[i], {0, 0, 0})) o->setName(nick);
}

void RoomGameManager::startCountdownWhenAllLoaded() {
  net::rooms::RoomClient& client = rooms_->client();
  const net::rooms::RoomState* room = client.room();
  if (!room || !client.isMaster() || room->countdownRunning) return;
  const auto players = rooms_->players();
  if (players.empty() || !std::all_of(players.begin(), players.end(), loadedLevel)) return;
  client.startCountdown();
}

// ---- leaving ----------------------------------------------------------------------------------------

void RoomGameManager::onLeftRoom() { rooms_->client().disconnect(); }

void RoomGameManager::onDisconnected(net::rooms::Reason, const std::string&) { engine().loadScene(kLobbyScene); }

void RoomGameManager::onPropertiesChanged(std::uint32_t, const Properties&) { startCountdownWhenAllLoaded(); }
void RoomGameManager::onPlayerEntered(const net::rooms::RoomPlayer&) { startCountdownWhenAllLoaded(); }
void RoomGameManager::onPlayerLeft(std::uint32_t) { startCountdownWhenAllLoaded(); }
void RoomGameManager::onMasterChanged(std::uint32_t) { startCountdownWhenAllLoaded(); }

// ---- control-bound ----------------------------------------------------------------------------------

void RoomGameManager::laitaviesti() {
  if (!rooms_) return;
  auto* profile = engine().services().get<ProfileStore>();
  const std::string name = profile ? profile->getString(keys::myname) : std::string();
  rooms_->client().setNickname(name + ": " + (mymessage ? mymessage->text() : std::string()) + "*");
}

void RoomGameManager::spawntulos() {
  // A floating label for every rider: networked, so each device builds it under its own canvas (the
  // template puts it there), at the same place from the canvas's centre.
  if (!rooms_) return;
  GameObject* canvas = scene().find(kCanvas);
  const Vec3 at = (canvas ? canvas->position() : Vec3{}) + kLabelPlace;
  if (GameObject* label = rooms_->instantiate(kingnames::coinNotice, at, {0, 0, 0})) label->setLocalPosition(kLabelPlace);
}

}  // namespace mopo
