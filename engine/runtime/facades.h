// What game code calls, in the words it uses: Time::deltaTime(),
// PlayerPrefs::SetInt(...), Scenes::LoadScene(2), Screen::width(),
// Application::platform(), Input::GetTouch(0), Random::Range(0, 3).
//
// Each forwards to the current engine: one pointer, kept here and nowhere
// else, set by whoever runs the frame loop (the app's runners, a test's
// engine) for as long as its ScopedEngine lives. The other world-less calls of
// game code are facades on it too, defined in facades.cpp: a reference's
// get() (refs.h), GameObject::Find and Create, FindObjectOfType, Instantiate,
// Destroy, Camera::main(), Physics:: (physics.h), ScreenToCanvas and
// Meshes::Find by name alone. Engine code never reads the pointer: it reaches
// the engine through what it was given (its world, Component::engine()).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/engine.h"

namespace engine {

// The engine the facades speak to; null while no ScopedEngine lives.
Engine* CurrentEngineOrNull();
Engine& CurrentEngine();

// An engine that the facades speak to for its whole life: from when it is
// made to the end of its shutdown (so the last hooks of its components still
// reach it); then the one current before is put back, so these nest (a test
// may make a second engine for a while). The app's runners and the tests'
// engines hold theirs in one.
class ScopedEngine {
 public:
  explicit ScopedEngine(EngineConfig config);
  ~ScopedEngine();
  ScopedEngine(const ScopedEngine&) = delete;
  ScopedEngine& operator=(const ScopedEngine&) = delete;

  Engine& get() const { return *engine_; }
  Engine& operator*() const { return *engine_; }
  Engine* operator->() const { return engine_.get(); }

 private:
  Engine* previous_;
  std::unique_ptr<Engine> engine_;
};

namespace Time {
inline float deltaTime() { return CurrentEngine().time().deltaTime; }
inline float unscaledDeltaTime() { return CurrentEngine().time().unscaledDeltaTime; }
inline float fixedDeltaTime() { return CurrentEngine().time().fixedDeltaTime; }
inline float time() { return static_cast<float>(CurrentEngine().time().time); }
inline float unscaledTime() { return static_cast<float>(CurrentEngine().time().unscaledTime); }
inline float timeScale() { return CurrentEngine().time().timeScale; }
inline void SetTimeScale(float s) { CurrentEngine().time().timeScale = s < 0 ? 0 : s; }
inline uint64_t frameCount() { return CurrentEngine().time().frameCount; }
}  // namespace Time

namespace PlayerPrefs {
inline void SetInt(std::string_view key, int v) { CurrentEngine().prefs().SetInt(key, v); }
inline void SetFloat(std::string_view key, float v) { CurrentEngine().prefs().SetFloat(key, v); }
inline void SetString(std::string_view key, std::string_view v) { CurrentEngine().prefs().SetString(key, v); }
inline int GetInt(std::string_view key, int d = 0) { return CurrentEngine().prefs().GetInt(key, d); }
inline float GetFloat(std::string_view key, float d = 0) { return CurrentEngine().prefs().GetFloat(key, d); }
inline std::string GetString(std::string_view key, std::string_view d = {}) {
  return CurrentEngine().prefs().GetString(key, d);
}
inline bool HasKey(std::string_view key) { return CurrentEngine().prefs().HasKey(key); }
inline void Commit(const PrefBatch& batch) { CurrentEngine().prefs().Commit(batch); }
}  // namespace PlayerPrefs

namespace Scenes {
inline void LoadScene(int buildIndex) { CurrentEngine().scenes().LoadScene(buildIndex); }
inline std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex) {
  return CurrentEngine().scenes().LoadSceneAsync(buildIndex);
}
inline int sceneCountInBuildSettings() { return CurrentEngine().scenes().sceneCountInBuildSettings(); }
inline int activeBuildIndex() { return CurrentEngine().scenes().activeBuildIndex(); }
}  // namespace Scenes

namespace Screen {
inline int width() { return CurrentEngine().platform().screenWidth; }
inline int height() { return CurrentEngine().platform().screenHeight; }
inline float safeAreaWidth() { return CurrentEngine().platform().safeAreaWidth(); }
}  // namespace Screen

namespace Application {
inline RuntimePlatform platform() { return CurrentEngine().platform().platform; }
inline const std::string& version() { return CurrentEngine().platform().appVersion; }
inline bool isEditor() { return CurrentEngine().platform().isEditor; }
inline const std::string& persistentDataPath() { return CurrentEngine().platform().persistentDataPath; }
}  // namespace Application

namespace Input {
inline int touchCount() { return CurrentEngine().input().touchCount(); }
inline const Touch& GetTouch(int i) { return CurrentEngine().input().GetTouch(i); }
inline bool GetMouseButton(int b) { return CurrentEngine().input().GetMouseButton(b); }
inline bool GetMouseButtonDown(int b) { return CurrentEngine().input().GetMouseButtonDown(b); }
inline bool GetMouseButtonUp(int b) { return CurrentEngine().input().GetMouseButtonUp(b); }
inline Vec3 mousePosition() { return CurrentEngine().input().mousePosition(); }
inline float GetAxis(std::string_view name) { return CurrentEngine().input().GetAxis(name); }
inline bool GetKey(KeyCode k) { return CurrentEngine().input().GetKey(k); }
inline bool GetKeyDown(KeyCode k) { return CurrentEngine().input().GetKeyDown(k); }
inline bool GetKeyUp(KeyCode k) { return CurrentEngine().input().GetKeyUp(k); }
}  // namespace Input

namespace Random {
inline int Range(int lo, int hi) { return CurrentEngine().random().Range(lo, hi); }
inline float Range(float lo, float hi) { return CurrentEngine().random().Range(lo, hi); }
inline float value() { return CurrentEngine().random().Value(); }
inline void InitState(uint32_t seed) { CurrentEngine().random().Seed(seed); }
}  // namespace Random

// A template from the content folder's resources ("LoadingScreen").
inline GameObject* LoadTemplate(std::string_view path) { return CurrentEngine().resources().LoadTemplate(path); }

}  // namespace engine
