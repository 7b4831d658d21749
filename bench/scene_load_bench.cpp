// Loading the shipped scenes, and a 2 MB level, into live objects, against parsing the same text
// alone with simdjson (DOM) and with nlohmann-json; and unloading it.
//
// The level is generated here, the same bytes every run: rooms of shelves
// and props with transforms, meshes on most, lights on some, nested
// children, and followers that refer to other objects and to lights by id.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <simdjson.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/runtime/engine_types.h"
#include "engine/scene/component.h"
#include "engine/scene/reflector.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"
#include "game/game_types.h"
#include "services/services.h"

namespace {

// A seeded writer makes the level's text once, and the benchmarks on it share that copy through
// TheLevel(). They time nested parts of one load: parsing alone, the loader with and without its
// parse, a bare walk over the parsed document, and PlannedLevel, which makes the same objects from
// values already read. Those that fill a world keep one engine for the whole run, so the world has
// to be emptied between iterations, with the clock stopped unless the unload is what is measured.
// The shipped scenes go through the same loader from their own files and do not use the generated
// level.
constexpr size_t kTargetBytes = 2u << 20;  // 2 MiB
constexpr float kFrame = 1.0f / 60.0f;

// A prop that trails another object and dims with a lamp: one object and
// one component reference per instance.
class Follower : public engine::Component {
 public:
  // The type name LevelWriter puts in its text and PlanComponent looks up; change one and the
  // others must follow.
  static constexpr const char* kTypeName = "BenchFollower";
  // The field names are the keys LevelWriter writes under "fields", so they have to stay the same
  // as in its format string.
  static void Reflect(engine::Reflector<Follower>& r) {
    r.Field("target", &Follower::target).Field("lamp", &Follower::lamp).Field("lag", &Follower::lag);
  }

  engine::ObjectRef target;
  engine::Ref<engine::Light> lamp;
  float lag = 0.5f;
};

// Call this before anything looks up a type by name: the loader and PlannedLevel both depend on
// Follower being known. Google Benchmark may call a benchmark function several times to settle its
// iteration count, so this runs repeatedly in one process.
void RegisterBenchTypes() {
  engine::RegisterEngineTypes();
  engine::Types().Register<Follower>();
}

// Good for one level: the text is moved out by Write, while the ids, counts and random state carry
// on from where they were. The order of the random draws decides the bytes, so adding or moving a
// draw changes everything written after it.
class LevelWriter {
 public:
  std::string Write() {
    out_ += "{\"name\": \"Warehouse\", \"format\": 1, \"objects\": [\n";
    bool first = true;
    // The size is tested only between rooms, so the last room is always finished and the text ends
    // somewhat above 2,097,152 bytes, never cut in the middle of an object.
    for (int room = 0; out_.size() < kTargetBytes; ++room) {
      if (!first) out_ += ",\n";
      first = false;
      WriteObject(fmt::format("Room {}", room), 0);
    }
    out_ += "\n]}\n";
    // Returning a member by name would copy the 2 MiB; the move hands the buffer over. The counts
    // are separate members and can still be read afterwards.
    return std::move(out_);
  }
  int objects() const { return objects_; }
  int references() const { return references_; }

 private:
  float Num(float lo, float hi) { return rng_.Range(lo, hi); }
  // Writes n numbers with three decimals, such as [1.250, -3.000, 0.417]. It appends to out_ and
  // nowhere else, which is why WriteObject swaps buffers around its calls.
  void Vec(float lo, float hi, int n) {
    out_ += '[';
    for (int i = 0; i < n; ++i) fmt::format_to(std::back_inserter(out_), "{}{:.3f}", i ? ", " : "", Num(lo, hi));
    out_ += ']';
  }

  // Appends one complete object and, by recursion, everything below it; the commas between
  // siblings are the caller's job. The object takes its id before its components and children take
  // theirs, so a parent's id is lower than those of its descendants. Depth 0 is a room, 1 a shelf,
  // 2 and 3 are props.
  void WriteObject(const std::string& name, int depth) {
    const int id = nextId_++;
    ++objects_;
    objectIds_.push_back(id);
    // Doubled braces are fmt's escape for a literal one. The integer Range leaves out its upper
    // bound, so one object in 20 is inactive and one in four is on layer 8. The name goes in
    // unescaped, which holds as long as the names made here contain no quotes or backslashes.
    fmt::format_to(std::back_inserter(out_), "{{\"id\": {}, \"name\": \"{}\", \"active\": {}, \"layer\": {}, \"tag\": \"{}\"",
                   id, name, rng_.Range(0, 20) != 0 ? "true" : "false", rng_.Range(0, 4) == 0 ? 8 : 0,
                   depth == 0 ? "Room" : "Untagged");
    out_ += ", \"position\": ";
    Vec(-20, 20, 3);
    out_ += ", \"rotation\": ";
    Vec(0, 360, 3);
    out_ += ", \"scale\": ";
    Vec(0.5f, 2, 3);

    // Components are collected first, so that the "components" key is written only when there is
    // at least one.
    std::vector<std::string> comps;
    // Rooms get no mesh; of the objects below them about three in four do.
    if (depth > 0 && rng_.Range(0, 4) != 0) {
      static const char* kMeshes[] = {"Cube", "Sphere", "Cylinder", "Capsule", "Quad"};
      std::string c = fmt::format(R"({{"type": "MeshRenderer", "fields": {{"mesh": "{}", "localBounds": {{"center": )",
                                  kMeshes[rng_.Range(0, 5)]);
      // Vec can only append to out_, so the component's beginning takes that place for a while and
      // the object's text waits in c. The second swap puts both back. Text meant for the object
      // must not be written between the two.
      std::swap(c, out_);
      Vec(-0.1f, 0.1f, 3);
      out_ += ", \"extents\": ";
      Vec(0.2f, 1.0f, 3);
      out_ += "}, \"color\": ";
      Vec(0, 1, 4);
      out_ += "}}";
      std::swap(c, out_);
      comps.push_back(std::move(c));
    }
    if (rng_.Range(0, 8) == 0) {
      // Lights draw from the same counter as objects, so an id is unique across both and one table
      // can resolve either kind.
      const int lightId = nextId_++;
      lightIds_.push_back(lightId);
      std::string c = fmt::format(R"({{"type": "Light", "id": {}, "fields": {{"type": {}, "intensity": {:.2f}, )"
                                  R"("range": {:.1f}, "spotAngle": {:.1f}, "color": )",
                                  lightId, rng_.Range(0, 3), Num(0.2f, 3), Num(2, 30), Num(10, 80));
      std::swap(c, out_);
      Vec(0, 1, 4);
      out_ += "}}";
      std::swap(c, out_);
      comps.push_back(std::move(c));
    }
    // The lists hold the ids given out so far, this object's own included, so a target's id is at
    // most this object's, and the lamp may be the light added just above. The very first room has
    // only itself to point at and gets no follower.
    if (objectIds_.size() > 1 && rng_.Range(0, 6) == 0) {
      // Either direction: a later object may be the target of an earlier one.
      int target = objectIds_[rng_.Range(0, static_cast<int>(objectIds_.size()))];
      std::string lamp = lightIds_.empty() ? "null" : std::to_string(lightIds_[rng_.Range(0, static_cast<int>(lightIds_.size()))]);
      comps.push_back(fmt::format(R"({{"type": "BenchFollower", "fields": {{"target": {}, "lamp": {}, "lag": {:.2f}}}}})",
                                  target, lamp, Num(0.1f, 2)));
      // The target counts as one reference and the lamp as a second unless it is null, so a
      // follower adds 1 or 2.
      references_ += 1 + (lamp != "null");
    }
    if (!comps.empty()) {
      out_ += ", \"components\": [";
      for (size_t i = 0; i < comps.size(); ++i) out_ += (i ? ", " : "") + comps[i];
      out_ += ']';
    }
    // Depth 3 is the last level, which bounds the recursion. A room has 3 to 5 children and the
    // others 0 to 3, so one room comes to at most 1 + 5 + 15 + 45 = 66 objects.
    if (depth < 3) {
      const int children = depth == 0 ? rng_.Range(3, 6) : rng_.Range(0, 4);
      if (children > 0) {
        out_ += ", \"children\": [\n";
        for (int i = 0; i < children; ++i) {
          if (i) out_ += ",\n";
          WriteObject(fmt::format("{} / {}", depth == 0 ? "Shelf" : "Prop", i), depth + 1);
        }
        out_ += ']';
      }
    }
    out_ += '}';
  }

  engine::RandomSource rng_{20240611};
  std::string out_;
  // Ids start at 1 because PlannedLevel takes 0 to mean no id.
  int nextId_ = 1;
  int objects_ = 0;
  int references_ = 0;
  std::vector<int> objectIds_;
  std::vector<int> lightIds_;
};

// The text together with the counts taken while writing it, so a benchmark can check that the
// world holds as many objects as were written.
struct Level {
  std::string text;
  int objects = 0;
  int references = 0;
};

// The level is made on the first call and kept until the program ends, so the reference stays
// valid. The benchmarks call this ahead of their loops, which keeps the writing out of the
// measured time.
const Level& TheLevel() {
  static const Level level = [] {
    LevelWriter w;
    Level l;
    l.text = w.Write();
    l.objects = w.objects();
    l.references = w.references();
    return l;
  }();
  return level;
}

engine::EngineConfig BenchConfig() {
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  config.seed = 3;
  return config;
}

void Describe(benchmark::State& state) {
  const Level& level = TheLevel();
  // Throughput is always counted against the size of the JSON text, even where no text is parsed,
  // so the rates of the different stages can be compared directly.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(level.text.size()));
  state.counters["KiB"] = static_cast<double>(level.text.size()) / 1024.0;
  state.counters["objects"] = level.objects;
}

// The parser alone, reused between runs (its buffers are warm).
void BM_ParseSimdjsonDom(benchmark::State& state) {
  const Level& level = TheLevel();
  // simdjson may read a little past the end of its input and needs the padding; the copy is made
  // once here and not timed.
  simdjson::padded_string padded(level.text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
    // The element points into the parser's own memory and the next parse overwrites it, so it must
    // not be kept beyond its iteration.
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
      state.SkipWithError("simdjson refused the level");
      return;
    }
    benchmark::DoNotOptimize(root);
  }
  Describe(state);
}
BENCHMARK(BM_ParseSimdjsonDom)->Unit(benchmark::kMillisecond);

// As a load parses: a fresh parser and a padded copy of the text each time.
void BM_ParseSimdjsonDomFresh(benchmark::State& state) {
  const Level& level = TheLevel();
  for (auto _ : state) {
    // Being declared inside the loop, the parser's allocations, the copy of the text and the
    // freeing of both are part of each measured run.
    simdjson::dom::parser parser;
    simdjson::padded_string padded(level.text);
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
      state.SkipWithError("simdjson refused the level");
      return;
    }
    benchmark::DoNotOptimize(root);
  }
  Describe(state);
}
BENCHMARK(BM_ParseSimdjsonDomFresh)->Unit(benchmark::kMillisecond);

// nlohmann-json into its tree (freeing the tree is timed too).
void BM_ParseNlohmann(benchmark::State& state) {
  const Level& level = TheLevel();
  for (auto _ : state) {
    // This form of parse throws on bad input, so there is no result to test.
    nlohmann::json j = nlohmann::json::parse(level.text);
    benchmark::DoNotOptimize(j);
  }
  Describe(state);
}
BENCHMARK(BM_ParseNlohmann)->Unit(benchmark::kMillisecond);

// Parse, build every object and component, resolve references, Awake and
// OnEnable: SceneLoader::LoadText. Each run starts from an empty world; the
// unload between runs is not measured.
void BM_SceneLoad(benchmark::State& state) {
  RegisterBenchTypes();
  const Level& level = TheLevel();
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  engine::World& world = engine.world();
  engine::SceneLoader loader(world, &engine.resources());
  for (auto _ : state) {
    engine::BuildResult r = loader.LoadText(level.text, "warehouse.json", engine::ObjectHome::Scene);
    state.PauseTiming();
    // The count matches only if the world was empty when the load began, so this also catches an
    // earlier unload that left something behind.
    if (r.errors != 0 || world.objectCount() != static_cast<size_t>(level.objects)) {
      state.SkipWithError("the level did not load cleanly");
      return;
    }
    world.UnloadScene();
    engine.Step(kFrame);  // lets go of the Start queue of the unloaded objects
    state.ResumeTiming();
  }
  Describe(state);
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

// The build alone, from a document parsed beforehand: the loader's own share.
void BM_SceneBuildOnly(benchmark::State& state) {
  RegisterBenchTypes();
  const Level& level = TheLevel();
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  engine::World& world = engine.world();
  engine::SceneLoader loader(world, &engine.resources());
  // One document serves all iterations, so the parse stays outside the measured loop.
  engine::SceneDocument doc;
  std::string error;
  if (!doc.ParseText(level.text, "warehouse.json", error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    engine::BuildResult r = loader.Build(doc, engine::ObjectHome::Scene);
    state.PauseTiming();
    if (r.errors != 0) {
      state.SkipWithError("the level did not build cleanly");
      return;
    }
    world.UnloadScene();
    engine.Step(kFrame);
    state.ResumeTiming();
  }
  Describe(state);
}
BENCHMARK(BM_SceneBuildOnly)->Unit(benchmark::kMillisecond);

// Two floors under the build, for comparison: one walk over the parsed
// document touching every key and value, and making and waking the same
// objects and components from values read beforehand (no JSON at all).
void Walk(const simdjson::dom::element& e, double& sum) {
  namespace dom = simdjson::dom;
  switch (e.type()) {
    case dom::element_type::OBJECT: {
      dom::object object;
      if (e.get_object().get(object) != simdjson::SUCCESS) return;
      for (auto member : object) {
        // Lengths and values go into one sum only so that every key and value is really read; the
        // total itself means nothing.
        sum += static_cast<double>(member.key.size());
        Walk(member.value, sum);
      }
      break;
    }
    case dom::element_type::ARRAY: {
      dom::array array;
      if (e.get_array().get(array) != simdjson::SUCCESS) return;
      for (dom::element v : array) Walk(v, sum);
      break;
    }
    case dom::element_type::STRING: {
      std::string_view text;
      if (e.get_string().get(text) == simdjson::SUCCESS) sum += static_cast<double>(text.size());
      break;
    }
    // get_double also converts the two integer kinds, so one branch serves all three.
    case dom::element_type::INT64:
    case dom::element_type::UINT64:
    case dom::element_type::DOUBLE: {
      double number;
      if (e.get_double().get(number) == simdjson::SUCCESS) sum += number;
      break;
    }
    case dom::element_type::BOOL: {
      bool flag;
      if (e.get_bool().get(flag) == simdjson::SUCCESS) sum += flag ? 1 : 0;
      break;
    }
    case dom::element_type::NULL_VALUE: break;
  }
}

void BM_SceneWalkOnly(benchmark::State& state) {
  const Level& level = TheLevel();
  simdjson::padded_string padded(level.text);
  // The elements refer to memory the parser owns, so it has to live as long as root is walked.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(padded).get(root) != simdjson::SUCCESS) {
    state.SkipWithError("simdjson refused the level");
    return;
  }
  for (auto _ : state) {
    double sum = 0;
    Walk(root, sum);
    benchmark::DoNotOptimize(sum);
  }
  Describe(state);
}
BENCHMARK(BM_SceneWalkOnly)->Unit(benchmark::kMillisecond);

// The level as plain values, read once from the document.
struct PlannedMesh {
  std::string mesh;
  engine::Bounds bounds;
  engine::Color color;
};
struct PlannedLight {
  int type = 0;
  float intensity = 0, range = 0, spotAngle = 0;
  engine::Color color;
};
// Ids as they stand in the text, turned into pointers only during a build. A lamp of 0 means none.
struct PlannedFollower {
  int64_t target = 0, lamp = 0;
  float lag = 0;
};
// The type is looked up while planning, so a build does no search by name. kind says which list
// values indexes, and the two must be set together.
struct PlannedComponent {
  enum class Kind { Mesh, Light, Follower } kind;
  const engine::TypeInfo* type;
  int64_t id;
  size_t values;  // into the plan's list for the kind
};
// Children are held by value, so a root owns its whole subtree. The defaults stand for keys
// missing from the text.
struct PlannedObject {
  int64_t id = 0;
  std::string name, tag;
  bool active = true;
  int layer = 0;
  engine::Vec3 position, scale;
  engine::Quat rotation;
  std::vector<PlannedComponent> components;
  std::vector<PlannedObject> children;
};

float Float(simdjson::dom::element e) { return static_cast<float>(double(e)); }
engine::Vec3 Vec3Of(simdjson::dom::element e) {
  simdjson::dom::array a(e);
  return {Float(a.at(0)), Float(a.at(1)), Float(a.at(2))};
}
engine::Color ColorOf(simdjson::dom::element e) {
  simdjson::dom::array a(e);
  return {Float(a.at(0)), Float(a.at(1)), Float(a.at(2)), Float(a.at(3))};
}

// The constructor turns the text into plain values once, and Build can then replay them into an
// empty world any number of times. The types must be registered before one is constructed.
class PlannedLevel {
 public:
  // The parser and the padded text are gone when this returns, so Plan copies each string it
  // keeps. The conversions used here throw if a value has the wrong type.
  explicit PlannedLevel(const std::string& text) {
    simdjson::padded_string padded(text);
    simdjson::dom::parser parser;
    simdjson::dom::element root = parser.parse(padded);
    for (simdjson::dom::element o : simdjson::dom::array(root["objects"])) roots_.push_back(Plan(simdjson::dom::object(o)));
  }

  // What a load does, with every value at hand.
  void Build(engine::World& world) {
    // Planning has already sized the table to the highest id plus one, and this keeps that size.
    // The entries are cleared because those of the previous build point at objects that have since
    // been unloaded.
    ids_.assign(ids_.size(), {});
    links_.clear();
    built_.clear();
    for (const PlannedObject& r : roots_) built_.push_back(&Make(world, r, nullptr));
    // References are set in a second pass, when every object and component exists, so the order in
    // which they were made does not matter.
    for (const Link& l : links_) {
      l.follower->target = ids_[static_cast<size_t>(l.target)].object;
      // The cast is unchecked and relies on a lamp id belonging to a Light, which holds for
      // LevelWriter's text. With 0 the reference stays empty.
      if (l.lamp) l.follower->lamp = static_cast<engine::Light*>(ids_[static_cast<size_t>(l.lamp)].component);
    }
    // Comes last, so the objects have their values and references in place when the build is
    // finished.
    world.FinishBuild(built_);
  }

 private:
  // What an id stands for: an object's id fills only the first pointer, a component's id fills
  // both.
  struct Target {
    engine::GameObject* object = nullptr;
    engine::Component* component = nullptr;
  };
  struct Link {
    Follower* follower;
    int64_t target, lamp;
  };

  // Goes through the keys in whatever order they come and ignores those it does not know.
  // Components are added to the lists shared by the whole level, while children become nested
  // plans.
  PlannedObject Plan(simdjson::dom::object o) {
    PlannedObject p;
    for (auto m : o) {
      if (m.key == "id") p.id = Id(int64_t(m.value));
      else if (m.key == "name") p.name = std::string(std::string_view(m.value));
      else if (m.key == "tag") p.tag = std::string(std::string_view(m.value));
      else if (m.key == "active") p.active = bool(m.value);
      else if (m.key == "layer") p.layer = static_cast<int>(int64_t(m.value));
      else if (m.key == "position") p.position = Vec3Of(m.value);
      else if (m.key == "rotation") {
        // The angles become a quaternion here, so that conversion is not part of the timed build.
        engine::Vec3 e = Vec3Of(m.value);
        p.rotation = engine::Quat::Euler(e.x, e.y, e.z);
      } else if (m.key == "scale") p.scale = Vec3Of(m.value);
      else if (m.key == "components")
        for (simdjson::dom::element c : simdjson::dom::array(m.value)) p.components.push_back(PlanComponent(c));
      else if (m.key == "children")
        for (simdjson::dom::element c : simdjson::dom::array(m.value)) p.children.push_back(Plan(simdjson::dom::object(c)));
    }
    return p;
  }

  PlannedComponent PlanComponent(simdjson::dom::object c) {
    const std::string_view type(c["type"]);
    int64_t id = 0;
    // LevelWriter gives an id only to lights; for the other components the lookup fails and 0 is
    // stored.
    if (c["id"].get(id) != simdjson::SUCCESS) id = 0;
    simdjson::dom::object fields(c["fields"]);
    // Follower is the starting kind, and the last branch below keeps it, so any type other than
    // the two named there is read as one. Make dereferences the type found here.
    PlannedComponent planned{PlannedComponent::Kind::Follower, engine::Types().Find(type), Id(id), 0};
    if (type == "MeshRenderer") {
      simdjson::dom::object bounds(fields["localBounds"]);
      planned.kind = PlannedComponent::Kind::Mesh;
      // The index is taken before the push, so it is that of the entry about to be added: 0 for
      // the first mesh.
      planned.values = meshes_.size();
      meshes_.push_back({std::string(std::string_view(fields["mesh"])),
                         {Vec3Of(bounds["center"]), Vec3Of(bounds["extents"])}, ColorOf(fields["color"])});
    } else if (type == "Light") {
      planned.kind = PlannedComponent::Kind::Light;
      planned.values = lights_.size();
      lights_.push_back({static_cast<int>(int64_t(fields["type"])), Float(fields["intensity"]), Float(fields["range"]),
                         Float(fields["spotAngle"]), ColorOf(fields["color"])});
    } else {
      int64_t lamp = 0;
      if (fields["lamp"].get(lamp) != simdjson::SUCCESS) lamp = 0;  // null: no lamp
      planned.values = followers_.size();
      followers_.push_back({int64_t(fields["target"]), lamp, Float(fields["lag"])});
    }
    return planned;
  }

  // Makes room for an id and returns it unchanged, so it can wrap a value in place. On an empty
  // table, id 5 gives six slots, 0 to 5; slot 0 is never filled.
  int64_t Id(int64_t id) {
    if (id >= static_cast<int64_t>(ids_.size())) ids_.resize(static_cast<size_t>(id) + 1);
    return id;
  }

  // Makes the object, then its components, then its children, so a parent exists before anything
  // attaches to its transform.
  engine::GameObject& Make(engine::World& world, const PlannedObject& p, engine::Transform* parent) {
    engine::GameObject& o = world.CreateForBuild(p.name, engine::ObjectHome::Scene, parent);
    if (p.id) ids_[static_cast<size_t>(p.id)] = {&o, nullptr};
    // The numbers of components and children are known from the plan, so the room for them is
    // asked for before any is added.
    world.ReserveForBuild(o, p.components.size(), p.children.size());
    o.SetActive(p.active);
    o.SetLayer(p.layer);
    o.SetTag(p.tag);
    o.transform().SetLocalPosition(p.position);
    o.transform().SetLocalRotation(p.rotation);
    o.transform().SetLocalScale(p.scale);
    for (const PlannedComponent& c : p.components) {
      engine::Component* made = world.AddComponent(o, *c.type);
      if (c.id) ids_[static_cast<size_t>(c.id)] = {&o, made};
      switch (c.kind) {
        case PlannedComponent::Kind::Mesh: {
          const PlannedMesh& v = meshes_[c.values];
          // The unchecked casts in this switch are right because kind and type both came from the
          // same name in PlanComponent.
          auto* m = static_cast<engine::MeshRenderer*>(made);
          m->mesh = v.mesh;
          m->localBounds = v.bounds;
          m->color = v.color;
          break;
        }
        case PlannedComponent::Kind::Light: {
          const PlannedLight& v = lights_[c.values];
          auto* l = static_cast<engine::Light*>(made);
          l->type = static_cast<engine::LightType>(v.type);
          l->intensity = v.intensity;
          l->range = v.range;
          l->spotAngle = v.spotAngle;
          l->color = v.color;
          break;
        }
        case PlannedComponent::Kind::Follower: {
          const PlannedFollower& v = followers_[c.values];
          auto* f = static_cast<Follower*>(made);
          f->lag = v.lag;
          // Only noted here: Build fills in the target and lamp once the whole level is made.
          links_.push_back({f, v.target, v.lamp});
          break;
        }
      }
    }
    for (const PlannedObject& child : p.children) Make(world, child, &o.transform());
    return o;
  }

  // The constructor fills roots_ and the three value lists, and a build only reads them. ids_
  // keeps its size but has its contents renewed, and links_ and built_ start empty in every Build.
  std::vector<PlannedObject> roots_;
  std::vector<PlannedMesh> meshes_;
  std::vector<PlannedLight> lights_;
  std::vector<PlannedFollower> followers_;
  std::vector<Target> ids_;
  std::vector<Link> links_;
  std::vector<engine::GameObject*> built_;
};

void BM_SceneCreateOnly(benchmark::State& state) {
  RegisterBenchTypes();
  const Level& level = TheLevel();
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  engine::World& world = engine.world();
  // Made after the types are registered, and outside the loop, so that reading the JSON is not
  // measured.
  PlannedLevel plan(level.text);
  for (auto _ : state) {
    plan.Build(world);
    state.PauseTiming();
    if (world.objectCount() != static_cast<size_t>(level.objects)) {
      state.SkipWithError("the planned level did not build");
      return;
    }
    world.UnloadScene();
    engine.Step(kFrame);
    state.ResumeTiming();
  }
  Describe(state);
}
BENCHMARK(BM_SceneCreateOnly)->Unit(benchmark::kMillisecond);

// World::UnloadScene of the loaded level (OnDisable, OnDestroy, freeing);
// the load before each run is not measured.
void BM_SceneUnload(benchmark::State& state) {
  RegisterBenchTypes();
  const Level& level = TheLevel();
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  engine::World& world = engine.world();
  engine::SceneLoader loader(world, &engine.resources());
  for (auto _ : state) {
    state.PauseTiming();
    // Steps the world that the previous iteration's unload left empty, while the clock is stopped,
    // so leftovers of that unload do not reach the next measurement.
    engine.Step(kFrame);
    engine::BuildResult r = loader.LoadText(level.text, "warehouse.json", engine::ObjectHome::Scene);
    if (r.errors != 0) {
      state.SkipWithError("the level did not load cleanly");
      return;
    }
    state.ResumeTiming();
    world.UnloadScene();
  }
  if (world.objectCount() != 0) state.SkipWithError("objects are left after the unload");
  Describe(state);
}
BENCHMARK(BM_SceneUnload)->Unit(benchmark::kMillisecond);

// The shipped scenes as a level load meets them: parse and build the main
// menu (the largest shipped scene), a sort level and a generated bomb level,
// templates and props taken from the run's cache as every load after the
// first finds them. Each run starts from an empty world.
void BM_ShippedSceneLoad(benchmark::State& state, const char* file) {
  game::RegisterGameTypes();
  // The scenes' game code reaches its engine through the facades (Scenes::...).
  services::Services services;  // the game's phone services: before the engine, gone after it
  engine::ScopedEngine running(BenchConfig());
  engine::Engine& engine = *running;
  services.AttachTo(engine);
  engine::World& world = engine.world();
  engine::SceneLoader loader(world, &engine.resources());
  std::string error;
  const std::filesystem::path path = engine.resources().ContentFile(file, error);
  std::error_code ec;
  // The overload with an error code does not throw, so a file that was not found ends up in the
  // message below.
  const auto bytes = std::filesystem::file_size(path, ec);
  if (ec) {
    state.SkipWithError(("no " + std::string(file) + " in the content folders").c_str());
    return;
  }
  // The first load reads the templates and props for the run.
  if (loader.LoadFile(path, engine::ObjectHome::Scene).errors != 0) {
    state.SkipWithError("the scene did not load cleanly");
    return;
  }
  // Clears away the warm-up load, so the first measured load also starts from an empty world.
  world.UnloadScene();
  engine.Step(kFrame);
  for (auto _ : state) {
    loader.LoadFile(path, engine::ObjectHome::Scene);
    state.PauseTiming();
    world.UnloadScene();
    engine.Step(kFrame);
    state.ResumeTiming();
  }
  // Uses the size of the scene file; Describe would report the generated level instead.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.counters["KiB"] = static_cast<double>(bytes) / 1024.0;
}
// The second argument becomes part of the benchmark's name, as in BM_ShippedSceneLoad/MainMenu,
// and can be used to filter for one scene.
BENCHMARK_CAPTURE(BM_ShippedSceneLoad, MainMenu, "scenes/MainMenu.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedSceneLoad, SortKitchen, "scenes/SortKitchen.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedSceneLoad, BombWorkshop, "scenes/BombWorkshop.json")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ShippedSceneLoad, Office, "scenes/Office.json")->Unit(benchmark::kMicrosecond);

}  // namespace
