#pragma once
// Dressing a rider's bike with its visible part stages and its helmet, shared by the copies' stream
// reader and the own bike's online start. Child layout: verkkotiedot.h.
#include <string>

#include "engine/core/Math.h"

namespace mopo {

class GameObject;

// The stages of the four visible slots; values outside 0..4 switch nothing on.
struct VisibleStages {
  int tyres = 0;    // slot 2
  int rims = 0;     // slot 3
  int brakes = 0;   // slot 4
  int exhaust = 0;  // slot 0
};

// The stage-0 pictures of both wheels and the exhaust go off, then the chosen stages' come on.
// `wheelLayer`, when not negative, puts both wheel objects on that layer as well.
void dressStages(GameObject& bike, const VisibleStages& stages, int wheelLayer = -1);
// Every "Head" of every direct child "Driver" shows `picture` in `tint` (the golden helmet is drawn
// untinted, the ordinary one in the rider's colour).
void setHelmets(GameObject& bike, const std::string& picture, Color tint = {1, 1, 1, 1});

}  // namespace mopo
