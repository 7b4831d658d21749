// A field holding a render asset (a material, a sprite) by path.
//
// In a scene file the field is the asset's path under content/resources
// ("GhostMaterial", "Sprites/Star") or null; asset_ref_codec.h reads it. The
// reference keeps the asset alive: assets are made shared, so a renderer may
// hold one (or a copy made for it) for as long as it likes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/scene/resources.h"

namespace engine {

template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::nullptr_t) {}
  // Shares ownership when the asset is owned by a shared pointer (loaded
  // assets and copies are); otherwise only points at it.
  AssetRef(T* asset) : raw_(asset) {  // NOLINT: a pointer converts to a reference to it
    if constexpr (std::is_base_of_v<std::enable_shared_from_this<T>, T>)
      if (asset) shared_ = asset->weak_from_this().lock();
  }
  AssetRef(std::shared_ptr<T> asset) : shared_(std::move(asset)), raw_(shared_.get()) {}  // NOLINT

  T* get() const { return raw_; }
  T* operator->() const { return raw_; }
  T& operator*() const { return *raw_; }
  explicit operator bool() const { return raw_ != nullptr; }
  bool operator==(const AssetRef& o) const { return raw_ == o.raw_; }

 private:
  std::shared_ptr<T> shared_;
  T* raw_ = nullptr;
};

// Loads the asset of type T at `path` from `resources`, naming it after the
// path when the file gives it no name. Null (logged by the loader) when the
// file is missing, unreadable or holds another type.
template <class T>
T* LoadRenderAsset(Resources& resources, std::string_view path) {
  T* asset = resources.LoadAsset<T>(path);
  if (asset && asset->name.empty()) asset->name = std::string(path);
  return asset;
}

}  // namespace engine
