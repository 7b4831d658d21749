// The engine: owns the world, the clocks, the preference store, resources,
// scenes and input, and runs one frame at a time in the documented order
// (docs/engine-contract.md).
//
// Engine code reaches the engine through what it was given: a system is made
// with its engine, a component finds it through its world
// (Component::engine()). Game code reaches it through the facades in
// facades.h (Time, PlayerPrefs, Scenes, Screen, Application, Input, Random),
// which speak to the one engine the app runs the frame loop of.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/pointers_by_type.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/platform.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/world.h"

namespace engine {

class PhysicsWorld;
class AnimationSystem;
class AudioSystem;
class AudioOutput;
class UiSystem;
class Net;

// The folder the build generates content into (imported props, sounds,
// pictures), searched after the content folder: <build>/content-gen.
std::filesystem::path DefaultGeneratedContentDir();

struct EngineConfig {
  std::filesystem::path contentDir;
  std::filesystem::path generatedDir = DefaultGeneratedContentDir();  // empty: the content folder alone
  std::filesystem::path dataDir;  // empty: preferences in memory only
  PlatformSettings platform;
  uint32_t seed = 1;
  float fixedDeltaTime = 0.02f;
  // Each frame waits for the web requests in flight (net/web_request.h), so
  // that runs at a fixed frame time repeat exactly; the window turns it off.
  bool waitForWebRequests = true;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return *world_; }
  Resources& resources() { return *resources_; }
  SceneManager& scenes() { return *scenes_; }
  PrefStore& prefs() { return *prefs_; }
  InputState& input() { return input_; }
  TimeState& time() { return time_; }
  RandomSource& random() { return random_; }
  PlatformSettings& platform() { return config_.platform; }
  PhysicsWorld& physics() { return *physics_; }
  AnimationSystem& animation() { return *animation_; }
  AudioSystem& audio() { return *audio_; }
  UiSystem& ui() { return *ui_; }
  Net& net() { return *net_; }
  const EngineConfig& config() const { return config_; }

  // Where the sound goes (audio_output.h): silent until the app attaches a
  // real output; null puts the silent one back. It follows the audio model
  // at the end of every frame, and closes before the world goes.
  void SetAudioOutput(std::unique_ptr<AudioOutput> output);
  AudioOutput& audioOutput() { return *audioOutput_; }

  // Systems are not owned; each must outlive its registration. The list is
  // never changed while the frame walks it: a system added during a frame
  // joins at the end of that frame (its first hooks come in the next one); a
  // removed one hears no further hook from the moment it is removed, and its
  // place goes at the end of the frame.
  void AddSystem(FrameSystem* system);
  void RemoveSystem(FrameSystem* system);

  // Reads the build list and project settings, and loads `buildIndex`.
  bool Boot(int buildIndex);
  // The same with a scene file outside the build list.
  bool BootFile(const std::filesystem::path& sceneFile);
  // One frame of `dt` seconds.
  void Step(float dt);
  uint64_t frame() const { return time_.frameCount; }

  // The app went to the background or came back: every active component
  // hears OnApplicationPause at once (the window build and scripts call this).
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return appPaused_; }

  // What the app hands the engine beyond its own systems (the phone's
  // services: services/services.h), found by type; game code reaches them
  // through its component's engine. Not owned: each must outlive its
  // registration; null takes it back.
  template <class T>
  void SetService(T* service) {
    services_.Set(service);
  }
  template <class T>
  T* service() const {
    return services_.Get<T>();
  }

  // Presses a UI button on `object` as a pointer would; set by the UI canvas.
  // False when the object is no button that can be pressed now.
  std::function<bool(GameObject& object)> pressButton;

 private:
  void LoadProjectSettings();
  template <class Hook>
  void EachSystem(Hook hook);
  void ApplySystemChanges();

  EngineConfig config_;
  TimeState time_;
  RandomSource random_;
  InputState input_;
  std::unique_ptr<PrefStore> prefs_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<SceneManager> scenes_;
  // The engine's own systems; created after the world, destroyed before it.
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<AudioOutput> audioOutput_;
  std::unique_ptr<Net> net_;
  PointersByType services_;
  std::vector<FrameSystem*> systems_;  // a removed system's place is null until the frame ends
  std::vector<FrameSystem*> joiningSystems_;  // added during the frame
  bool walking_ = false;  // in a frame, or telling the systems that the world ended
  double fixedAccumulator_ = 0;
  bool appPaused_ = false;
};

}  // namespace engine
