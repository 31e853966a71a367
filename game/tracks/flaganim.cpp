/*
 * Counts physics steps and, each time the count passes the limit, steps an index and hands the
 * matching picture to the sprite. Names are resolved to picture ids up front and again when the
 * list is found changed, and an unresolved name is passed on as text.
 */
#include "game/tracks/flaganim.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/PictureListField.h"
#include "engine/render/PictureSource.h"
#include "engine/render/SpriteRenderer.h"

namespace mopo {

const TypeInfo& flaganim::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<flaganim>("flaganim")
                     .field("mytimer", &flaganim::mytimer)
                     .field("numeromenossa", &flaganim::numeromenossa)
                     .field("vaihtonumero", &flaganim::vaihtonumero)
                     .build();
    t.addField(pictureListField("kuvat", &flaganim::kuvat));
    return t;
  }();
  return info;
}

void flaganim::start() {
  sprite_ = gameObject().getComponent<SpriteRenderer>();
  resolve();
}

void flaganim::resolve() {
  resolved_.clear();
  // The copy is taken even when no PictureSource exists, so show() does not retry on every change.
  resolvedNames_ = kuvat;
  if (const PictureSource* source = engine().services().get<PictureSource>())
    for (const std::string& name : kuvat) {
      PictureId id = source->find(name);
      resolved_.emplace_back(id, source->designSize(id));
    }
}

void flaganim::show(int index) {
  SpriteRenderer* sprite = sprite_.get();
  // A list shorter than the cycle leaves the picture as it is rather than reading past its end.
  if (!sprite || index < 0 || index >= static_cast<int>(kuvat.size())) return;
  if (resolvedNames_ != kuvat) resolve();  // the list was written since start
  if (index < static_cast<int>(resolved_.size()) && resolved_[index].first.valid())
    sprite->setPicture(resolved_[index].first, resolved_[index].second);
  else
    sprite->setPicture(kuvat[index]);
}

void flaganim::fixedUpdate() {
  mytimer += 1;
  // The test is strict: with 200, step 201 is the first to pass.
  if (!(mytimer > static_cast<float>(vaihtonumero))) return;
  mytimer = 0;
  if (numeromenossa <= 1) {
    numeromenossa += 1;
    show(numeromenossa);
  } else {
    // Nothing is drawn here, which holds picture 2 for a second period; the next period brings the
    // index to 0.
    numeromenossa = -1;
  }
}

}  // namespace mopo
