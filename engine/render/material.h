// Materials: how a surface is drawn. A colour (alpha included), a blend
// kind, a shader name and named properties (floats, colours and textures by
// path) the shader reads.
//
// content/resources/GhostMaterial.json:
//   {"type": "Material", "fields": {"shader": "Unlit", "color": [1, 1, 1, 0.4], "blend": 1,
//     "floats": {"_Glossiness": 0.2}, "colors": {"_EmissionColor": "#3366FF"},
//     "textures": {"_MainTex": "Textures/Ghost"}}}
//
// A material asset is shared by every renderer that uses it; a renderer that
// asks for its own copy (Renderer::material()) changes only that copy.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/math.h"
#include "engine/scene/reflection.h"

namespace engine {

enum class BlendMode { Opaque = 0, Transparent = 1 };

// Named values of one kind; in a file, a JSON object of name to value.
template <class T>
struct NamedValues {
  std::map<std::string, T, std::less<>> items;
};

class Material : public std::enable_shared_from_this<Material> {
 public:
  static constexpr const char* kTypeName = "Material";
  static void Reflect(Reflector<Material>& r);

  // The property names the main colour and the main texture go by.
  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kMainTex = "_MainTex";

  // Opaque surfaces are drawn first (2000), transparent ones after (3000).
  int renderQueue() const { return blend == BlendMode::Transparent ? 3000 : 2000; }

  // "_Color" is the main colour, `color`.
  bool HasProperty(std::string_view property) const;
  float GetFloat(std::string_view property) const;  // 0 when missing
  void SetFloat(std::string_view property, float value);
  Color GetColor(std::string_view property) const;  // transparent black when missing
  void SetColor(std::string_view property, Color value);
  // A texture by path; empty when missing.
  const std::string& GetTexture(std::string_view property) const;
  void SetTexture(std::string_view property, std::string path);
  const std::string& mainTexture() const { return GetTexture(kMainTex); }

  // A default material: white, opaque, the standard shader.
  static std::shared_ptr<Material> CreateDefault();
  // What stands in for a material asset that cannot be loaded: a default
  // material of its own, named after the path.
  static std::shared_ptr<Material> StandIn(std::string_view path);
  // Drawn in slots that hold no material. Never changes.
  static const Material& Default();

  std::string name;
  std::string shader = "Standard";
  Color color = Color::white();
  BlendMode blend = BlendMode::Opaque;

 private:
  NamedValues<float> floats_;
  NamedValues<Color> colors_;
  NamedValues<std::string> textures_;
};

}  // namespace engine
