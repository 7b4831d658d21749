#include "engine/camera/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/outline.h"
#include "engine/render/particle_system.h"
#include "engine/render/prop.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

namespace engine {

void RegisterRenderTypes() {
  // Components.
  Types().Register<Camera>();
  Types().Register<Light>();
  Types().Register<MeshRenderer>();
  Types().Register<SpriteRenderer>();
  Types().Register<LineRenderer>();
  Types().Register<ParticleSystem>();
  Types().Register<Outline>();
  // Assets.
  Types().Register<Material>();
  Types().Register<Sprite>();
  Types().Register<Prop>();
}

}  // namespace engine
