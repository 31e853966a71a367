/*
 * Starts with every layer pair colliding except ghost with ghost.
 */
#include "engine/physics/LayerMatrix.h"

namespace mopo {

LayerMatrix::LayerMatrix() {
  rows_.fill(0xffffffffu);
  set(kGhostLayer, kGhostLayer, false);
}

void LayerMatrix::set(int a, int b, bool collide) {
  // Both rows are written so that collides(a, b) equals collides(b, a).
  std::uint32_t bitA = 1u << index(a), bitB = 1u << index(b);
  if (collide) {
    rows_[index(a)] |= bitB;
    rows_[index(b)] |= bitA;
  } else {
    rows_[index(a)] &= ~bitB;
    rows_[index(b)] &= ~bitA;
  }
}

}  // namespace mopo
