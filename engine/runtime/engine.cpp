#include "engine/runtime/engine.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/ui/ui_system.h"

namespace engine {
namespace {
Engine* g_engine = nullptr;
}

std::filesystem::path DefaultGeneratedContentDir() {
#ifdef KNK_GENERATED_CONTENT_DIR
  return KNK_GENERATED_CONTENT_DIR;
#else
  return {};
#endif
}

Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  previous_ = g_engine;
  g_engine = this;
  time_.fixedDeltaTime = config_.fixedDeltaTime;
  if (config_.platform.persistentDataPath.empty() && !config_.dataDir.empty())
    config_.platform.persistentDataPath = config_.dataDir.string();
  prefs_ = config_.dataDir.empty() ? PrefStore::InMemory() : PrefStore::Open(config_.dataDir / "prefs.db");
  world_ = std::make_unique<World>();
  world_->MakeCurrent();
  resources_ = std::make_unique<Resources>(*world_, config_.contentDir, config_.generatedDir);
  scenes_ = std::make_unique<SceneManager>(*world_, *resources_);
  LoadProjectSettings();
  // Order of the systems in each frame: UI input, physics, animation, audio.
  ui_ = std::make_unique<UiSystem>(*world_, input_, time_);
  physics_ = std::make_unique<PhysicsWorld>(*world_, time_);
  animation_ = std::make_unique<AnimationSystem>(*world_);
  audio_ = std::make_unique<AudioSystem>(*world_, time_);
  pressButton = [ui = ui_.get()](GameObject& object) { return ui->PressButton(object); };
  // What the world's components reach through their world.
  world_->SetSystem(&time_);
  world_->SetSystem(&config_.platform);
  world_->SetSystem(resources_.get());
  world_->SetSystem(ui_.get());
  world_->SetSystem(physics_.get());
  world_->SetSystem(animation_.get());
  world_->SetSystem(audio_.get());
  audioOutput_ = std::make_unique<SilentAudioOutput>();
  net_ = std::make_unique<Net>(config_.waitForWebRequests);
  for (FrameSystem* s : std::initializer_list<FrameSystem*>{ui_.get(), physics_.get(), animation_.get(), audio_.get()})
    AddSystem(s);
}

Engine::~Engine() {
  // The speakers fall silent first; then objects go: their components may
  // still read the engine and its systems; the systems go after them, and
  // before the engine's clocks.
  audioOutput_.reset();
  scenes_.reset();
  net_.reset();
  world_->SetSystem<Resources>(nullptr);
  resources_.reset();
  world_.reset();
  systems_.clear();
  audio_.reset();
  animation_.reset();
  physics_.reset();
  pressButton = nullptr;
  ui_.reset();
  g_engine = previous_;
  if (g_engine) g_engine->world_->MakeCurrent();
}

Engine& Engine::Current() { return *g_engine; }
Engine* Engine::CurrentOrNull() { return g_engine; }

void Engine::SetAudioOutput(std::unique_ptr<AudioOutput> output) {
  audioOutput_ = output ? std::move(output) : std::make_unique<SilentAudioOutput>();
}

void Engine::AddSystem(FrameSystem* system) { systems_.push_back(system); }
void Engine::RemoveSystem(FrameSystem* system) { std::erase(systems_, system); }

void Engine::LoadProjectSettings() {
  LayerMask::ResetLayerNames();
  std::filesystem::path file = config_.contentDir / "project.json";
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return;
  std::ifstream in(file);
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Debug::LogError(file.string() + ": not valid JSON; layer names are left unset");
    return;
  }
  if (auto layers = j.find("layers"); layers != j.end() && layers->is_object()) {
    for (auto& [key, value] : layers->items()) {
      int layer = -1;
      try {
        layer = std::stoi(key);
      } catch (...) {
      }
      if (!value.is_string() || !LayerMask::SetLayerName(layer, value.get<std::string>()))
        Debug::LogError(file.string() + ": layer \"" + key + "\" must be a number from 8 to 31 with a name");
    }
  }
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == appPaused_) return;
  appPaused_ = paused;
  std::vector<Component*> listeners = world_->FindObjectsOfType<Component>();
  std::vector<HandleId> ids;
  for (Component* c : listeners) ids.push_back(c->handle());
  for (HandleId id : ids)
    if (Component* c = world_->GetComponent(id); c && c->isActiveAndEnabled()) c->OnApplicationPause(paused);
}

bool Engine::Boot(int buildIndex) {
  if (!scenes_->LoadBuildList()) return false;
  return scenes_->LoadSceneNow(buildIndex);
}

bool Engine::BootFile(const std::filesystem::path& sceneFile) {
  // The build list still matters: the scene may load others by index.
  scenes_->LoadBuildList();
  return scenes_->LoadSceneFileNow(sceneFile);
}

void Engine::Step(float dt) {
  World& world = *world_;
  world.MakeCurrent();
  ++time_.frameCount;
  dt = std::clamp(dt, 0.0f, time_.maximumDeltaTime);
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  world.routines().SetClock(time_.time, time_.unscaledTime, time_.frameCount);
  world.timers().SetClock(time_.time, time_.frameCount);
  input_.BeginFrame(time_.unscaledDeltaTime);
  for (FrameSystem* s : systems_) s->AfterInput();
  net_->Pump();

  // Fixed steps catch up with game time.
  fixedAccumulator_ += time_.deltaTime;
  const float step = time_.fixedDeltaTime;
  const float frameDelta = time_.deltaTime;
  while (step > 0 && fixedAccumulator_ + 1e-7 >= step) {
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    time_.deltaTime = step;
    world.RunFixedUpdate();
    for (FrameSystem* s : systems_) s->PhysicsStep(step);
    for (FrameSystem* s : systems_) s->DeliverContacts();
    world.routines().ResumeFixedStep();
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }

  world.RunStarts();
  world.RunUpdate();
  world.routines().ResumeAfterUpdate();
  world.timers().RunDue();
  for (FrameSystem* s : systems_) s->Animate(time_.deltaTime);
  world.RunLateUpdate();
  for (FrameSystem* s : systems_) s->Draw();
  world.routines().ResumeEndOfFrame();
  world.FlushDestroys();
  scenes_->ApplyPending(time_.frameCount);
  for (FrameSystem* s : systems_) s->EndFrame();
  // The speakers play what the frame left playing.
  audioOutput_->Follow(*audio_);
}

}  // namespace engine
