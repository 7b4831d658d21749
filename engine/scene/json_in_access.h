// Engine-private bridge between JsonIn and the simdjson element it wraps.
// Only the scene loader and resource loaders include this.
#pragma once

#include <simdjson.h>

#include "engine/scene/field_codec.h"

namespace engine {

struct JsonInAccess {
  static const simdjson::dom::element& Get(const JsonIn& in);
  static JsonIn Make(const simdjson::dom::element& element);
};

}  // namespace engine
