#pragma once
// Tools for the game's developers, off for players. The app turns them on with --dev and offers them
// through engine.services(); scenes that have such tools ask for them while they build.
namespace mopo {

class Engine;

struct DeveloperSettings {
  bool tools = false;  // the shop's money button
};

// True only when the running game was started with developer tools.
bool developerTools(Engine& engine);

}  // namespace mopo
