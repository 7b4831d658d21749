// Props: meshes put together from primitives, one asset per prop.
//
// content/resources/Props/Lamp.json:
//   {"type": "Prop", "fields": {"parts": [
//     {"mesh": "Cylinder", "position": [0, 0.5, 0], "scale": [0.2, 0.5, 0.2], "material": 0},
//     {"mesh": "Cone", "position": [0, 1.2, 0], "rotation": [0, 0, 180], "scale": [0.8, 0.5, 0.8], "material": 1}]}}
//
// Each part is a primitive placed by its local pose and scale; parts with the
// same material slot share a sub-mesh, and the prop's bounds are the union of
// its placed parts. A MeshRenderer names a prop by its path ("mesh": "Props/Lamp").
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/scene/reflection.h"

namespace engine {

struct PropPart {
  static constexpr const char* kTypeName = "PropPart";
  static void Reflect(Reflector<PropPart>& r);

  std::string mesh = "Cube";  // a primitive name
  Vec3 position;
  Quat rotation;
  Vec3 scale{1, 1, 1};
  int material = 0;  // the material slot (sub-mesh) the part is drawn with
};

class Prop : public std::enable_shared_from_this<Prop> {
 public:
  static constexpr const char* kTypeName = "Prop";
  static void Reflect(Reflector<Prop>& r);

  // The combined mesh, built on first use and kept with the asset.
  std::shared_ptr<const Mesh> mesh() const;

  std::string name;
  std::vector<PropPart> parts;

 private:
  mutable std::shared_ptr<const Mesh> built_;
};

// Puts the parts together; a part naming no primitive, or a negative slot, is
// logged (under `name`) and left out.
std::shared_ptr<Mesh> BuildPropMesh(const std::vector<PropPart>& parts, const std::string& name);

}  // namespace engine
