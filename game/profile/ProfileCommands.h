#pragma once
// Script commands on the profile store: set-profile KEY int|float|text VALUE, get-profile KEY.
namespace mopo {

class ScriptRunner;
class ProfileStore;

void addProfileCommands(ScriptRunner& runner, ProfileStore& store);

}  // namespace mopo
