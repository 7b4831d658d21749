// How a scene file's bindings are read into a UiEvent field (ui_event.h):
// for the .cpp files that describe such fields.
#pragma once

#include <string>

#include "engine/scene/field_codec.h"
#include "engine/ui/action_arg_codec.h"
#include "engine/ui/ui_event.h"

namespace engine {

template <>
struct FieldCodec<BindingTarget> {
  static bool Read(BindingTarget& v, const JsonIn& in, LoadContext& ctx, std::string& error);
  static void Remap(BindingTarget& v, const RefRemap& remap);
};

template <>
struct FieldCodec<UiEvent> {
  static bool Read(UiEvent& v, const JsonIn& in, LoadContext& ctx, std::string& error);  // a list of bindings
  static void Remap(UiEvent& v, const RefRemap& remap);
};

}  // namespace engine
