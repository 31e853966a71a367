#pragma once
// The garage's objects that its rules find by name, written once for the scene's builder and the rules.
// Every name here is also in `all`, which the scene test finds one by one in the loaded garage.
#include "game/SceneNames.h"
#include "game/tracks/PreviewNames.h"

namespace mopo::garagenames {

inline constexpr const char* MainCamera = names::MainCamera;  // the daily bonus's coin sounds
inline constexpr const char* Canvas = names::Canvas;  // the menu operations and the bike preview's labels

// Panels (shown and hidden by moving them).
inline constexpr const char* levelmenu = "levelmenu";
inline constexpr const char* levelmenu2 = "levelmenu2";
inline constexpr const char* bikemenu = "bikemenu";
inline constexpr const char* shopmenu = "shopmenu";
inline constexpr const char* namemenu = "namemenu";
inline constexpr const char* leaderboardmenu = "leaderboardmenu";
inline constexpr const char* dailybonusmenu = "dailybonusmenu";

// Controls and labels.
inline constexpr const char* Dropdownranking = "Dropdownranking";
inline constexpr const char* InputField = "InputField";
inline constexpr const char* enternameohje = "enternameohje";
inline constexpr const char* rahanappi = "rahanappi";
inline constexpr const char* toplay = "toplay";
inline constexpr const char* coins = "coins";
inline constexpr const char* coins2 = "coins2";
inline constexpr const char* cloudsave = "cloudsave";  // the balance and the bike to the cloud record
inline constexpr const char* cloudload = "cloudload";  // and the balance back
inline constexpr const char* recoverycodetext = "recoverycodetext";  // the player's own recovery code
inline constexpr const char* recoveryfield = "recoveryfield";  // a code typed from another device
inline constexpr const char* recoveryuse = "recoveryuse";
inline constexpr const char* rankplace = "rankplace";  // the player's own place on the board shown
// The restarting boards, the place of the button for the previous version of the one shown, and back to
// the board's top.
inline constexpr const char* rankdaily = "rankdaily";
inline constexpr const char* rankweekly = "rankweekly";
inline constexpr const char* rankmonthly = "rankmonthly";
inline constexpr const char* rankprevious = "rankprevious";
inline constexpr const char* ranktop = "ranktop";
inline constexpr const char* rankghost = "rankghost";  // the board's top rider as a ghost
inline constexpr const char* rankghosttext = "rankghosttext";  // what became of that ghost
inline constexpr const char* ghostswitch = "ghostswitch";  // the bike menu's switch for ghosts
inline constexpr const char* daybuttons[8] = {"daybutton1", "daybutton2", "daybutton3", "daybutton4",
                                              "daybutton5", "daybutton6", "daybutton7", "daybutton8"};

// The bike preview: where the bike stands, its labels, and the five groups of stage buttons.
inline constexpr const char* renderplace = previewnames::renderplace;
inline constexpr const char* bikename = previewnames::bikename;
inline constexpr const char* odo = previewnames::odo;
inline constexpr const char* bikewheelie = previewnames::bikewheelie;
inline constexpr const char* const (&partsparents)[5] = previewnames::partsparents;

// Sounds and music.
inline constexpr const char* sound1 = "sound1";
inline constexpr const char* musat = "musat";

inline constexpr const char* all[] = {
    MainCamera,      Canvas,          levelmenu,
    levelmenu2,      bikemenu,        shopmenu,
    namemenu,        leaderboardmenu, dailybonusmenu,
    Dropdownranking, InputField,      enternameohje,
    rahanappi,       toplay,          coins,
    coins2,          daybuttons[0],   daybuttons[1],
    daybuttons[2],   daybuttons[3],   daybuttons[4],
    daybuttons[5],   daybuttons[6],   daybuttons[7],
    renderplace,     bikename,        odo,
    bikewheelie,     partsparents[0], partsparents[1],
    partsparents[2], partsparents[3], partsparents[4],
    sound1,          musat,           cloudsave,
    cloudload,       rankplace,       recoverycodetext,
    recoveryfield,   recoveryuse,     rankdaily,
    rankweekly,      rankmonthly,     rankprevious,
    ranktop,         rankghost,       rankghosttext,
};

}  // namespace mopo::garagenames
