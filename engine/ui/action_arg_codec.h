// An action's argument as a designer field (button bindings, animation
// events): a JSON int, float, bool or string; null or absent for none.
// 2 reads as an int, 2.5 (or 2.0) as a float; World::CallAction converts
// between the two where the action wants the other.
#pragma once

#include <string>

#include "engine/scene/field_codec.h"
#include "engine/scene/reflection.h"

namespace engine {

template <>
struct FieldCodec<ActionArg> : PlainCodec {
  static bool Read(ActionArg& v, const JsonIn& in, LoadContext& ctx, std::string& error);
};

}  // namespace engine
