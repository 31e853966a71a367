/*
 * Shows the profile's install key as a code and stores the key decoded from a typed one; no login
 * happens here, as tulosoma reads the key at its next login.
 */
#include "game/online/recoverycode.h"

#include "engine/core/Engine.h"
#include "engine/net/backend/InstallKey.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/online/tulosoma.h"
#include "game/profile/ProfileKeys.h"
#include "game/profile/ProfileStore.h"

namespace mopo {

const TypeInfo& recoverycode::staticType() {
  static const TypeInfo t = TypeBuilder<recoverycode>("recoverycode").op("usecode", &recoverycode::usecode).build();
  return t;
}

void recoverycode::start() {
  profile_ = engine().services().get<ProfileStore>();
  showCode();
}

void recoverycode::showCode() {
  // installKeyOf creates and stores a key when the profile has none, so showing the code can write
  // to the profile.
  if (profile_ && codetext) codetext->setText(net::recoveryCode(installKeyOf(*profile_)));
}

void recoverycode::say(const char* text) {
  if (message) message->setText(text);
}

void recoverycode::usecode() {
  if (!profile_ || !codefield) return;
  const std::optional<std::string> key = net::installKeyFromRecoveryCode(codefield->text());
  if (!key) {
    say(kRejected);
    return;
  }
  // The next login of every chain goes to the accounts this key made.
  profile_->setString(keys::installkey, *key);
  // Only an accepted code is cleared; a rejected one stays to be corrected.
  codefield->setTextWithoutNotify("");
  showCode();
  say(kAccepted);
}

}  // namespace mopo
