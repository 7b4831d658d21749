// A chaser light along two rows of meshes: one mesh of each row at a time is
// tinted with the highlight colour, then given back the first row's colour,
// and the highlight moves on to the next index. Runs by itself from start.
#pragma once

#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/component.h"

namespace game {

class NavigationFlare : public engine::Component {
 public:
  static constexpr const char* kTypeName = "NavigationFlare";
  static void Reflect(engine::Reflector<NavigationFlare>& r);

  void Start() override;

  std::vector<engine::Ref<engine::MeshRenderer>> navRow;
  std::vector<engine::Ref<engine::MeshRenderer>> navRow2;  // lit at the same index as navRow
  float transitionDelay = 0.5f;                             // seconds each index stays lit
  bool flareActive = true;
  engine::Color transitionColor = engine::Color::white();

 private:
  engine::Routine Chase();
};

}  // namespace game
