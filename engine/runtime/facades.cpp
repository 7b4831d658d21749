// The current engine of the facades (facades.h), and the world-less calls of
// game code that ask it.
#include "engine/runtime/facades.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event.h"

namespace engine {
namespace {
// Main thread only, like all game code.
Engine* g_engine = nullptr;
}  // namespace

// Null until the first ScopedEngine has built its engine, and again after the outermost one ends.
Engine* CurrentEngineOrNull() { return g_engine; }
// Dereferences without a check, so an engine must be current; code that may run without one asks
// CurrentEngineOrNull().
Engine& CurrentEngine() { return *g_engine; }

ScopedEngine::ScopedEngine(EngineConfig config)
    : previous_(g_engine), engine_(std::make_unique<Engine>(std::move(config))) {
  // Set only once the Engine is built: while its constructor runs, the facades still answer from
  // the previous engine, or from none.
  g_engine = engine_.get();
}

ScopedEngine::~ScopedEngine() {
  // The engine is torn down while g_engine still points to it, so a facade called during teardown
  // does not reach the previous engine. Scopes must end in the reverse order of their creation: an
  // outer scope ended first would leave the inner one to restore a pointer to a destroyed engine.
  engine_.reset();
  g_engine = previous_;
}

// Needs a current engine, and so do the object calls below that go through it.
World& CurrentWorld() { return g_engine->world(); }

// Without an engine there is no world to look in, so an id resolves to null instead of failing.
GameObject* ResolveObject(HandleId id) { return g_engine ? g_engine->world().GetObject(id) : nullptr; }
Component* ResolveComponent(HandleId id) { return g_engine ? g_engine->world().GetComponent(id) : nullptr; }

GameObject& GameObject::Create(std::string name) { return CurrentWorld().CreateObject(std::move(name)); }
GameObject* GameObject::Find(std::string_view nameOrPath) { return CurrentWorld().Find(nameOrPath); }
GameObject* GameObject::FindWithTag(std::string_view tag) { return CurrentWorld().FindWithTag(tag); }
std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  return CurrentWorld().FindAllWithTag(tag);
}

GameObject& Instantiate(const GameObject& original, Transform* parent) {
  return CurrentWorld().Instantiate(original, parent);
}
GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  return CurrentWorld().Instantiate(original, position, rotation, parent);
}
void Destroy(GameObject& object, float delay) { CurrentWorld().Destroy(object, delay); }
void Destroy(Component& component, float delay) { CurrentWorld().Destroy(component, delay); }
void DontDestroyOnLoad(GameObject& object) { CurrentWorld().DontDestroyOnLoad(object); }

Camera* Camera::main() { return g_engine ? main(g_engine->world()) : nullptr; }
std::vector<Camera*> Camera::allCameras() {
  return g_engine ? allCameras(g_engine->world()) : std::vector<Camera*>{};
}
// Without an engine the size comes from a default-constructed PlatformSettings.
int Camera::screenWidth() { return (g_engine ? g_engine->platform() : PlatformSettings{}).screenWidth; }
int Camera::screenHeight() { return (g_engine ? g_engine->platform() : PlatformSettings{}).screenHeight; }

GameObject* AudioSource::PlayClipAtPoint(const AudioClip* sound, Vec3 position, float volume) {
  return PlayClipAtPoint(CurrentWorld(), sound, position, volume);
}
float AudioListener::volume() { return g_engine ? g_engine->audio().listenerVolume() : 1.0f; }
// Without an engine the new volume is dropped, not kept for a later one, and volume() goes on
// answering 1.
void AudioListener::SetVolume(float volume) {
  if (g_engine) g_engine->audio().SetListenerVolume(volume);
}

void UiEvent::Invoke(const ActionArg& value) const { Invoke(CurrentWorld(), value); }

UiFrame ScreenFrame() { return g_engine ? ScreenFrame(g_engine->platform()) : UiFrame{}; }
// Without an engine there is no screen to map from, so the point comes back unchanged.
Vec2 ScreenToCanvas(Vec2 screenPoint) {
  return g_engine ? ScreenToCanvas(g_engine->platform(), screenPoint) : screenPoint;
}

PhysicsWorld& Physics::World() { return CurrentEngine().physics(); }

std::shared_ptr<const Mesh> Meshes::Find(std::string_view name) {
  // The resources belong to an engine; without one, only names that Primitive() knows can be
  // found.
  if (g_engine) return Find(g_engine->resources(), name);
  return Primitive(name);
}

}  // namespace engine
