#pragma once
// The garage preview on "bikemenu": builds the chosen bike on "renderplace" with its fitted stages,
// shows its name, odometer and wheelie record, and refreshes the 25 stage buttons ("partsparent1" to
// "partsparent5"), tinting the fitted stage of each slot. The preview is frozen and silent.
#include <array>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace mopo {

namespace ui {
class Image;
class Text;
}  // namespace ui
class ProfileStore;

class bikelogic : public Component {
  MOPO_COMPONENT(bikelogic)
 public:
  int selectedbike = 0;                  // the bike on show
  std::vector<Ref<GameObject>> respawns;  // the "Player" objects the last refresh removed
  std::vector<std::string> bikenames;    // scene value: display name of each bike
  int selectedpart0 = 0;                 // fitted stages of slots 0-4 of the bike on show
  int selectedpart1 = 0;
  int selectedpart2 = 0;
  int selectedpart3 = 0;
  int selectedpart4 = 0;

  void start() override;
  // Replaces the preview with bike `selectedbike` and refreshes the labels and stage buttons.
  void checkbike();
  // The delayed pass, 0.1 s after a refresh: dresses the new preview fully and silences it.
  Routine osatviiveella();

  // "#.#": at most one decimal, no leading zero, nothing at all for a value that rounds to 0.
  static std::string formatOneDecimal(float value);
  static std::string odometerText(float odometer);
  static std::string recordText(float record);

 private:
  struct StageButton {
    Ref<Component> parts;  // a PartStageButton
    Ref<ui::Image> image;
  };
  void findScene();
  void readStages();

  ProfileStore* profile_ = nullptr;
  bool found_ = false;
  Ref<GameObject> canvas_;
  Ref<GameObject> renderplace_;
  Ref<ui::Text> odo_;
  Ref<ui::Text> bikewheelie_;
  Ref<ui::Text> bikename_;
  std::array<std::array<StageButton, 5>, 5> buttons_;  // [group][stage]
};

}  // namespace mopo
