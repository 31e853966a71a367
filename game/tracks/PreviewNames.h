#pragma once
// The objects the bike preview finds by name in the garage, written once here because the preview's
// rules sit below the garage; the garage's own name header takes them from here.
#include "game/SceneNames.h"

namespace mopo::previewnames {

inline constexpr const char* Canvas = names::Canvas;  // where a new preview bike is made
inline constexpr const char* renderplace = "renderplace";
inline constexpr const char* bikename = "bikename";
inline constexpr const char* odo = "odo";
inline constexpr const char* bikewheelie = "bikewheelie";
inline constexpr const char* partsparents[5] = {"partsparent1", "partsparent2", "partsparent3",
                                                "partsparent4", "partsparent5"};

}  // namespace mopo::previewnames
