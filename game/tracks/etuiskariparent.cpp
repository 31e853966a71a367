/*
 * Copies the front wheel's position onto the fork each frame. The fork's rotation is untouched,
 * and a wheel reference that yields nothing leaves the fork where it is.
 */
#include "game/tracks/etuiskariparent.h"

#include "engine/core/GameObject.h"
#include "engine/core/RefFields.h"

namespace mopo {

const TypeInfo& etuiskariparent::staticType() {
  static const TypeInfo info = [] {
    TypeInfo t = TypeBuilder<etuiskariparent>("etuiskariparent").build();
    t.addField(objectRefField("eturengas", &etuiskariparent::eturengas));
    return t;
  }();
  return info;
}

void etuiskariparent::update() {
  if (GameObject* wheel = eturengas.get()) gameObject().setPosition(wheel->position());
}

}  // namespace mopo
