/*
 * Builds the world and its systems, runs them frame by frame and takes them down in a fixed order.
 * Step advances the clocks first, then runs input, fixed physics steps, updates, routines, timers,
 * animation, drawing and clean-up, so each stage works on what the earlier ones left. Systems are
 * raw pointers called in registration order, and walking_ marks when that list must keep its
 * places. Changes to it made during a frame are settled at the frame's end.
 */
#include "engine/runtime/engine.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/scene/record_file.h"
#include "engine/ui/ui_system.h"

namespace engine {

std::filesystem::path DefaultGeneratedContentDir() {
#ifdef KNK_GENERATED_CONTENT_DIR
  return KNK_GENERATED_CONTENT_DIR;
#else
  return {};
#endif
}

// The parameter has been moved from by the time the seed is read, so it comes from config_, which
// is declared before random_ and therefore ready.
Engine::Engine(EngineConfig config) : config_(std::move(config)), random_(config_.seed) {
  time_.fixedDeltaTime = config_.fixedDeltaTime;
  // A path the app has set wins; the data folder only fills an empty one.
  if (config_.platform.persistentDataPath.empty() && !config_.dataDir.empty())
    config_.platform.persistentDataPath = config_.dataDir.string();
  prefs_ = config_.dataDir.empty() ? PrefStore::InMemory() : PrefStore::Open(config_.dataDir / "prefs.db");
  // The world comes first: resources, scenes and the systems below are all built on a reference to
  // it.
  world_ = std::make_unique<World>(*this);
  resources_ = std::make_unique<Resources>(*world_, config_.contentDir, config_.generatedDir);
  scenes_ = std::make_unique<SceneManager>(*world_, *resources_);
  LoadProjectSettings();
  // Order of the systems in each frame: UI input, physics, animation, audio.
  ui_ = std::make_unique<UiSystem>(*world_, input_, time_);
  physics_ = std::make_unique<PhysicsWorld>(*world_, time_);
  // A level's scenery settles in the physics while its scene loads.
  scenes_->sceneLoaded.push_back([this](int) { physics_->AfterSceneLoad(); });
  animation_ = std::make_unique<AnimationSystem>(*world_);
  audio_ = std::make_unique<AudioSystem>(*world_, time_);
  // Holds a bare pointer to the UI system, so the destructor clears this function before it frees
  // ui_.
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
  // Components going down with the world could still look resources up, so the world's pointer is
  // cleared before the object is freed.
  world_->SetSystem<Resources>(nullptr);
  resources_.reset();
  world_.reset();
  walking_ = true;  // a system may remove itself as it hears the world end
  EachSystem([](FrameSystem& s) { s.WorldEnded(); });
  walking_ = false;
  systems_.clear();
  joiningSystems_.clear();
  audio_.reset();
  animation_.reset();
  physics_.reset();
  pressButton = nullptr;
  ui_.reset();
}

void Engine::SetAudioOutput(std::unique_ptr<AudioOutput> output) {
  // Null is replaced by the silent output because Step and audioOutput() dereference the pointer
  // without a check.
  audioOutput_ = output ? std::move(output) : std::make_unique<SilentAudioOutput>();
}

// Register a system once: there is no check for duplicates, and a second entry would get every
// hook twice.
void Engine::AddSystem(FrameSystem* system) {
  if (!system) return;
  if (!walking_) {
    systems_.push_back(system);
    return;
  }
  joiningSystems_.push_back(system);
}

void Engine::RemoveSystem(FrameSystem* system) {
  // No walk goes over the joining list, so a system that has not joined yet can be erased
  // outright, even in mid-frame.
  std::erase(joiningSystems_, system);
  if (!walking_) {
    std::erase(systems_, system);
    return;
  }
  // Erasing here would shift the places under EachSystem: with A, B, C and A removing itself at
  // index 0, B would move to 0 and miss the hook.
  std::replace(systems_.begin(), systems_.end(), system, static_cast<FrameSystem*>(nullptr));
}

template <class Hook>
void Engine::EachSystem(Hook hook) {
  // By index: a hook may remove systems (their places turn null); additions
  // wait in joiningSystems_ until the frame ends.
  for (size_t i = 0; i < systems_.size(); ++i)
    if (FrameSystem* s = systems_[i]) hook(*s);
}

// Runs once walking_ is false, since it moves places. Newcomers go after the existing systems, in
// the order they were added.
void Engine::ApplySystemChanges() {
  std::erase(systems_, nullptr);
  systems_.insert(systems_.end(), joiningSystems_.begin(), joiningSystems_.end());
  joiningSystems_.clear();
}

namespace {
// content/project.json: {"layers": {"8": "Interactive"}}, the designers' layer names.
struct ProjectSettings {
  static constexpr const char* kTypeName = "project";
  std::map<std::string, std::string> layers;
  static void Reflect(Reflector<ProjectSettings>& r) { r.Field("layers", &ProjectSettings::layers); }
};
}  // namespace

void Engine::LoadProjectSettings() {
  // Layer names are shared by the whole process, so names set by an earlier engine are cleared
  // even when there is no settings file.
  LayerMask::ResetLayerNames();
  std::filesystem::path file = config_.contentDir / "project.json";
  std::error_code ec;
  // A missing file is normal and not logged; with the error code, a failed check also counts as
  // missing instead of throwing.
  if (!std::filesystem::exists(file, ec)) return;
  ProjectSettings settings;
  std::string error;
  if (!ReadRecordFile(file, settings, error)) {
    Debug::LogError(error + "; layer names are left unset");
    return;
  }
  for (auto& [key, name] : settings.layers) {
    int layer = -1;
    const auto [end, fault] = std::from_chars(key.data(), key.data() + key.size(), layer);
    // The number must use up the whole key: "8" passes, while "8a" stops early and is logged. A
    // bad entry does not stop the others from being applied.
    if (fault != std::errc() || end != key.data() + key.size() || name.empty() || !LayerMask::SetLayerName(layer, name))
      Debug::LogError(file.string() + ": \"layers\": \"" + key + "\" must be a layer from 8 to 31 with a name");
  }
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == appPaused_) return;
  // Set before the calls, so a listener that asks already reads the new state.
  appPaused_ = paused;
  std::vector<Component*> listeners = world_->FindObjectsOfType<Component>();
  std::vector<HandleId> ids;
  for (Component* c : listeners) ids.push_back(c->handle());
  // A listener may destroy or disable others, so each is looked up again by handle and its active
  // state checked just before its call.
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
  // Unlike in Boot, a build list that fails to load does not stop the scene; only the scene's own
  // result is returned.
  return scenes_->LoadSceneFileNow(sceneFile);
}

void Engine::Step(float dt) {
  World& world = *world_;
  walking_ = true;
  // Counted before the clocks are handed out: routines and timers compare this number with the
  // frame a wait or timer began in.
  ++time_.frameCount;
  // A negative dt becomes 0, and a long hitch is cut to the maximum, which also bounds the fixed
  // steps it can cause.
  dt = std::clamp(dt, 0.0f, time_.maximumDeltaTime);
  time_.unscaledDeltaTime = dt;
  time_.deltaTime = dt * time_.timeScale;
  time_.time += time_.deltaTime;
  time_.unscaledTime += dt;
  world.routines().SetClock(time_.time, time_.unscaledTime, time_.frameCount);
  world.timers().SetClock(time_.time, time_.frameCount);
  input_.BeginFrame(time_.unscaledDeltaTime);
  EachSystem([](FrameSystem& s) { s.AfterInput(); });
  net_->Pump();

  // Fixed steps catch up with game time.
  fixedAccumulator_ += time_.deltaTime;
  const float step = time_.fixedDeltaTime;
  const float frameDelta = time_.deltaTime;
  // With a step of 0.02 and frames of 0.05, the first frame runs two steps and keeps about 0.01,
  // the next runs three. The small allowance keeps rounding from delaying a step that is due, and
  // a step of 0 would loop forever without the first test.
  while (step > 0 && fixedAccumulator_ + 1e-7 >= step) {
    fixedAccumulator_ -= step;
    time_.fixedTime += step;
    time_.inFixedStep = true;
    // Code run inside the step reads the step length as its delta time; the frame's own value is
    // put back before the updates.
    time_.deltaTime = step;
    world.RunFixedUpdate();
    EachSystem([step](FrameSystem& s) { s.PhysicsStep(step); });
    // A second walk, so contacts are delivered only after every system has taken its physics step.
    EachSystem([](FrameSystem& s) { s.DeliverContacts(); });
    world.routines().ResumeFixedStep();
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
  }

  world.RunStarts();
  world.RunUpdate();
  world.routines().ResumeAfterUpdate();
  world.timers().RunDue();
  EachSystem([this](FrameSystem& s) { s.Animate(time_.deltaTime); });
  // Comes after Animate, so late updates can adjust what animation has just set, and before Draw,
  // so the change shows in this frame.
  world.RunLateUpdate();
  EachSystem([](FrameSystem& s) { s.Draw(); });
  world.routines().ResumeEndOfFrame();
  // Destroys wait until the end-of-frame routines have run, and pending scene changes until the
  // destroys are done.
  world.FlushDestroys();
  scenes_->ApplyPending(time_.frameCount);
  EachSystem([](FrameSystem& s) { s.EndFrame(); });
  walking_ = false;
  ApplySystemChanges();
  // The speakers play what the frame left playing.
  audioOutput_->Follow(*audio_);
}

}  // namespace engine
