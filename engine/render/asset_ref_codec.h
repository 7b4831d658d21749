// How a scene file's resource path is read into an AssetRef field
// (asset_ref.h): for the .cpp files that describe such fields.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/render/asset_ref.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/resources.h"

namespace engine {

// A type may offer `static std::shared_ptr<T> StandIn(std::string_view path)`:
// what a field gets (with a logged error) when its asset cannot be loaded.
template <class T>
struct FieldCodec<AssetRef<T>> : PlainCodec {
  static bool Read(AssetRef<T>& v, const JsonIn& in, LoadContext& ctx, std::string& e) {
    if (in.kind() == JsonIn::Kind::Null) {
      v = nullptr;
      return true;
    }
    std::string path;
    if (!in.GetStringInto(path)) {
      e = std::string("expected a resource path, found ") + in.KindName();
      return false;
    }
    if (!ctx.resources) {
      e = "resources cannot be loaded here";
      return false;
    }
    if (T* asset = LoadRenderAsset<T>(*ctx.resources, path)) {
      v = asset;
      return true;
    }
    if constexpr (requires { T::StandIn(std::string_view{}); }) {
      v = T::StandIn(path);
      Debug::LogError(ctx.where + ": " + T::kTypeName + " \"" + path +
                      "\" could not be loaded; a default one stands in");
      return true;
    } else {
      e = std::string(T::kTypeName) + " \"" + path + "\" could not be loaded";
      return false;
    }
  }
};

}  // namespace engine
