#pragma once
// A full-screen shader with its named parameters. Shaders are built in and found by name:
//   "Hidden/FadeCameraShader": "_opacity" (default 1) blends the scene (at 1) with "_color" (default
//   black, at 0) linearly.
// An unknown shader name gives a material that does nothing (and a warning).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Name.h"

namespace mopo {

class RenderTarget;
class Material;

// A built-in shader: its name, parameter defaults and what it does to a target.
struct Shader {
  std::string_view name;
  void (*setDefaults)(Material&);
  void (*apply)(const Material&, RenderTarget&);
};

class Material {
 public:
  // For start-up: the material of a built-in shader by name.
  static Material find(std::string_view shaderName);

  const std::string& shaderName() const { return shaderName_; }
  // False for a material whose shader was not found; it does nothing.
  bool valid() const { return shader_ != nullptr; }

  // Parameters are keyed by interned names so per-frame writes cost no string work.
  void setFloat(Name property, float value);
  float getFloat(Name property) const;  // 0 when never set
  void setColor(Name property, Color value);
  Color getColor(Name property) const;  // opaque white when never set
  bool hasFloat(Name property) const;
  bool hasColor(Name property) const;

  void apply(RenderTarget& target) const;

 private:
  Material(std::string shaderName, const Shader* shader) : shaderName_(std::move(shaderName)), shader_(shader) {}

  std::string shaderName_;
  const Shader* shader_ = nullptr;
  std::vector<std::pair<Name, float>> floats_;
  std::vector<std::pair<Name, Color>> colors_;
};

}  // namespace mopo
