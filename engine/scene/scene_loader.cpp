#include "engine/scene/scene_loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>
#include <nlohmann/json.hpp>
#include <simdjson.h>
#include <sstream>

#include "engine/core/log.h"
#include "engine/scene/layers.h"
#include "engine/scene/resources.h"
#include "engine/scene/detail/json_in_access.h"
#include "engine/scene/world.h"

namespace engine {

namespace {
// A parser keeps buffers as large as the largest text it read. One is kept
// for the next document on the same thread (a level load follows a level
// load), so that load neither allocates nor first touches them again; one
// grown past kKeptParserBytes is let go instead.
constexpr size_t kKeptParserBytes = size_t{4} << 20;
thread_local std::unique_ptr<simdjson::dom::parser> t_keptParser;
}  // namespace

struct SceneDocument::Impl {
  Impl() : parser(t_keptParser ? std::move(t_keptParser) : std::make_unique<simdjson::dom::parser>()) {}
  ~Impl() {
    if (parser->capacity() <= kKeptParserBytes && (!t_keptParser || t_keptParser->capacity() < parser->capacity()))
      t_keptParser = std::move(parser);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  std::unique_ptr<simdjson::dom::parser> parser;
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
  // The parser copies the text into its own padded buffer (kept between loads).
  auto result = impl_->parser->parse(text.data(), text.size(), true);
  if (result.error()) {
    error = (name_.empty() ? "" : name_ + ": ") + "not valid JSON: " + DescribeBadJson(text, result.error());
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

namespace dom = simdjson::dom;

JsonIn In(const dom::element& e) { return JsonInAccess::Make(e); }

void AppendNumber(std::string& out, size_t n) { fmt::format_to(std::back_inserter(out), "{}", n); }

// How messages name an object: by its "name", or else by where it sits in
// the file ("objects[3]", "Shelf child 2"). Spelled out only for a message.
struct Label {
  std::string_view name;  // empty: named by its place
  const Label* parent;    // null: an entry of "objects"
  size_t index;

  void Append(std::string& out) const {
    if (!name.empty()) out += name;
    else AppendSlot(out);
  }
  void AppendSlot(std::string& out) const {
    if (parent) {
      parent->Append(out);
      out += " child ";
      AppendNumber(out, index);
    } else {
      out += "objects[";
      AppendNumber(out, index);
      out += ']';
    }
  }
  std::string Slot() const {
    std::string out;
    AppendSlot(out);
    return out;
  }
};

// "file: object 'Name'": put together on first use (most loads log nothing).
class ObjectPlace {
 public:
  ObjectPlace(const std::string& file, const Label& label) : file_(file), label_(label) {}
  void Append(std::string& out) const {
    out += file_;
    out += ": object '";
    label_.Append(out);
    out += '\'';
  }
  const std::string& str() const {
    if (text_.empty()) Append(text_);
    return text_;
  }
  const std::string& file() const { return file_; }
  const Label& label() const { return label_; }

 private:
  const std::string& file_;
  const Label& label_;
  mutable std::string text_;
};

// "file: object 'Name', component 'Type'", the same way.
class ComponentPlace {
 public:
  ComponentPlace(const ObjectPlace& object, std::string_view type) : object_(object), type_(type) {}
  void Append(std::string& out) const {
    object_.Append(out);
    out += ", component '";
    out += type_;
    out += '\'';
  }
  const std::string& str() const {
    if (text_.empty()) Append(text_);
    return text_;
  }
  const ObjectPlace& object() const { return object_; }
  std::string_view type() const { return type_; }

 private:
  const ObjectPlace& object_;
  std::string_view type_;
  mutable std::string text_;
};

// "..., field 'name'": what LoadContext::where spells out while a field is
// read (for a deferred reference, or a message).
struct FieldPlace {
  const ComponentPlace* component;
  std::string_view key;
  static void Spell(const void* data, std::string& out) {
    const auto* place = static_cast<const FieldPlace*>(data);
    out.reserve(96);
    place->component->Append(out);
    out += ", field '";
    out += place->key;
    out += '\'';
  }
  std::string str() const {
    std::string out;
    Spell(this, out);
    return out;
  }
};

// The same place, kept for the references a field leaves to resolve after
// the whole file is read (the object's frame is gone by then).
struct KeptPlace {
  const std::string* file;
  std::string label;
  std::string_view type, key;  // into the document, which outlives the build
  static void Spell(const void* data, std::string& out) {
    const auto* place = static_cast<const KeptPlace*>(data);
    out = *place->file;
    out += ": object '";
    out += place->label;
    out += "', component '";
    out += place->type;
    out += "', field '";
    out += place->key;
    out += '\'';
  }
};

// The keys of a scene object; the loader reads each object's keys in one pass.
enum class ObjectKey {
  Name, Id, Template, Components, Children,                         // read before the rest
  Active, Layer, Tag, Position, Rotation, Scale, Overrides, Bind, Other  // read in file order
};

ObjectKey ClassifyObjectKey(std::string_view k) {
  // Told apart by the first letter, so a key is compared whole once or twice
  // (every object of a scene has several, and the load is timed in frames).
  if (k.empty()) return ObjectKey::Other;
  const auto is = [k](std::string_view name, ObjectKey key) { return k == name ? key : ObjectKey::Other; };
  switch (k.front()) {
    case 'n': return is("name", ObjectKey::Name);
    case 'i': return is("id", ObjectKey::Id);
    case 't': return k == "template" ? ObjectKey::Template : is("tag", ObjectKey::Tag);
    case 'c': return k == "components" ? ObjectKey::Components : is("children", ObjectKey::Children);
    case 'a': return is("active", ObjectKey::Active);
    case 'l': return is("layer", ObjectKey::Layer);
    case 'p': return is("position", ObjectKey::Position);
    case 'r': return is("rotation", ObjectKey::Rotation);
    case 's': return is("scale", ObjectKey::Scale);
    case 'o': return is("overrides", ObjectKey::Overrides);
    case 'b': return is("bind", ObjectKey::Bind);
    default: return ObjectKey::Other;
  }
}

// One file's build: ids to objects and components, and the error count.
class Builder {
 public:
  Builder(World& world, Resources* resources, const SceneDocument& doc, ObjectHome home)
      : world_(world), resources_(resources), file_(doc.name()), home_(home) {
    ctx_.file = file_;
    ctx_.resources = resources;
    if (home == ObjectHome::Template) ctx_.slot = [this](std::string_view name) { return &SlotStandIn(name); };
  }

  BuildResult Run(const JsonIn& rootIn) {
    BuildResult result;
    const dom::element& root = JsonInAccess::Get(rootIn);
    dom::object top;
    dom::element objectsValue;
    dom::array objects;
    if (root.get_object().get(top) != simdjson::SUCCESS ||
        top.at_key("objects").get(objectsValue) != simdjson::SUCCESS ||
        objectsValue.get_array().get(objects) != simdjson::SUCCESS) {
      Error(file_ + ": expected an object with a list \"objects\"");
      result.errors = errors_;
      return result;
    }
    for (auto member : top) {
      const std::string_view key = member.key;
      if (key != "objects" && key != "name" && key != "format")
        Error(fmt::format("{}: unknown key \"{}\" (ignored)", file_, key));
    }
    result.roots.reserve(objects.size());
    size_t i = 0;
    for (dom::element entry : objects)
      if (GameObject* o = BuildObject(entry, nullptr, nullptr, i++)) result.roots.push_back(o);
    Resolve();
    if (home_ == ObjectHome::Template) Index(result.index);
    world_.FinishBuild(result.roots);
    result.errors = errors_;
    return result;
  }

 private:
  struct Target {
    GameObject* object = nullptr;  // null: no such id
    Component* component = nullptr;
  };
  // A template placed in this file, until its references are resolved.
  struct Instance {
    GameObject* root = nullptr;
    const TemplateIndex* index = nullptr;
    RefRemap remap;
    std::vector<Component*> made;
    dom::element bind;  // the "bind" key, if given
    bool hasBind = false;
    std::string place;  // for messages about its slots
  };

  void Error(const std::string& message) {
    ++errors_;
    Debug::LogError(message);
  }

  template <class Place>
  bool ReadId(const dom::element* value, int64_t& id, const Place& where) {
    id = 0;
    if (!value) return true;
    if (!In(*value).GetInt(id) || id <= 0) {
      Error(where.str() + ": \"id\" must be a positive integer");
      id = 0;
      return false;
    }
    if (FindId(id)) {
      Error(fmt::format("{}: id {} is used twice in the file (the second is ignored)", where.str(), id));
      id = 0;
      return false;
    }
    return true;
  }

  // An object's other keys, kept in file order until the object exists.
  struct Rest {
    ObjectKey key;
    std::string_view name;
    dom::element value;
  };
  // rest_ is a stack shared with nested objects; each frame pops what it pushed.
  struct RestFrame {
    std::vector<Rest>& rest;
    size_t begin;
    ~RestFrame() { rest.resize(begin); }
  };

  GameObject* BuildObject(const dom::element& in, Transform* parent, const Label* parentLabel, size_t index) {
    Label label{{}, parentLabel, index};
    dom::object members;
    if (in.get_object().get(members) != simdjson::SUCCESS) {
      Error(fmt::format("{}: {} is {}, not an object (skipped)", file_, label.Slot(), In(in).KindName()));
      return nullptr;
    }
    // One pass over the keys: the first of each structural key (as a look-up
    // by name finds it) and every other key in order.
    const dom::element* nameValue = nullptr;
    const dom::element* idValue = nullptr;
    const dom::element* templateValue = nullptr;
    const dom::element* componentsValue = nullptr;
    const dom::element* childrenValue = nullptr;
    dom::element structural[5];
    RestFrame frame{rest_, rest_.size()};
    for (auto member : members) {
      const ObjectKey key = ClassifyObjectKey(member.key);
      auto first = [&](const dom::element*& slot, int at) {
        if (!slot) {
          structural[at] = member.value;
          slot = &structural[at];
        }
      };
      switch (key) {
        case ObjectKey::Name: first(nameValue, 0); break;
        case ObjectKey::Id: first(idValue, 1); break;
        case ObjectKey::Template: first(templateValue, 2); break;
        case ObjectKey::Components: first(componentsValue, 3); break;
        case ObjectKey::Children: first(childrenValue, 4); break;
        default: rest_.push_back({key, member.key, member.value});
      }
    }

    std::string_view name;
    if (nameValue && nameValue->get_string().get(name) != simdjson::SUCCESS) {
      Error(fmt::format("{}: {}: \"name\" must be a string (object skipped)", file_, label.Slot()));
      return nullptr;
    }
    label.name = name;
    ObjectPlace where(file_, label);
    int64_t id;
    ReadId(idValue, id, where);

    GameObject* object = nullptr;
    if (templateValue) {
      std::string_view path;
      if (templateValue->get_string().get(path) != simdjson::SUCCESS) {
        Error(where.str() + ": \"template\" must be a path (object skipped)");
        return nullptr;
      }
      GameObject* original = resources_ ? resources_->LoadTemplate(path) : nullptr;
      if (!original) {
        if (path.starts_with("Props/"))
          Error(where.str() + ": unknown prop \"" + std::string(path.substr(6)) +
                "\": it is not in the prop catalogue (content/props/), or its import failed (object skipped)");
        else
          Error(where.str() + ": template \"" + std::string(path) + "\" could not be loaded (object skipped)");
        return nullptr;
      }
      Instance& copy = instances_.emplace_back();
      object = &world_.CloneForBuild(*original, parent, home_, copy.remap, copy.made);
      copy.root = object;
      copy.index = resources_->IndexOf(*original);
      if (copy.index && !copy.index->slots.empty()) copy.place = where.str();
      if (!name.empty()) object->SetName(std::string(name));
    } else {
      object = &world_.CreateForBuild(std::string(name), home_, parent);
    }
    if (id) SetId(id, {object, nullptr});
    world_.ReserveForBuild(*object, ListSize(componentsValue), ListSize(childrenValue));

    // Every field this object's components get is read from here to its
    // children: the guard against a field given twice starts afresh.
    filled_.clear();
    std::string err;
    for (size_t r = frame.begin; r < rest_.size(); ++r) {
      const Rest rest = rest_[r];  // by value: the reads below need not leave the stack where it is
      const JsonIn value = In(rest.value);
      err.clear();
      switch (rest.key) {
        case ObjectKey::Active: {
          bool active;
          if (codec::ReadBool(active, value, err)) object->SetActive(active);
          else Error(where.str() + ": \"active\": " + err);
          break;
        }
        case ObjectKey::Layer: {
          int layer;
          if (!ReadLayer(value, layer, err)) Error(where.str() + ": \"layer\": " + err);
          else object->SetLayer(layer);
          break;
        }
        case ObjectKey::Tag: {
          std::string_view tag;
          if (rest.value.get_string().get(tag) == simdjson::SUCCESS) object->SetTag(std::string(tag));
          else Error(where.str() + ": \"tag\" must be a string");
          break;
        }
        case ObjectKey::Position: {
          Vec3 p;
          if (codec::ReadVec3(p, value, err)) object->transform().SetLocalPosition(p);
          else Error(where.str() + ": \"position\": " + err);
          break;
        }
        case ObjectKey::Rotation: {
          Quat q;
          if (codec::ReadQuat(q, value, err)) object->transform().SetLocalRotation(q);
          else Error(where.str() + ": \"rotation\": " + err);
          break;
        }
        case ObjectKey::Scale: {
          Vec3 sc;
          if (codec::ReadVec3(sc, value, err)) object->transform().SetLocalScale(sc);
          else Error(where.str() + ": \"scale\": " + err);
          break;
        }
        case ObjectKey::Overrides: ApplyOverrides(*object, rest.value, where); break;
        case ObjectKey::Bind:
          if (templateValue) {
            instances_.back().bind = rest.value;
            instances_.back().hasBind = true;
          }
          else Error(where.str() + ": \"bind\" is for template copies only (ignored)");
          break;
        default: Error(fmt::format("{}: unknown key \"{}\" (ignored)", where.str(), rest.name)); break;
      }
    }
    rest_.resize(frame.begin);  // given back before the children take their turn

    dom::array list;
    if (componentsValue) {
      if (componentsValue->get_array().get(list) != simdjson::SUCCESS) {
        Error(where.str() + ": \"components\" must be a list");
      } else {
        size_t i = 0;
        for (dom::element c : list) BuildComponent(*object, c, where, i++);
      }
    }
    if (childrenValue) {
      if (childrenValue->get_array().get(list) != simdjson::SUCCESS) {
        Error(where.str() + ": \"children\" must be a list");
      } else {
        size_t i = 0;
        for (dom::element c : list) BuildObject(c, &object->transform(), &label, i++);
      }
    }
    return object;
  }

  static size_t ListSize(const dom::element* value) {
    dom::array list;
    return value && value->get_array().get(list) == simdjson::SUCCESS ? list.size() : 0;
  }

  bool ReadLayer(const JsonIn& value, int& layer, std::string& err) {
    std::string_view named;
    if (value.GetString(named)) {
      layer = LayerMask::NameToLayer(named);
      if (layer < 0) {
        err = "no layer is named \"" + std::string(named) + "\"";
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

  void ApplyOverrides(GameObject& object, const dom::element& value, const ObjectPlace& where) {
    // {"Rotate": {"speed": 3}}: fields of the first component of that type.
    dom::object overrides;
    if (value.get_object().get(overrides) != simdjson::SUCCESS) {
      Error(where.str() + ": \"overrides\" must be an object of component types");
      return;
    }
    for (auto member : overrides) {
      const std::string_view typeName = member.key;
      const TypeInfo* type = FindType(typeName);
      Component* c = type ? object.GetComponent(*type) : nullptr;
      if (!c) {
        Error(fmt::format("{}: overrides: the object has no {} component", where.str(), typeName));
        continue;
      }
      ReadFields(*c, member.value, ComponentPlace(where, typeName));
    }
  }

  void BuildComponent(GameObject& object, const dom::element& in, const ObjectPlace& where, size_t index) {
    auto slot = [&] { return fmt::format("{}, component {}", where.str(), index); };
    dom::object members;
    if (in.get_object().get(members) != simdjson::SUCCESS) {
      Error(slot() + ": expected an object (skipped)");
      return;
    }
    // The first "type" and "id" as a look-up by name finds them.
    dom::element typeValue, idValue;
    bool hasType = false, hasId = false;
    for (auto member : members) {
      const std::string_view key = member.key;
      if (!hasType && key == "type") {
        typeValue = member.value;
        hasType = true;
      } else if (!hasId && key == "id") {
        idValue = member.value;
        hasId = true;
      }
    }
    std::string_view typeName;
    if (!hasType || typeValue.get_string().get(typeName) != simdjson::SUCCESS) {
      Error(slot() + ": needs a \"type\" (skipped)");
      return;
    }
    ComponentPlace here(where, typeName);
    const TypeInfo* type = FindType(typeName);
    if (!type || !type->IsComponent()) {
      Error(here.str() + ": unknown component type (skipped)");
      return;
    }
    int64_t id;
    ReadId(hasId ? &idValue : nullptr, id, here);
    Component* c = world_.AddComponent(object, *type);
    if (!c) return;
    if (id) SetId(id, {&object, c});
    for (auto member : members) {
      const std::string_view key = member.key;
      if (key == "type" || key == "id") continue;
      if (key == "enabled") {
        std::string err;
        bool enabled;
        if (codec::ReadBool(enabled, In(member.value), err)) c->SetEnabled(enabled);
        else Error(here.str() + ": \"enabled\": " + err);
      } else if (key == "fields") {
        ReadFields(*c, member.value, here);
      } else {
        Error(fmt::format("{}: unknown key \"{}\" (ignored)", here.str(), key));
      }
    }
  }

  void ReadFields(Component& c, const dom::element& value, const ComponentPlace& here) {
    dom::object fields;
    if (value.get_object().get(fields) != simdjson::SUCCESS) {
      Error(here.str() + ": \"fields\" must be an object");
      return;
    }
    std::string err;
    FieldOrder& order = OrderOf(c.type());
    size_t index = 0;
    for (auto member : fields) {
      FieldPlace place{&here, member.key};
      const FieldInfo* f = FindField(order, index++, place.key);
      if (!f) {
        Error(place.str() + ": no such field (ignored)");
        continue;
      }
      if (AlreadyFilled(&c, f)) {
        // A second value would be read over the first while references of
        // the first still wait to be resolved into it.
        Error(place.str() + ": given more than once (the first is kept)");
        continue;
      }
      filled_.emplace_back(&c, f);
      ctx_.where.Describe(&FieldPlace::Spell, &place);
      err.clear();
      const size_t deferred = ctx_.pending.size();
      const bool ok = f->Read(&c, In(member.value), ctx_, err);
      if (ctx_.pending.size() > deferred) Keep(place, deferred);
      if (!ok) Error(ctx_.where.str() + ": " + err + " (the default is kept)");
      ctx_.where.Clear();
    }
  }

  // Points the references the field just deferred at a lasting copy of its place.
  void Keep(const FieldPlace& place, size_t from) {
    const ObjectPlace& object = place.component->object();
    KeptPlace& kept = kept_.emplace_back();
    kept.file = &object.file();
    object.label().Append(kept.label);
    kept.type = place.component->type();
    kept.key = place.key;
    for (size_t i = from; i < ctx_.pending.size(); ++i) ctx_.pending[i].where.Describe(&KeptPlace::Spell, &kept);
  }

  void Resolve() {
    for (auto& p : ctx_.pending) {
      const Target* t = FindId(p.id);
      if (!t) {
        Error(fmt::format("{}: refers to id {}, which is not in the file (left empty)", p.where.str(), p.id));
        continue;
      }
      Target inner;
      if (p.inner && !FindInner(*t, p, inner)) continue;
      const Target& to = p.inner ? inner : *t;
      std::string err;
      if (!p.assign(to.object, to.component, err)) {
        if (p.inner) Error(fmt::format("{}: id {} in {} {} (left empty)", p.where.str(), p.inner, p.id, err));
        else Error(fmt::format("{}: id {} {} (left empty)", p.where.str(), p.id, err));
      }
    }
    ctx_.pending.clear();
    kept_.clear();
    for (Instance& copy : instances_) BindSlots(copy);
    instances_.clear();
  }

  // {"in": 500, "id": 531}: what the template copy with id 500 made of its
  // template's id 531.
  bool FindInner(const Target& outer, const LoadContext::Pending& p, Target& inner) {
    const Instance* copy = nullptr;
    for (const Instance& i : instances_)
      if (i.root == outer.object && !outer.component) copy = &i;
    if (!copy || !copy->index) {
      Error(fmt::format("{}: id {} is not a template copy (left empty)", p.where.str(), p.id));
      return false;
    }
    auto it = copy->index->ids.find(p.inner);
    if (it == copy->index->ids.end()) {
      Error(fmt::format("{}: the template of id {} has no id {} (left empty)", p.where.str(), p.id, p.inner));
      return false;
    }
    auto object = copy->remap.objects.find(RefRemap::Key(it->second.object));
    auto component = copy->remap.components.find(RefRemap::Key(it->second.component));
    inner.object = object == copy->remap.objects.end() ? nullptr : world_.GetObject(object->second);
    inner.component = component == copy->remap.components.end() ? nullptr : world_.GetComponent(component->second);
    if (!inner.object && !inner.component) {
      Error(fmt::format("{}: id {} in {} was not copied (left empty)", p.where.str(), p.inner, p.id));
      return false;
    }
    return true;
  }

  // Points the copy's references to its template's slots at the objects
  // that "bind" names: {"sound": 100}.
  void BindSlots(Instance& copy) {
    dom::object bind;
    if (copy.hasBind && copy.bind.get_object().get(bind) != simdjson::SUCCESS) {
      Error(copy.place + ": \"bind\" must be an object of slot names and ids");
      copy.hasBind = false;
    }
    if (!copy.index) return;
    if (copy.hasBind && copy.place.empty()) copy.place = "a template copy";
    RefRemap toBound;
    for (const auto& [slot, standIn] : copy.index->slots) {
      HandleId bound;  // unbound: the references stay empty
      dom::element value;
      int64_t id = 0;
      if (!copy.hasBind || bind.at_key(slot).get(value) != simdjson::SUCCESS) {
        Error(fmt::format("{}: the template's slot \"{}\" is not bound (left empty)", copy.place, slot));
      } else if (!In(value).GetInt(id) || !FindId(id) || !FindId(id)->object || FindId(id)->component) {
        Error(fmt::format("{}: slot \"{}\" must be bound to the id of an object in the file (left empty)",
                          copy.place, slot));
      } else {
        bound = FindId(id)->object->handle();
      }
      toBound.objects[RefRemap::Key(standIn)] = bound;
    }
    if (copy.hasBind)
    for (auto member : bind) {
      const std::string_view name = member.key;
      bool known = false;
      for (const auto& s : copy.index->slots) known = known || s.first == name;
      if (!known) Error(fmt::format("{}: the template has no slot \"{}\" (ignored)", copy.place, name));
    }
    if (toBound.objects.empty()) return;
    for (Component* c : copy.made)
      for (const FieldInfo* f : c->type().AllFields()) f->Remap(c, toBound);
  }

  GameObject& SlotStandIn(std::string_view name) {
    for (const auto& [slot, standIn] : slots_)
      if (slot == name)
        if (GameObject* o = world_.GetObject(standIn)) return *o;
    GameObject& o = world_.CreateForBuild("slot " + std::string(name), ObjectHome::Template, nullptr);
    slots_.emplace_back(std::string(name), o.handle());
    return o;
  }

  void Index(TemplateIndex& index) {
    for (size_t id = 0; id < denseIds_.size(); ++id)
      if (const Target& t = denseIds_[id]; t.object) index.ids[static_cast<int64_t>(id)] = Entry(t);
    for (const auto& [id, t] : sparseIds_) index.ids[id] = Entry(t);
    index.slots = std::move(slots_);
  }
  static TemplateIndex::Entry Entry(const Target& t) {
    return {t.object->handle(), t.component ? t.component->handle() : HandleId{}};
  }

  // Component types by name: a scene names a handful, over and over.
  const TypeInfo* FindType(std::string_view name) {
    for (const auto& known : typeCache_)
      if (known.type && known.name == name) return known.type;
    const TypeInfo* type = Types().Find(name);
    if (type) typeCache_[nextCached_++ % std::size(typeCache_)] = {name, type};
    return type;
  }

  // Fields by name. Scene files give a type's fields in much the same order
  // each time, so the field found at the same place last time is tried first.
  struct FieldOrder {
    const TypeInfo* type;
    std::vector<const FieldInfo*> fields;  // by place in the last "fields" object of the type
  };
  FieldOrder& OrderOf(const TypeInfo& type) {
    for (FieldOrder& o : fieldOrders_)
      if (o.type == &type) return o;
    return fieldOrders_.emplace_back(FieldOrder{&type, {}});
  }
  static const FieldInfo* FindField(FieldOrder& order, size_t index, std::string_view key) {
    if (index < order.fields.size()) {
      const FieldInfo* guess = order.fields[index];
      if (guess && guess->name() == key) return guess;
    }
    const FieldInfo* f = order.type->FindField(key);
    if (index < kRememberedFields) {
      if (order.fields.size() <= index) order.fields.resize(index + 1, nullptr);
      order.fields[index] = f;
    }
    return f;
  }

  bool AlreadyFilled(const Component* c, const FieldInfo* f) const {
    for (const auto& [component, field] : filled_)
      if (component == c && field == f) return true;
    return false;
  }

  // Ids are usually small and dense: those index a table, others a map.
  static constexpr int64_t kDenseIds = int64_t{1} << 18;
  const Target* FindId(int64_t id) const {
    if (id < kDenseIds) {
      const size_t at = static_cast<size_t>(id);
      return at < denseIds_.size() && denseIds_[at].object ? &denseIds_[at] : nullptr;
    }
    auto it = sparseIds_.find(id);
    return it == sparseIds_.end() ? nullptr : &it->second;
  }
  void SetId(int64_t id, Target target) {
    if (id >= kDenseIds) {
      sparseIds_[id] = target;
      return;
    }
    const size_t at = static_cast<size_t>(id);
    if (at >= denseIds_.size()) denseIds_.resize(std::max<size_t>(at + 1, denseIds_.size() * 2));
    denseIds_[at] = target;
  }

  World& world_;
  Resources* resources_;
  std::string file_;
  ObjectHome home_;
  LoadContext ctx_;
  std::vector<Target> denseIds_;
  std::unordered_map<int64_t, Target> sparseIds_;
  std::vector<Rest> rest_;
  std::deque<Instance> instances_;
  std::vector<std::pair<std::string, HandleId>> slots_;  // a template's slots and their stand-ins
  static constexpr size_t kRememberedFields = 32;
  std::deque<FieldOrder> fieldOrders_;

  struct CachedType {
    std::string_view name;
    const TypeInfo* type = nullptr;
  };
  std::deque<KeptPlace> kept_;  // where deferred references were given
  // Fields already read on the components of the object being built (its
  // own and its template's): a handful, searched in place.
  std::vector<std::pair<const Component*, const FieldInfo*>> filled_;
  CachedType typeCache_[8];
  size_t nextCached_ = 0;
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
    return {{}, 1, {}};
  }
  return Build(doc, home);
}

BuildResult SceneLoader::LoadText(std::string_view text, std::string name, ObjectHome home) {
  SceneDocument doc;
  std::string error;
  if (!doc.ParseText(text, std::move(name), error)) {
    Debug::LogError(error);
    return {{}, 1, {}};
  }
  return Build(doc, home);
}

}  // namespace engine
