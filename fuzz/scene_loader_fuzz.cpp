// Fuzzes the scene loader: any bytes given as a scene file load (with logged
// errors) or are refused, step one frame and unload, never a crash, a leak
// or undefined behaviour.
//
//   ./build/fuzz/fuzz/fuzz_scene_loader -max_total_time=60 fuzz/corpus/scene_loader
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/light.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/engine_types.h"
#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"

namespace {

// The engine's own types hold no references; this probe gives the input
// every kind of field a game component has, references above all (single,
// in lists and inside records), and follows them in its hooks.
struct FuzzLink {
  static constexpr const char* kTypeName = "FuzzLink";
  static void Reflect(engine::Reflector<FuzzLink>& r) { r.Field("to", &FuzzLink::to).Field("weight", &FuzzLink::weight); }
  engine::ObjectRef to;
  float weight = 1;
};

class FuzzProbe : public engine::Component {
 public:
  static constexpr const char* kTypeName = "FuzzProbe";
  static void Reflect(engine::Reflector<FuzzProbe>& r) {
    r.Field("target", &FuzzProbe::target)
        .Field("lamp", &FuzzProbe::lamp)
        .Field("targets", &FuzzProbe::targets)
        .Field("lamps", &FuzzProbe::lamps)
        .Field("links", &FuzzProbe::links)
        .Field("count", &FuzzProbe::count)
        .Field("flag", &FuzzProbe::flag)
        .Field("label", &FuzzProbe::label)
        .Field("offset", &FuzzProbe::offset)
        .Field("weights", &FuzzProbe::weights)
        .Field("turn", &FuzzProbe::turn)
        .Field("tint", &FuzzProbe::tint)
        .Field("box", &FuzzProbe::box);
  }

  void Awake() override { Follow(); }
  void Update() override { Follow(); }

  engine::ObjectRef target;
  engine::Ref<engine::Light> lamp;
  std::vector<engine::ObjectRef> targets;
  std::vector<engine::Ref<engine::Light>> lamps;
  std::vector<FuzzLink> links;
  int count = 0;
  bool flag = false;
  std::string label;
  engine::Vec2 offset;
  engine::Vec4 weights;
  engine::Quat turn;
  engine::Color tint = engine::Color::white();
  engine::Bounds box;

 private:
  void Follow() {
    float sum = 0;
    if (engine::GameObject* o = target.get()) sum += o->transform().localPosition().x;
    if (engine::Light* l = lamp.get()) sum += l->intensity;
    for (const auto& t : targets)
      if (engine::GameObject* o = t.get()) sum += static_cast<float>(o->layer());
    for (const auto& l : lamps)
      if (engine::Light* light = l.get()) sum += light->range;
    for (const auto& link : links)
      if (engine::GameObject* o = link.to.get()) sum += link.weight * o->transform().localScale().y;
    seen_ = sum;
  }
  float seen_ = 0;
};

// One engine for the whole run, over fuzz/content: a few templates (one
// nesting another, one naming itself, a broken one, one with two roots), so
// that template loading and cloning are fuzzed too.
engine::Engine& FuzzEngine() {
  static engine::ScopedEngine* engine = [] {
    engine::RegisterEngineTypes();
    engine::Types().Register<FuzzProbe>();
    engine::EngineConfig config;
    config.contentDir = KNK_FUZZ_CONTENT_DIR;
    config.seed = 1;
    return new engine::ScopedEngine(config);  // kept to the end of the process, current for the probes' refs
  }();
  return engine->get();
}

}  // namespace

// Undefined behaviour stops the run like a crash does, with its stack.
extern "C" const char* __ubsan_default_options() { return "halt_on_error=1:print_stacktrace=1"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Engine& engine = FuzzEngine();
  engine::SceneLoader loader(engine.world(), &engine.resources());
  loader.LoadText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json", engine::ObjectHome::Scene);
  engine.Step(1.0f / 60.0f);
  engine.world().UnloadScene();
  return 0;
}
