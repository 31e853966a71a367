#pragma once
// The pickups every track shares, so they look and behave alike wherever they lie: coins worth 100
// or 200 and the fuel canister.
#include "engine/core/Scene.h"

namespace mopo {

// Dresses `coin` (already placed) as a coin of the given value, named after its picture.
void dressCoin(Scene& scene, GameObject& coin, int value, int order);

// Dresses `can` (already placed) as a canister holding `fuel`. Its picture bobs on a child, so the
// trigger keeps its shape while the canister waits.
void dressCanister(Scene& scene, GameObject& can, float fuel, int order);

}  // namespace mopo
