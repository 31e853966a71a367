#pragma once
// A track button. On a page of "levelmenu2" the page fill gives it a track and refreshes it with
// `checkme`: "Level " + place on child 0, the medal stars on child 1. Elsewhere (special modes, the
// online lobby) its track and `unlocked` are scene values. A press while unlocked stores the track
// under "maa" and opens "bikemenu".
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace mopo {

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui
class ProfileStore;

class levelbutton : public Component {
  MOPO_COMPONENT(levelbutton)
 public:
  int mylevel = 0;   // the track number stored on a press
  int unlocked = 0;  // a press acts only while this is 1
  int stars = 0;     // the stars last read for the track, 0 to 3
  // Scene values: pictures (by name) for one, two and three stars and for none.
  std::string star1;
  std::string star2;
  std::string star3;
  std::string tyhja;

  // Reads the stars of `mylevel` and redraws the label and the star picture; opens the button.
  void checkme();
  // Bound to the button's click.
  void clickme();

  void start() override;

 private:
  void findParts();

  ProfileStore* profile_ = nullptr;
  bool found_ = false;
  Ref<ui::Button> button_;
  Ref<ui::Text> label_;
  Ref<ui::Image> starImage_;
  Ref<GameObject> bikemenu_;
};

}  // namespace mopo
