#pragma once
// Ground for a side-scrolling track: one edge chain (tagged "Ground") for physics and a row of
// generated vector pictures that fill the ground below its surface with dirt and a grass edge.
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mopo {

class GameObject;
class Scene;

struct TerrainLook {
  float depth = 9.f;        // how far the dirt reaches below the chunk's lowest point, metres
  float chunkWidth = 16.f;  // metres of ground per picture
  int order = -10;
};

// Builds the object "name" holding the ground's collider and its pictures. `surface` runs left to
// right (increasing x); the collider gets it reversed, so bodies land on it from above. The pictures
// are added to the art library once per `name` and reused when the scene is built again.
GameObject& buildTerrain(Scene& scene, const std::string& name, const std::vector<Vec2>& surface,
                         const TerrainLook& look = {});

// The JSON art file of the pictures for `surface` (exposed for tests and tools).
std::string terrainPicturesJson(const std::string& prefix, const std::vector<Vec2>& surface, const TerrainLook& look,
                                std::vector<std::pair<std::string, Vec2>>* placements = nullptr);

}  // namespace mopo
