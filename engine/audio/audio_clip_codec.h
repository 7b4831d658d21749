// A sound clip as a designer field (audio_clip.h): for the .cpp files that
// describe such fields.
#pragma once

#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/scene/field_codec.h"

namespace engine {

// A clip as a designer field: its resource path ("Sounds/Click"), or null.
// A clip that cannot be loaded is logged (naming the field) and left null.
template <>
struct FieldCodec<const AudioClip*> : PlainCodec {
  static bool Read(const AudioClip*& v, const JsonIn& in, LoadContext& ctx, std::string& error);
};

}  // namespace engine
