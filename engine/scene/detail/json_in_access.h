// Engine-private bridge between JsonIn and the simdjson element it wraps.
// Only the scene loader, the field codecs and resource loaders include this.
#pragma once

#include <simdjson.h>

#include <new>
#include <type_traits>

#include "engine/scene/field_codec.h"

namespace engine {

// JsonIn holds the element in place and copies it as bytes.
static_assert(sizeof(simdjson::dom::element) <= 16 && alignof(simdjson::dom::element) <= 8);
static_assert(std::is_trivially_copyable_v<simdjson::dom::element> &&
              std::is_trivially_destructible_v<simdjson::dom::element>);

struct JsonInAccess {
  static const simdjson::dom::element& Get(const JsonIn& in) {
    return *std::launder(reinterpret_cast<const simdjson::dom::element*>(in.storage_));
  }
  static JsonIn Make(const simdjson::dom::element& element) {
    JsonIn in{JsonIn::Unset{}};
    new (in.storage_) simdjson::dom::element(element);
    return in;
  }
};

}  // namespace engine
