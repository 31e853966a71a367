/*
 * Keeps a button's caption in step with one integer in the profile store. Both start and a press
 * end in show, which reads the stored value anew.
 */
#include "game/garage/GhostSwitch.h"

#include "engine/core/Engine.h"
#include "engine/core/RefFields.h"
#include "engine/core/TypeInfo.h"
#include "engine/ui/Text.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

const TypeInfo& GhostSwitch::staticType() {
  static const TypeInfo t = TypeBuilder<GhostSwitch>("GhostSwitch").op("vaihdaghost", &GhostSwitch::vaihdaghost).build();
  return t;
}

void GhostSwitch::start() { show(); }

void GhostSwitch::vaihdaghost() {
  auto* profile = engine().services().get<ProfileStore>();
  if (!profile) return;
  // A stored 1 becomes 0; 0 or another value becomes 1.
  profile->setInt(keys::ghostsoff, profile->getInt(keys::ghostsoff) == 1 ? 0 : 1);
  show();
}

void GhostSwitch::show() {
  auto* profile = engine().services().get<ProfileStore>();
  // Without a store the caption reads "GHOSTS ON".
  const bool off = profile && profile->getInt(keys::ghostsoff) == 1;
  if (caption) caption->setText(off ? "GHOSTS OFF" : "GHOSTS ON");
}

}  // namespace mopo
