/*
 * Defines blit where Material is a complete type; the header only forward-declares it.
 */
#include "engine/render/RenderTarget.h"

#include "engine/render/Material.h"

namespace mopo {

void RenderTarget::blit(const Material& material) { material.apply(*this); }

}  // namespace mopo
