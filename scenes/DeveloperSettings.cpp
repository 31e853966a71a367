/*
 * Answers false when no DeveloperSettings service is provided, otherwise its tools flag.
 */
#include "scenes/DeveloperSettings.h"

#include "engine/core/Engine.h"

namespace mopo {

bool developerTools(Engine& engine) {
  const DeveloperSettings* settings = engine.services().get<DeveloperSettings>();
  return settings && settings->tools;
}

}  // namespace mopo
