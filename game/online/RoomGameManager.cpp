#include "game/online/RoomGameManager.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RefFields.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/net/rooms/NetworkedView.h"
#include "engine/net/rooms/RoomNetwork.h"
#include "engine/platform/DeviceClock.h"
#include "engine/ui/InputField.h"
#include "game/Numbering.h"
#include "game/online/KingRace.h"
#include "game/online/KingRaceNames.h"
#include "game/online/RaceRejoin.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {
namespace {

using net::rooms::Properties;

const Name kStartPlace(kingnames::alkupaikka);
const Name kCanvas(kingnames::Canvas);
const Vec3 kLabelPlace{100, 100, 0};
const Vec3 kPanelShown{0, 0, 0};
const Vec3 kPanelHidden{9990, 9990, 0};
// A failed attempt (no answer, no route) is tried again this much later, within the keep time.
constexpr double kRetrySeconds = 1.0;
constexpr double kSeatRenewSeconds = 1.0;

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
                                   .readonly("reconnecting", [](const R& c) { return Value(refName(c.reconnecting)); })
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
  input_ = engine().services().get<Input>();
  // 1. This device has the race loaded.
  rooms_->client().setProperties(Properties{{kingnames::PlayerLoadedLevel, net::rooms::Value(true)}});
  if (!ownObjectsBack()) createRider();
  showReconnecting(false);
  keepSeat();
  startCountdownWhenAllLoaded();
}

void RoomGameManager::update() {
  if (!rooms_ || toLobby_) return;
  const double now = engine().time().unscaledTime;
  followBackground();
  if (reconnecting_) return keepReconnecting(now);
  if (now < nextSeatAt_) return;
  nextSeatAt_ = now + kSeatRenewSeconds;
  auto* profile = engine().services().get<ProfileStore>();
  auto* clock = engine().services().get<DeviceClock>();
  if (profile && clock && rooms_->client().room()) online::touchRaceSeat(*profile, online::deviceSeconds(clock->now()));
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

bool RoomGameManager::ownObjectsBack() {
  net::rooms::RoomClient& client = rooms_->client();
  const net::rooms::RoomState* room = client.room();
  if (!room) return false;
  const net::rooms::RoomPlayer* me = room->player(client.actor());
  const auto kept = me ? online::keptRecordOf(*me) : std::nullopt;
  bool any = false;
  for (const auto& [id, object] : room->objects) {
    if (object.owner != client.actor()) continue;
    any = true;
    net::rooms::NetworkedView* view = rooms_->view(id);
    if (!view) continue;
    view->gameObject().setName(rooms_->nickname());
    // Built where it was created: the record flag goes back to where the room record put it.
    if (kept && view->templateName() == kingnames::flagTemplate) view->gameObject().setPosition(kept->flag);
  }
  return any;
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

void RoomGameManager::keepSeat() {
  auto* profile = engine().services().get<ProfileStore>();
  auto* clock = engine().services().get<DeviceClock>();
  if (profile && clock) online::keepRaceSeat(*profile, rooms_->client(), online::deviceSeconds(clock->now()));
}

void RoomGameManager::toLobby() {
  if (auto* profile = engine().services().get<ProfileStore>()) online::clearRaceSeat(*profile);
  reconnecting_ = false;
  if (toLobby_) return;
  toLobby_ = true;
  engine().loadScene(kLobbyScene);
}

void RoomGameManager::onLeftRoom() {
  // Left on purpose: nothing to come back to.
  if (auto* profile = engine().services().get<ProfileStore>()) online::clearRaceSeat(*profile);
  rooms_->client().disconnect();
}

void RoomGameManager::onDisconnected(net::rooms::Reason reason, const std::string&) {
  // A drop keeps the place for the keep time; being sent away or leaving does not.
  if (reason == net::rooms::Reason::None && rooms_->client().canRejoin() && !toLobby_) return beginReconnecting();
  toLobby();
}

void RoomGameManager::onRefused(net::rooms::MessageType request, net::rooms::Reason, const std::string&) {
  if (request != net::rooms::MessageType::Rejoin) return;
  toLobby();
  rooms_->client().disconnect();
}

void RoomGameManager::onJoinedRoom(bool rejoined) {
  if (!rejoined || !reconnecting_) return;
  reconnecting_ = false;
  showReconnecting(false);
  keepSeat();
}

// ---- coming back --------------------------------------------------------------------------------------

// A phone stopping the game in the background ends its connection as a lost network would; coming
// to the front again tries to rejoin at once.
void RoomGameManager::followBackground() {
  if (!input_ || input_->inBackground() == background_) return;
  background_ = input_->inBackground();
  if (!background_) {
    // Frames stood still meanwhile: one attempt at least, and the service says whether it was too late.
    nextTryAt_ = engine().time().unscaledTime;
    giveUpAt_ = std::max(giveUpAt_, nextTryAt_ + 2 * kRetrySeconds);
    return;
  }
  keepSeat();
  rooms_->client().drop();
}

void RoomGameManager::beginReconnecting() {
  const double now = engine().time().unscaledTime;
  // A failed attempt reports another drop: the keep time still counts from the first.
  if (!reconnecting_) {
    reconnecting_ = true;
    giveUpAt_ = now + online::kPlayerKeepMs / 1000.0;
    nextTryAt_ = now;
    showReconnecting(true);
    log::info("rooms: the connection dropped, reconnecting");
  } else {
    nextTryAt_ = now + kRetrySeconds;
  }
}

void RoomGameManager::keepReconnecting(double now) {
  net::rooms::RoomClient& client = rooms_->client();
  if (now >= giveUpAt_) {
    toLobby();
    client.disconnect();
    return;
  }
  if (!client.canRejoin() && !client.connecting()) return toLobby();  // the place was given up
  // Never from inside the drop's own report: an attempt that fails at once reports again.
  if (background_ || client.connecting() || client.connected() || now < nextTryAt_) return;
  nextTryAt_ = now + kRetrySeconds;
  client.rejoin();
}

void RoomGameManager::showReconnecting(bool shown) {
  if (reconnecting) reconnecting->setLocalPosition(shown ? kPanelShown : kPanelHidden);
}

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
