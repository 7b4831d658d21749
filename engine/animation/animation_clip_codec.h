// A clip as a designer field (animation_clip.h): for the .cpp files that
// describe such fields.
#pragma once

#include <string>

#include "engine/animation/animation_clip.h"
#include "engine/scene/field_codec.h"

namespace engine {

// A clip as a designer field: its resource path ("Anim/PanelIn"), or null.
// A clip that cannot be loaded is logged (naming the field) and left null.
template <>
struct FieldCodec<const AnimationClip*> : PlainCodec {
  static bool Read(const AnimationClip*& v, const JsonIn& in, LoadContext& ctx, std::string& error);
};

}  // namespace engine
