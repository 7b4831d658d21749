// Scene and template files (JSON) into live objects.
//
// The format is described with an example in docs/scene-format.md. Loading
// never throws and never crashes on bad data: every problem is logged as an
// error naming the file, the object and the field, the bad part is skipped
// (a field keeps its default, an unknown component is left out, a malformed
// object is left out with its children) and the rest loads.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/game_object.h"

namespace engine {

class Resources;
class World;

// A parsed file, kept while its objects are built.
class SceneDocument {
 public:
  SceneDocument();
  ~SceneDocument();
  SceneDocument(SceneDocument&&) noexcept;
  SceneDocument& operator=(SceneDocument&&) noexcept;

  // False with a message naming the file (and the place, for bad JSON).
  bool ParseFile(const std::filesystem::path& file, std::string& error);
  bool ParseText(std::string_view text, std::string name, std::string& error);
  const std::string& name() const { return name_; }  // file name, for messages
  JsonIn root() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
};

// What a template file's own ids and slots stand for, so that a scene can
// reach into a copy of it ({"in": 500, "id": 531}) and bind its slots.
struct TemplateIndex {
  struct Entry {
    HandleId object, component;  // in the template (no component: the id names the object)
  };
  std::unordered_map<int64_t, Entry> ids;
  std::vector<std::pair<std::string, HandleId>> slots;  // slot name, stand-in object
};

struct BuildResult {
  std::vector<GameObject*> roots;
  int errors = 0;
  TemplateIndex index;  // filled for a template build
};

class SceneLoader {
 public:
  SceneLoader(World& world, Resources* resources) : world_(world), resources_(resources) {}

  // Builds the document's objects. Scene objects enter the lifecycle (Awake,
  // OnEnable) once all of them exist and their references are resolved;
  // template objects stay out of it.
  BuildResult Build(const SceneDocument& doc, ObjectHome home);
  BuildResult LoadFile(const std::filesystem::path& file, ObjectHome home);
  BuildResult LoadText(std::string_view text, std::string name, ObjectHome home);

 private:
  World& world_;
  Resources* resources_;
};

}  // namespace engine
