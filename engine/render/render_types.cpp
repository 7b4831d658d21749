// The render module's types by name for scene files, and the descriptions of
// its types that have no .cpp of their own (lights, outlines, sprites).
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
#include "engine/scene/reflector.h"

namespace engine {

// The quoted names are the ones scene files use, so changing a string breaks existing files, while
// a member can be renamed freely.
void Light::Reflect(Reflector<Light>& r) {
  r.Field("type", &Light::type)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("cullingMask", &Light::cullingMask);
}

// The renderers to outline need no field: renderers() looks them up in the hierarchy on each call.
void Outline::Reflect(Reflector<Outline>& r) {
  r.Field("color", &Outline::color).Field("width", &Outline::width).Field("mode", &Outline::mode);
}

// The run-time picture is not described, so a sprite made by Create does not carry its image
// through these fields.
void Sprite::Reflect(Reflector<Sprite>& r) {
  r.Field("name", &Sprite::name)
      .Field("texture", &Sprite::texture)
      .Field("size", &Sprite::size)
      .Field("pivot", &Sprite::pivot)
      .Field("pixelsPerUnit", &Sprite::pixelsPerUnit)
      .Field("border", &Sprite::border);
}

// Puts the types in the shared Types() registry. ParticleBurst and PropPart are not registered
// here: they serve as list elements of ParticleSystem and Prop, whose members already fix their
// type.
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

KNK_REFLECTED(engine::Light)
KNK_REFLECTED(engine::Outline)
KNK_REFLECTED(engine::Sprite)
