#pragma once
// The online track chooser: which of the five online tracks a new room uses ("multitrackis", 0 to 4).
// Every visit starts at track 0.
#include "engine/core/Component.h"

namespace mopo {

class ProfileStore;

class trackselectia : public Component {
  MOPO_COMPONENT(trackselectia)
 public:
  // Bound to the online track buttons with their index; anything outside 0 to 4 picks track 3.
  void selectrack(int trackkk);

  void start() override;

 private:
  ProfileStore* profile_ = nullptr;
};

}  // namespace mopo
