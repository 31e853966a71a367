#pragma once
// Which object layers collide with which. Symmetric, 32 layers.
#include <array>
#include <cstdint>

namespace mopo {

class LayerMatrix {
 public:
  static constexpr int kLayers = 32;
  // Other riders' bikes in online races live on this layer and pass through each other.
  static constexpr int kGhostLayer = 8;

  LayerMatrix();
  void set(int a, int b, bool collide);
  bool collides(int a, int b) const { return (rows_[index(a)] >> index(b)) & 1u; }
  // Bit i is set when `layer` collides with layer i.
  std::uint32_t mask(int layer) const { return rows_[index(layer)]; }

 private:
  static std::size_t index(int layer) { return static_cast<std::size_t>(layer & 31); }
  std::array<std::uint32_t, kLayers> rows_;
};

}  // namespace mopo
