/*
 * Looks up built-in shaders by name and runs them with per-material parameters. Material::find()
 * picks a table entry and lets it write its defaults into the new material; setters then change
 * those values, and apply() passes the material to the shader's function, which reads them back
 * and draws on the target.
 */
#include "engine/render/Material.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/render/RenderTarget.h"

namespace mopo {
namespace {

const Name kOpacity("_opacity");
const Name kColor("_color");

void fadeDefaults(Material& m) {
  m.setFloat(kOpacity, 1.f);
  m.setColor(kColor, Color{0, 0, 0, 1});
}

// Scene * opacity + colour * (1 - opacity) is the colour blended over the scene with alpha 1 - opacity.
void fadeApply(const Material& m, RenderTarget& target) {
  Color c = m.getColor(kColor);
  // An opacity of 0.25 with an opaque colour covers the screen at alpha 0.75; an opacity of 1
  // gives 0 and draws nothing. An opacity never set would read as 0 and cover the scene fully,
  // hence the default of 1.
  float alpha = (1.f - clamp01(m.getFloat(kOpacity))) * clamp01(c.a);
  if (alpha <= 0.f) return;
  target.fillScreen({c.r, c.g, c.b, alpha});
}

// Materials keep a pointer to their entry here, which stays valid because the table lives as long
// as the program.
constexpr std::array<Shader, 1> kShaders{{
    {"Hidden/FadeCameraShader", fadeDefaults, fadeApply},
}};

template <class T>
const T* lookup(const std::vector<std::pair<Name, T>>& list, Name key) {
  for (const auto& [name, value] : list)
    if (name == key) return &value;
  return nullptr;
}

template <class T>
void store(std::vector<std::pair<Name, T>>& list, Name key, T value) {
  // Overwriting in place keeps one entry per name, so repeated writes do not grow the list and
  // lookup() finds the current value.
  for (auto& [name, v] : list)
    if (name == key) {
      v = value;
      return;
    }
  list.emplace_back(key, value);
}

}  // namespace

Material Material::find(std::string_view shaderName) {
  auto it = std::find_if(kShaders.begin(), kShaders.end(), [&](const Shader& s) { return s.name == shaderName; });
  if (it == kShaders.end()) {
    log::warning("no shader named " + std::string(shaderName) + "; its material will do nothing");
    return Material(std::string(shaderName), nullptr);
  }
  Material m(std::string(shaderName), &*it);
  it->setDefaults(m);
  return m;
}

void Material::setFloat(Name property, float value) { store(floats_, property, value); }

float Material::getFloat(Name property) const {
  const float* v = lookup(floats_, property);
  return v ? *v : 0.f;
}

void Material::setColor(Name property, Color value) { store(colors_, property, value); }

Color Material::getColor(Name property) const {
  const Color* v = lookup(colors_, property);
  return v ? *v : Color{};
}

bool Material::hasFloat(Name property) const { return lookup(floats_, property) != nullptr; }
bool Material::hasColor(Name property) const { return lookup(colors_, property) != nullptr; }

void Material::apply(RenderTarget& target) const {
  if (shader_) shader_->apply(*this, target);
}

}  // namespace mopo
