#include "engine/scene/scene_loader.h"

#include <fmt/format.h>

#include <fstream>
#include <map>
#include <set>
#include <utility>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <sstream>

#include "engine/core/log.h"
#include "engine/resources/layers.h"
#include "engine/resources/resources.h"
#include "engine/scene/json_in_access.h"
#include "engine/scene/world.h"

namespace engine {

struct SceneDocument::Impl {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
};

SceneDocument::SceneDocument() : impl_(std::make_unique<Impl>()) {}
SceneDocument::~SceneDocument() = default;
SceneDocument::SceneDocument(SceneDocument&&) noexcept = default;
SceneDocument& SceneDocument::operator=(SceneDocument&&) noexcept = default;

JsonIn SceneDocument::root() const { return JsonInAccess::Make(impl_->root); }

namespace {
// simdjson says what is wrong but not where; ask a second parser for the place.
std::string DescribeBadJson(std::string_view text, simdjson::error_code code) {
  try {
    nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end());
    (void)parsed;
  } catch (const nlohmann::json::parse_error& e) {
    std::string what = e.what();
    auto at = what.find("parse error");
    return at == std::string::npos ? what : what.substr(at);
  } catch (const std::exception& e) {
    return e.what();
  }
  return simdjson::error_message(code);
}
}  // namespace

bool SceneDocument::ParseText(std::string_view text, std::string name, std::string& error) {
  name_ = std::move(name);
  simdjson::padded_string padded(text);
  auto result = impl_->parser.parse(padded);
  if (result.error()) {
    error = name_ + ": not valid JSON: " + DescribeBadJson(text, result.error());
    return false;
  }
  // The parser's own copy of the text backs the elements we keep.
  impl_->root = result.value_unsafe();
  return true;
}

bool SceneDocument::ParseFile(const std::filesystem::path& file, std::string& error) {
  name_ = file.string();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = name_ + ": cannot be opened";
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return ParseText(buffer.str(), file.string(), error);
}

namespace {

// One file's build: ids to objects and components, and the error count.
class Builder {
 public:
  Builder(World& world, Resources* resources, const SceneDocument& doc, ObjectHome home)
      : world_(world), resources_(resources), file_(doc.name()), home_(home) {
    ctx_.file = file_;
    ctx_.resources = resources;
  }

  BuildResult Run(const JsonIn& root) {
    BuildResult result;
    JsonIn objects;
    if (root.kind() != JsonIn::Kind::Object || !root.Member("objects", objects) ||
        objects.kind() != JsonIn::Kind::Array) {
      Error(file_ + ": expected an object with a list \"objects\"");
      result.errors = errors_;
      return result;
    }
    root.ForEachMember([&](std::string_view key, const JsonIn&) {
      if (key != "objects" && key != "name" && key != "format")
        Error(fmt::format("{}: unknown key \"{}\" (ignored)", file_, key));
    });
    for (size_t i = 0; i < objects.size(); ++i)
      if (GameObject* o = BuildObject(objects.at(i), nullptr, fmt::format("objects[{}]", i)))
        result.roots.push_back(o);
    Resolve();
    world_.FinishBuild(result.roots);
    result.errors = errors_;
    return result;
  }

 private:
  void Error(const std::string& message) {
    ++errors_;
    Debug::LogError(message);
  }

  std::string Where(const std::string& object) const { return fmt::format("{}: object '{}'", file_, object); }

  bool ReadId(const JsonIn& in, int64_t& id, const std::string& where) {
    JsonIn v;
    id = 0;
    if (!in.Member("id", v)) return true;
    if (!v.GetInt(id) || id <= 0) {
      Error(where + ": \"id\" must be a positive integer");
      id = 0;
      return false;
    }
    if (ids_.count(id)) {
      Error(fmt::format("{}: id {} is used twice in the file (the second is ignored)", where, id));
      id = 0;
      return false;
    }
    return true;
  }

  GameObject* BuildObject(const JsonIn& in, Transform* parent, const std::string& slot) {
    if (in.kind() != JsonIn::Kind::Object) {
      Error(fmt::format("{}: {} is {}, not an object (skipped)", file_, slot, in.KindName()));
      return nullptr;
    }
    std::string name;
    JsonIn v;
    if (in.Member("name", v) && !v.GetStringInto(name)) {
      Error(fmt::format("{}: {}: \"name\" must be a string (object skipped)", file_, slot));
      return nullptr;
    }
    std::string where = Where(name.empty() ? slot : name);
    int64_t id;
    ReadId(in, id, where);

    GameObject* object = nullptr;
    if (in.Member("template", v)) {
      std::string path;
      if (!v.GetStringInto(path)) {
        Error(where + ": \"template\" must be a path (object skipped)");
        return nullptr;
      }
      GameObject* original = resources_ ? resources_->LoadTemplate(path) : nullptr;
      if (!original) {
        Error(where + ": template \"" + path + "\" could not be loaded (object skipped)");
        return nullptr;
      }
      object = &CloneTemplate(*original, parent);
      if (!name.empty()) object->SetName(name);
    } else {
      object = &world_.CreateForBuild(name, home_, parent);
    }
    if (id) ids_[id] = {object, nullptr};

    in.ForEachMember([&](std::string_view key, const JsonIn& value) {
      std::string err;
      if (key == "name" || key == "id" || key == "template" || key == "components" || key == "children") return;
      if (key == "active") {
        bool active;
        if (codec::ReadBool(active, value, err)) object->SetActive(active);
        else Error(where + ": \"active\": " + err);
      } else if (key == "layer") {
        int layer;
        if (!ReadLayer(value, layer, err)) Error(where + ": \"layer\": " + err);
        else object->SetLayer(layer);
      } else if (key == "tag") {
        std::string tag;
        if (value.GetStringInto(tag)) object->SetTag(tag);
        else Error(where + ": \"tag\" must be a string");
      } else if (key == "position") {
        Vec3 p;
        if (codec::ReadVec3(p, value, err)) object->transform().SetLocalPosition(p);
        else Error(where + ": \"position\": " + err);
      } else if (key == "rotation") {
        Quat q;
        if (codec::ReadQuat(q, value, err)) object->transform().SetLocalRotation(q);
        else Error(where + ": \"rotation\": " + err);
      } else if (key == "scale") {
        Vec3 s;
        if (codec::ReadVec3(s, value, err)) object->transform().SetLocalScale(s);
        else Error(where + ": \"scale\": " + err);
      } else if (key == "overrides") {
        ApplyOverrides(*object, value, where);
      } else {
        Error(fmt::format("{}: unknown key \"{}\" (ignored)", where, key));
      }
    });

    if (in.Member("components", v)) {
      if (v.kind() != JsonIn::Kind::Array) Error(where + ": \"components\" must be a list");
      else
        for (size_t i = 0; i < v.size(); ++i) BuildComponent(*object, v.at(i), where, i);
    }
    if (in.Member("children", v)) {
      if (v.kind() != JsonIn::Kind::Array) Error(where + ": \"children\" must be a list");
      else
        for (size_t i = 0; i < v.size(); ++i)
          BuildObject(v.at(i), &object->transform(), fmt::format("{} child {}", name.empty() ? slot : name, i));
    }
    return object;
  }

  bool ReadLayer(const JsonIn& value, int& layer, std::string& err) {
    std::string named;
    if (value.GetStringInto(named)) {
      layer = LayerMask::NameToLayer(named);
      if (layer < 0) {
        err = "no layer is named \"" + named + "\"";
        return false;
      }
      return true;
    }
    int64_t n;
    if (!codec::ReadInt(n, value, err)) return false;
    if (n < 0 || n > 31) {
      err = "a layer must be from 0 to 31";
      return false;
    }
    layer = static_cast<int>(n);
    return true;
  }

  GameObject& CloneTemplate(const GameObject& original, Transform* parent) {
    // Like Instantiate, but the clone joins this file's build instead of
    // starting its lifecycle on its own.
    return world_.CloneForBuild(original, parent, home_);
  }

  void ApplyOverrides(GameObject& object, const JsonIn& value, const std::string& where) {
    // {"Rotate": {"speed": 3}}: fields of the first component of that type.
    if (value.kind() != JsonIn::Kind::Object) {
      Error(where + ": \"overrides\" must be an object of component types");
      return;
    }
    value.ForEachMember([&](std::string_view typeName, const JsonIn& fields) {
      const TypeInfo* type = Types().Find(typeName);
      Component* c = type ? object.GetComponent(*type) : nullptr;
      if (!c) {
        Error(fmt::format("{}: overrides: the object has no {} component", where, typeName));
        return;
      }
      ReadFields(*c, fields, fmt::format("{}, component '{}'", where, typeName));
    });
  }

  void BuildComponent(GameObject& object, const JsonIn& in, const std::string& where, size_t index) {
    std::string slot = fmt::format("{}, component {}", where, index);
    if (in.kind() != JsonIn::Kind::Object) {
      Error(slot + ": expected an object (skipped)");
      return;
    }
    JsonIn v;
    std::string typeName;
    if (!in.Member("type", v) || !v.GetStringInto(typeName)) {
      Error(slot + ": needs a \"type\" (skipped)");
      return;
    }
    std::string here = fmt::format("{}, component '{}'", where, typeName);
    const TypeInfo* type = Types().Find(typeName);
    if (!type || !type->IsComponent()) {
      Error(here + ": unknown component type (skipped)");
      return;
    }
    int64_t id;
    ReadId(in, id, here);
    Component* c = world_.AddComponent(object, *type);
    if (!c) return;
    if (id) ids_[id] = {&object, c};
    in.ForEachMember([&](std::string_view key, const JsonIn& value) {
      std::string err;
      if (key == "type" || key == "id") return;
      if (key == "enabled") {
        bool enabled;
        if (codec::ReadBool(enabled, value, err)) c->SetEnabled(enabled);
        else Error(here + ": \"enabled\": " + err);
      } else if (key == "fields") {
        ReadFields(*c, value, here);
      } else {
        Error(fmt::format("{}: unknown key \"{}\" (ignored)", here, key));
      }
    });
  }

  void ReadFields(Component& c, const JsonIn& fields, const std::string& here) {
    if (fields.kind() != JsonIn::Kind::Object) {
      Error(here + ": \"fields\" must be an object");
      return;
    }
    fields.ForEachMember([&](std::string_view key, const JsonIn& value) {
      const FieldInfo* f = c.type().FindField(key);
      std::string fieldWhere = fmt::format("{}, field '{}'", here, key);
      if (!f) {
        Error(fieldWhere + ": no such field (ignored)");
        return;
      }
      if (!filled_.emplace(&c, f).second) {
        // A second value would be read over the first while references of
        // the first still wait to be resolved into it.
        Error(fieldWhere + ": given more than once (the first is kept)");
        return;
      }
      ctx_.where = fieldWhere;
      std::string err;
      if (!f->Read(&c, value, ctx_, err)) Error(fieldWhere + ": " + err + " (the default is kept)");
    });
  }

  void Resolve() {
    for (auto& p : ctx_.pending) {
      auto it = ids_.find(p.id);
      if (it == ids_.end()) {
        Error(fmt::format("{}: refers to id {}, which is not in the file (left empty)", p.where, p.id));
        continue;
      }
      std::string err;
      if (!p.assign(it->second.object, it->second.component, err))
        Error(fmt::format("{}: id {} {} (left empty)", p.where, p.id, err));
    }
    ctx_.pending.clear();
  }

  struct Target {
    GameObject* object;
    Component* component;
  };
  World& world_;
  Resources* resources_;
  std::string file_;
  ObjectHome home_;
  LoadContext ctx_;
  std::map<int64_t, Target> ids_;
  std::set<std::pair<const Component*, const FieldInfo*>> filled_;  // fields already read
  int errors_ = 0;
};

}  // namespace

BuildResult SceneLoader::Build(const SceneDocument& doc, ObjectHome home) {
  Builder builder(world_, resources_, doc, home);
  return builder.Run(doc.root());
}

BuildResult SceneLoader::LoadFile(const std::filesystem::path& file, ObjectHome home) {
  SceneDocument doc;
  std::string error;
  if (!doc.ParseFile(file, error)) {
    Debug::LogError(error);
    return {{}, 1};
  }
  return Build(doc, home);
}

BuildResult SceneLoader::LoadText(std::string_view text, std::string name, ObjectHome home) {
  SceneDocument doc;
  std::string error;
  if (!doc.ParseText(text, std::move(name), error)) {
    Debug::LogError(error);
    return {{}, 1};
  }
  return Build(doc, home);
}

}  // namespace engine
