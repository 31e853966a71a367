#include "scenes/Scenes.h"

#include "engine/core/Engine.h"
#include "scenes/delivery/DeliveryTemplates.h"
#include "scenes/police/PoliceTemplate.h"
#include "scenes/race/RaceScenes.h"
#include "scenes/garage/GarageScene.h"
#include "scenes/lobby/LobbyScene.h"
#include "scenes/online/OnlineRaceScene.h"
#include "scenes/ride/RideScene.h"
#include "scenes/showcase/ShowcaseScene.h"
#include "scenes/tracks/TrackMap.h"

namespace mopo {

void registerScenes(Engine& engine) {
  // The online scenes join here as they are built.
  registerGarageScene(engine);  // scene 0 "garage"
  registerLobbyScene(engine);  // scene 2 "lobby" and its row templates
  registerShowcase(engine);
  registerRaceScenes(engine);  // the simple race: menu 4, levels 5..7
  registerRideScene(engine);  // scene 1 "ride" and the bike and label templates
  registerTrackTemplates(engine);  // "maa0".."maa29", "maa9981".."maa9983" from assets/tracks/
  registerDeliveryTemplates(engine);  // "wheelkarry" and "playernamefolloow"
  registerPoliceTemplate(engine);  // "police", the chase car of track 999
  registerOnlineRaceScene(engine);  // scene 3 "online" and the race's flags, name tags and notices
}

}  // namespace mopo
