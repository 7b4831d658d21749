/*
 * Turns resource paths into files and loads templates and settings assets from them, each kept
 * once loaded. A path is checked, then looked up in the designers' folder and the generated one.
 * Templates go through SceneLoader, whose build can call back into LoadTemplate for the templates
 * it names, so loading is re-entrant. Assets are read straight into a typed object by its
 * reflected fields. Failures are logged and return null without being cached, so the next request
 * tries again.
 */
#include "engine/scene/resources.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"
#include "engine/scene/reflector.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"

namespace engine {

Resources::Resources(World& world, std::filesystem::path contentDir, std::filesystem::path generatedDir)
    : world_(world), contentDir_(std::move(contentDir)), generatedDir_(std::move(generatedDir)) {}

Resources::~Resources() = default;

namespace {

// Refuses absolute paths and paths that go up ("..").
bool Inside(std::string_view relative, std::string& error) {
  std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute()) {
    error = "\"" + std::string(relative) + "\" is not a path inside the content folder";
    return false;
  }
  // Compares whole path parts: "a/../b" is refused, while a name such as "a..b" passes.
  for (const auto& part : rel)
    if (part == "..") {
      error = "\"" + std::string(relative) + "\" leaves the content folder";
      return false;
    }
  return true;
}

}  // namespace

std::filesystem::path Resources::Along(const std::filesystem::path& rel) const {
  std::filesystem::path designers = contentDir_ / rel;
  std::error_code ec;  // a name too long for the system reads as missing, it does not throw
  if (generatedDir_.empty() || std::filesystem::exists(designers, ec)) return designers;
  std::filesystem::path generated = generatedDir_ / rel;
  return std::filesystem::exists(generated, ec) ? generated : designers;
}

std::filesystem::path Resources::ContentFile(std::string_view relative, std::string& error) const {
  if (!Inside(relative, error)) return {};
  return Along(std::filesystem::path(relative));
}

std::filesystem::path Resources::Resolve(std::string_view path, std::string_view extension, std::string& error) const {
  const std::string relative = std::string("resources/") + std::string(path);
  if (!Inside(relative, error)) return {};
  // The extension is appended as text, so a dot in the name survives: "Cup.v2" gives
  // "resources/Cup.v2.json".
  return Along(std::filesystem::path(relative + std::string(extension)));
}

GameObject* Resources::LoadTemplate(std::string_view path) {
  // The cache holds handles, not pointers: once a root has been destroyed its handle finds
  // nothing, and the file is loaded again.
  if (auto it = templates_.find(path); it != templates_.end()) {
    if (GameObject* o = world_.GetObject(it->second)) return o;
    templates_.erase(it);
  }
  std::string error;
  std::filesystem::path file = Resolve(path, ".json", error);
  if (file.empty()) {
    Debug::LogError("Template " + error);
    return nullptr;
  }
  std::error_code ec;  // a name too long for the system reads as missing, it does not throw
  if (!std::filesystem::exists(file, ec)) {
    Debug::LogError("Template \"" + std::string(path) + "\" not found (" + file.string() + ")");
    return nullptr;
  }
  // A template enters the cache only after its build, so if A contains B and B contains A, the
  // inner request for A would recurse without end. Here it gets null instead.
  if (loading_.count(path)) {
    Debug::LogError("Template \"" + std::string(path) + "\" refers to itself (" + file.string() + ")");
    return nullptr;
  }
  SceneLoader loader(world_, this);
  // Nested loads add and remove their own entries meanwhile; a std::set iterator stays valid
  // through that.
  auto loading = loading_.emplace(path).first;
  BuildResult built = loader.LoadFile(file, ObjectHome::Template);
  loading_.erase(loading);
  // Also reached when the file could not be parsed, which LoadFile has already logged.
  if (built.roots.empty()) {
    Debug::LogError(file.string() + ": a template needs one root object");
    return nullptr;
  }
  if (built.roots.size() > 1) {
    Debug::LogError(file.string() + ": a template has one root object; only the first is used");
    for (size_t i = 1; i < built.roots.size(); ++i) world_.DestroyImmediate(*built.roots[i]);
  }
  templates_.emplace(std::string(path), built.roots.front()->handle());
  indexes_[RefRemap::Key(built.roots.front()->handle())] = std::move(built.index);
  return built.roots.front();
}

// The pointer stays valid while further templates load, since std::map does not move its entries;
// the scene builder relies on this until its references are resolved.
const TemplateIndex* Resources::IndexOf(const GameObject& templateRoot) const {
  auto it = indexes_.find(RefRemap::Key(templateRoot.handle()));
  return it == indexes_.end() ? nullptr : &it->second;
}

void* Resources::LoadAssetOf(std::string_view path, const TypeInfo& type, std::shared_ptr<void> (*make)()) {
  // The type name is part of the key, so a hit needs no type check before LoadAsset casts the
  // pointer.
  std::string key = type.name() + ":" + std::string(path);
  if (auto it = assets_.find(key); it != assets_.end()) return it->second.get();
  std::string error;
  std::filesystem::path file = Resolve(path, ".json", error);
  if (file.empty()) {
    Debug::LogError("Asset " + error);
    return nullptr;
  }
  SceneDocument doc;
  if (!doc.ParseFile(file, error)) {
    Debug::LogError(error);
    return nullptr;
  }
  JsonIn root = doc.root(), v;
  std::string typeName;
  if (!root.Member("type", v) || !v.GetStringInto(typeName) || typeName != type.name()) {
    Debug::LogError(file.string() + ": expected an asset of type \"" + type.name() + "\"");
    return nullptr;
  }
  std::shared_ptr<void> asset = make();
  if (root.Member("fields", v)) {
    LoadContext ctx;
    ctx.file = file.string();
    ctx.where = file.string();
    ctx.resources = this;
    std::string err;
    // A failed read is only logged: the asset is still cached and returned with the values it
    // holds.
    if (!ReadRecord(asset.get(), type, v, ctx, err)) Debug::LogError(file.string() + ": " + err);
    // No scene is built here, so there are no ids to resolve against. Templates named by path do
    // work, through ctx.resources.
    if (!ctx.pending.empty()) Debug::LogError(file.string() + ": an asset cannot refer to scene objects");
  }
  void* p = asset.get();
  assets_.emplace(std::move(key), std::move(asset));
  return p;
}

namespace codec {
// The reference is to the shared template root itself, not a copy, and is left untouched on
// failure.
bool ReadTemplateRef(ObjectRef& ref, std::string_view path, LoadContext& ctx, std::string& error) {
  if (!ctx.resources) {
    error = "templates cannot be loaded here";
    return false;
  }
  GameObject* t = ctx.resources->LoadTemplate(path);
  if (!t) {
    error = "template \"" + std::string(path) + "\" could not be loaded";
    return false;
  }
  ref = ObjectRef(t);
  return true;
}
}  // namespace codec

}  // namespace engine
