// Resources by path from the content folder's resources/ directory:
// templates (prefabs) and settings assets now; materials, sounds and sprites
// register their loaders the same way.
//
// A path is relative, without extension, and may not leave the folder
// ("LoadingScreen", "Props/Cup"); the file is <path>.json. Loaded resources are
// cached for the whole run.
//
// Files are looked up along the content search path: the designers' content
// folder first, then the folder the build generates (imported props, sounds,
// pictures: <build>/content-gen, which mirrors content/'s layout). A file in
// the designers' folder hides a generated one of the same path.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/scene/reflection.h"
#include "engine/scene/scene_loader.h"

namespace engine {

class GameObject;
class World;
struct LoadContext;

class Resources {
 public:
  Resources(World& world, std::filesystem::path contentDir, std::filesystem::path generatedDir = {});
  ~Resources();

  const std::filesystem::path& contentDir() const { return contentDir_; }
  const std::filesystem::path& generatedDir() const { return generatedDir_; }
  // The file for a resource path: the first along the search path that
  // exists, else the one in the designers' folder (so messages name it).
  // Empty (with `error`) when the path is unsafe.
  std::filesystem::path Resolve(std::string_view path, std::string_view extension, std::string& error) const;
  // A content-relative file (scenes, the build list) along the search path,
  // refusing paths that leave the folder.
  std::filesystem::path ContentFile(std::string_view relative, std::string& error) const;

  // An object read from a resource file by `read` (a mesh file), cached by
  // path and extension for the run; null, and remembered as missing, when
  // there is no such file or `read` returns null (it logs why).
  template <class T, class Read>
  std::shared_ptr<const T> LoadFile(std::string_view path, std::string_view extension, Read read) {
    std::string key = std::string(path) + std::string(extension);
    if (auto it = files_.find(key); it != files_.end()) return std::static_pointer_cast<const T>(it->second);
    std::string error;
    std::filesystem::path file = Resolve(path, extension, error);
    std::shared_ptr<const T> made;
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) made = read(file);
    files_.emplace(std::move(key), made);
    return made;
  }

  // The root of a loaded template: never ticked, never found; clone it with
  // Instantiate. Null (with a logged error) when missing or unreadable.
  GameObject* LoadTemplate(std::string_view path);
  // The ids and slots of a loaded template's file; null for an object that is
  // no template root.
  const TemplateIndex* IndexOf(const GameObject& templateRoot) const;

  // A settings asset: {"type": "<TypeName>", "fields": {...}} read into a T.
  template <class T>
  T* LoadAsset(std::string_view path) {
    void* p = LoadAssetOf(path, TypeInfo::Of<T>(), [] { return std::shared_ptr<void>(std::make_shared<T>()); });
    return static_cast<T*>(p);
  }

 private:
  // The first of content/<rel> and generated/<rel> that exists, else the first.
  std::filesystem::path Along(const std::filesystem::path& rel) const;
  void* LoadAssetOf(std::string_view path, const TypeInfo& type, std::shared_ptr<void> (*make)());

  World& world_;
  std::filesystem::path contentDir_;
  std::filesystem::path generatedDir_;
  std::map<std::string, std::shared_ptr<const void>, std::less<>> files_;
  std::map<std::string, HandleId, std::less<>> templates_;
  std::map<uint64_t, TemplateIndex> indexes_;  // by the template root's handle
  std::set<std::string, std::less<>> loading_;  // templates being built now: one may not contain itself
  std::map<std::string, std::shared_ptr<void>, std::less<>> assets_;
};

namespace codec {
// An object field given as a string names a template: "LoadingScreen".
bool ReadTemplateRef(ObjectRef& ref, std::string_view path, LoadContext& ctx, std::string& error);
}  // namespace codec

}  // namespace engine
