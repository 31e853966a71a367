#include "game/tracks/startanim.h"

#include "engine/core/GameObject.h"
#include "engine/core/PictureListField.h"
#include "engine/ui/Image.h"

namespace mopo {

const TypeInfo& startanim::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<startanim>("startanim")
                     .field("mytimer", &startanim::mytimer)
                     .field("numeromenossa", &startanim::numeromenossa)
                     .field("vaihtonumero", &startanim::vaihtonumero)
                     .build();
    t.addField(pictureListField("kuvat", &startanim::kuvat));
    return t;
  }();
  return info;
}

void startanim::start() { image_ = gameObject().getComponent<ui::Image>(); }

void startanim::fixedUpdate() {
  mytimer += 1;
  if (!(mytimer > static_cast<float>(vaihtonumero))) return;
  mytimer = 0;
  if (numeromenossa <= 4) {
    numeromenossa += 1;
    // A list shorter than the cycle leaves the picture as it is rather than reading past its end.
    // The image resolves the name through the art library's table, once every period at most.
    if (ui::Image* image = image_.get(); image && numeromenossa < static_cast<int>(kuvat.size()))
      image->setPicture(kuvat[numeromenossa]);
  } else {
    numeromenossa = -1;
    mytimer = -50;
  }
}

}  // namespace mopo
