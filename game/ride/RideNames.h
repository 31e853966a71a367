#pragma once
// The riding scene's objects that its rules find by name, written once for the scene's builder and the
// rules. Every name in `all` is in every riding scene once it has started; the special modes add theirs.
// The scene test finds each of them in the loaded scene.
#include "game/SceneNames.h"

namespace mopo::ridenames {

// The camera follows the bike; its children 0 and 1 are the sky sets. Reward labels are made under the HUD.
inline constexpr const char* MainCamera = names::MainCamera;
inline constexpr const char* Canvas = names::Canvas;  // the HUD
inline constexpr const char* mopo = "mopo";           // the rider's own bike

// The HUD.
inline constexpr const char* coins = "coins";
inline constexpr const char* coinsparent = "coinsparent";
inline constexpr const char* FuelSystem = "FuelSystem";  // the medal progress bar
inline constexpr const char* Fuel = "Fuel";
inline constexpr const char* FuelText = "FuelText";
inline constexpr const char* mitalikuva = "mitalikuva";
inline constexpr const char* Warning = "Warning";
inline constexpr const char* Accelerator = "Accelerator";  // the throttle pedal
inline constexpr const char* FlipLeft = "FlipLeft";        // the brake pedal

// The result panel and its parts.
inline constexpr const char* voittopanel = "voittopanel";
inline constexpr const char* voittobackimage = "voittobackimage";
inline constexpr const char* victoryimage = "victoryimage";
inline constexpr const char* victorytext = "victorytext";
inline constexpr const char* nextlevelbutton = "nextlevelbutton";
inline constexpr const char* nextlevelbuttontext = "nextlevelbuttontext";
inline constexpr const char* resulttitle = "resulttitle";  // the panel's title, one for each ending
inline constexpr const char* resultpaid = "resultpaid";    // what the run paid
inline constexpr const char* tulos = "tulos";  // the back-end client and its board label
// The run's recorder (and, for a replay, its player); the bike hands itself to it at its start.
inline constexpr const char* runtape = "runtape";
// Keeps the run's replay for the records it set, for the back-end client to send with them.
inline constexpr const char* recordkeeper = "recordkeeper";

// Set-up, effects, sounds and scenery.
inline constexpr const char* trackmanager = "trackmanager";
inline constexpr const char* maa = "maa";  // the loaded track
inline constexpr const char* alkupaikka = "alkupaikka";  // the start point
inline constexpr const char* kyytilaisparent = "kyytilaisparent";
inline constexpr const char* sound1 = "sound1";
inline constexpr const char* Rays = "Rays";
inline constexpr const char* takaliikkuja = "takaliikkuja";
inline constexpr const char* takaliikkuja2 = "takaliikkuja2";
inline constexpr const char* etuliikkuja = "etuliikkuja";
inline constexpr const char* etuliikkuja2 = "etuliikkuja2";

inline constexpr const char* all[] = {
    MainCamera,
    Canvas,
    mopo,
    coins,
    coinsparent,
    FuelSystem,
    Fuel,
    FuelText,
    mitalikuva,
    Warning,
    Accelerator,
    FlipLeft,
    voittopanel,
    voittobackimage,
    victoryimage,
    victorytext,
    nextlevelbutton,
    nextlevelbuttontext,
    resulttitle,
    resultpaid,
    tulos,
    trackmanager,
    maa,
    alkupaikka,
    kyytilaisparent,
    sound1,
    Rays,
    takaliikkuja,
    takaliikkuja2,
    etuliikkuja,
    etuliikkuja2,
};

// Only in their modes: the police car of the chase, the wheelbarrow and its packet holder of the delivery.
inline constexpr const char* police = "police";
inline constexpr const char* wheelkarry = "wheelkarry";
inline constexpr const char* pakettipohja2 = "pakettipohja2";
inline constexpr const char* chase[] = {police};
inline constexpr const char* delivery[] = {wheelkarry, pakettipohja2};
// The templates the set-up places them from (each makes an object of its own name), and the delivery's
// rider name label.
inline constexpr const char* playernamefolloow = "playernamefolloow";
inline constexpr const char* actorTemplates[] = {police, wheelkarry, playernamefolloow};
// Track n is the template "maa<n>", an online scenery set t "maa998<t>"; the placed track is named maa.
inline constexpr const char* onlineSceneryPrefix = "maa998";

// Tags the rules tell things apart by.
inline constexpr const char* PlayerTag = names::PlayerTag;  // every bike's body
inline constexpr const char* GroundTag = names::GroundTag;  // track surfaces
inline constexpr const char* coinTag = "coin";
inline constexpr const char* finishTag = "maali";     // the finish trigger; scenery tracks have none
inline constexpr const char* gateTag = "porttiosa2";  // gate pieces, on the tracks that have gates
inline constexpr const char* policeTag = "police";    // the chase's police car
inline constexpr const char* tags[] = {PlayerTag, GroundTag};
inline constexpr const char* finishTags[] = {finishTag};  // ordinary tracks
inline constexpr const char* chaseTags[] = {policeTag};

// Each bike's parts that the rules find by name: the part display switches their children on, the
// garage's preview silences the engine and the turbo (bike 12 only), the passenger sits by the rider.
inline constexpr const char* bikeTemplatePrefix = "mopo";  // bike n is the template "mopo<n>"
inline constexpr const char* putkiparent = "putkiparent";
inline constexpr const char* etuiskariparent = "etuiskariparent";
inline constexpr const char* WheelF = "WheelF";
inline constexpr const char* WhellB = "WhellB";
inline constexpr const char* Driver = "Driver";
inline constexpr const char* EngineSound = "EngineSound";
inline constexpr const char* turboaani = "turboaani";
inline constexpr const char* bikeParts[] = {putkiparent, etuiskariparent, WheelF, WhellB, Driver, EngineSound};

// Label templates the rules put under the HUD.
inline constexpr const char* newRecordLabel = "coinlappunewrecord";
inline constexpr const char* flipLabel = "coinlappuflip";
inline constexpr const char* labelTemplates[] = {newRecordLabel, flipLabel};

// Operations sent by name because their receiver may be a type the sender cannot include: a canister
// fills whatever "Player" drives through it (the riding bike here, the race car in the races).
inline constexpr const char* AddFuel = "AddFuel";
// The delivery's steps the bike sends itself by name, so that every component on the bike that knows
// them takes part: the start of the packet mode and a hard front landing.
inline constexpr const char* otakohdemaahan = "otakohdemaahan";
inline constexpr const char* koskeenytrengas = "koskeenytrengas";

// The online ride's chat: the field its line is typed in and the operation the followed bike's state
// stream takes it by. Both come with the room networking; no scene has them yet.
inline constexpr const char* chatField = "InputField";
inline constexpr const char* sendmymessagee = "sendmymessagee";

// The back-end client that a run end hands its records to, with the board label beside the result
// panel. Its operations, by the board and whether the run set a new record there.
inline constexpr const char* dailyNewRecord = "gotoleadernowsaveta2";
inline constexpr const char* dailyNoRecord = "gotoleadernowsaveta2b";
inline constexpr const char* chaseNewRecord = "gotoleadernowsaveta2c";   // the monthly board
inline constexpr const char* chaseNoRecord = "gotoleadernowsaveta2bc";
inline constexpr const char* deliveryNewRecord = "gotoleadernowsaveta2cc";  // the weekly board
inline constexpr const char* deliveryNoRecord = "gotoleadernowsaveta2bcc";

}  // namespace mopo::ridenames
