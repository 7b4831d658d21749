// Loading a 2 MB level into live objects, against parsing the same text
// alone with simdjson (DOM) and with nlohmann-json; and unloading it.
//
// The level is generated here, the same bytes every run: rooms of shelves
// and props with transforms, meshes on most, lights on some, nested
// children, and followers that refer to other objects and to lights by id.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <simdjson.h>

#include <cstdint>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/light.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/engine_types.h"
#include "engine/scene/component.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"

namespace {

constexpr size_t kTargetBytes = 2u << 20;  // 2 MiB
constexpr float kFrame = 1.0f / 60.0f;

// A prop that trails another object and dims with a lamp: one object and
// one component reference per instance.
class Follower : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BenchFollower";
  static void Reflect(engine::Reflector<Follower>& r) {
    r.Field("target", &Follower::target).Field("lamp", &Follower::lamp).Field("lag", &Follower::lag);
  }

  engine::ObjectRef target;
  engine::Ref<engine::Light> lamp;
  float lag = 0.5f;
};

void RegisterBenchTypes() {
  engine::RegisterEngineTypes();
  engine::Types().Register<Follower>();
}

class LevelWriter {
 public:
  std::string Write() {
    out_ += "{\"name\": \"Warehouse\", \"format\": 1, \"objects\": [\n";
    bool first = true;
    for (int room = 0; out_.size() < kTargetBytes; ++room) {
      if (!first) out_ += ",\n";
      first = false;
      WriteObject(fmt::format("Room {}", room), 0);
    }
    out_ += "\n]}\n";
    return std::move(out_);
  }
  int objects() const { return objects_; }
  int references() const { return references_; }

 private:
  float Num(float lo, float hi) { return rng_.Range(lo, hi); }
  void Vec(float lo, float hi, int n) {
    out_ += '[';
    for (int i = 0; i < n; ++i) fmt::format_to(std::back_inserter(out_), "{}{:.3f}", i ? ", " : "", Num(lo, hi));
    out_ += ']';
  }

  void WriteObject(const std::string& name, int depth) {
    const int id = nextId_++;
    ++objects_;
    objectIds_.push_back(id);
    fmt::format_to(std::back_inserter(out_), "{{\"id\": {}, \"name\": \"{}\", \"active\": {}, \"layer\": {}, \"tag\": \"{}\"",
                   id, name, rng_.Range(0, 20) != 0 ? "true" : "false", rng_.Range(0, 4) == 0 ? 8 : 0,
                   depth == 0 ? "Room" : "Untagged");
    out_ += ", \"position\": ";
    Vec(-20, 20, 3);
    out_ += ", \"rotation\": ";
    Vec(0, 360, 3);
    out_ += ", \"scale\": ";
    Vec(0.5f, 2, 3);

    std::vector<std::string> comps;
    if (depth > 0 && rng_.Range(0, 4) != 0) {
      static const char* kMeshes[] = {"Cube", "Sphere", "Cylinder", "Capsule", "Quad"};
      std::string c = fmt::format(R"({{"type": "MeshRenderer", "fields": {{"mesh": "{}", "localBounds": {{"center": )",
                                  kMeshes[rng_.Range(0, 5)]);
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
    if (objectIds_.size() > 1 && rng_.Range(0, 6) == 0) {
      // Either direction: a later object may be the target of an earlier one.
      int target = objectIds_[rng_.Range(0, static_cast<int>(objectIds_.size()))];
      std::string lamp = lightIds_.empty() ? "null" : std::to_string(lightIds_[rng_.Range(0, static_cast<int>(lightIds_.size()))]);
      comps.push_back(fmt::format(R"({{"type": "BenchFollower", "fields": {{"target": {}, "lamp": {}, "lag": {:.2f}}}}})",
                                  target, lamp, Num(0.1f, 2)));
      references_ += 1 + (lamp != "null");
    }
    if (!comps.empty()) {
      out_ += ", \"components\": [";
      for (size_t i = 0; i < comps.size(); ++i) out_ += (i ? ", " : "") + comps[i];
      out_ += ']';
    }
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
  int nextId_ = 1;
  int objects_ = 0;
  int references_ = 0;
  std::vector<int> objectIds_;
  std::vector<int> lightIds_;
};

struct Level {
  std::string text;
  int objects = 0;
  int references = 0;
};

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
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(level.text.size()));
  state.counters["KiB"] = static_cast<double>(level.text.size()) / 1024.0;
  state.counters["objects"] = level.objects;
}

// The parser alone, reused between runs (its buffers are warm).
void BM_ParseSimdjsonDom(benchmark::State& state) {
  const Level& level = TheLevel();
  simdjson::padded_string padded(level.text);
  simdjson::dom::parser parser;
  for (auto _ : state) {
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
  engine::Engine engine(BenchConfig());
  engine::World& world = engine.world();
  engine::SceneLoader loader(world, &engine.resources());
  for (auto _ : state) {
    engine::BuildResult r = loader.LoadText(level.text, "warehouse.json", engine::ObjectHome::Scene);
    state.PauseTiming();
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
  engine::Engine engine(BenchConfig());
  engine::World& world = engine.world();
  engine::SceneLoader loader(world, &engine.resources());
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

// World::UnloadScene of the loaded level (OnDisable, OnDestroy, freeing);
// the load before each run is not measured.
void BM_SceneUnload(benchmark::State& state) {
  RegisterBenchTypes();
  const Level& level = TheLevel();
  engine::Engine engine(BenchConfig());
  engine::World& world = engine.world();
  engine::SceneLoader loader(world, &engine.resources());
  for (auto _ : state) {
    state.PauseTiming();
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

}  // namespace
