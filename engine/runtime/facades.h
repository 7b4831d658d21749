// What game code calls, in the words it uses: Time::deltaTime(),
// PlayerPrefs::SetInt(...), Scenes::LoadScene(2), Screen::width(),
// Application::platform(), Input::GetTouch(0), Random::Range(0, 3).
// Each forwards to the current engine.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/runtime/engine.h"

namespace engine {

namespace Time {
// The engine is looked up at each call and nothing is cached here, so the same call reads another
// engine's clock once a ScopedEngine changes the current one.
inline float deltaTime() { return Engine::Current().time().deltaTime; }
inline float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
inline float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
// Narrowed to float, which gets coarser as the clock grows: from 131072 seconds (about 36 hours)
// neighbouring values are 1/64 s apart. Measure short spans over a long session by summing
// deltaTime() rather than by subtracting two readings.
inline float time() { return static_cast<float>(Engine::Current().time().time); }
inline float unscaledTime() { return static_cast<float>(Engine::Current().time().unscaledTime); }
inline float timeScale() { return Engine::Current().time().timeScale; }
// A negative scale is stored as 0, so -0.5 becomes 0; there is no upper limit.
inline void SetTimeScale(float s) { Engine::Current().time().timeScale = s < 0 ? 0 : s; }
inline uint64_t frameCount() { return Engine::Current().time().frameCount; }
}  // namespace Time

namespace PlayerPrefs {
inline void SetInt(std::string_view key, int v) { Engine::Current().prefs().SetInt(key, v); }
inline void SetFloat(std::string_view key, float v) { Engine::Current().prefs().SetFloat(key, v); }
inline void SetString(std::string_view key, std::string_view v) { Engine::Current().prefs().SetString(key, v); }
// When d is left out, the store is asked with 0; HasKey() asks about the key itself.
inline int GetInt(std::string_view key, int d = 0) { return Engine::Current().prefs().GetInt(key, d); }
inline float GetFloat(std::string_view key, float d = 0) { return Engine::Current().prefs().GetFloat(key, d); }
// Returns its own string, so the result stays valid whatever is written to the key later.
inline std::string GetString(std::string_view key, std::string_view d = {}) {
  return Engine::Current().prefs().GetString(key, d);
}
inline bool HasKey(std::string_view key) { return Engine::Current().prefs().HasKey(key); }
// Hands the whole batch to the store in one call, where the setters above pass one key at a time.
inline void Commit(const PrefBatch& batch) { Engine::Current().prefs().Commit(batch); }
}  // namespace PlayerPrefs

namespace Scenes {
inline void LoadScene(int buildIndex) { Engine::Current().scenes().LoadScene(buildIndex); }
// The load is shared: the caller may keep the pointer to follow it, or drop it.
inline std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex) {
  return Engine::Current().scenes().LoadSceneAsync(buildIndex);
}
inline int sceneCountInBuildSettings() { return Engine::Current().scenes().sceneCountInBuildSettings(); }
inline int activeBuildIndex() { return Engine::Current().scenes().activeBuildIndex(); }
}  // namespace Scenes

namespace Screen {
inline int width() { return Engine::Current().platform().screenWidth; }
inline int height() { return Engine::Current().platform().screenHeight; }
inline float safeAreaWidth() { return Engine::Current().platform().safeAreaWidth(); }
}  // namespace Screen

namespace Application {
inline RuntimePlatform platform() { return Engine::Current().platform().platform; }
// Returns a reference, not a copy, as persistentDataPath() does; copy the text if it must outlive
// the engine.
inline const std::string& version() { return Engine::Current().platform().appVersion; }
inline bool isEditor() { return Engine::Current().platform().isEditor; }
inline const std::string& persistentDataPath() { return Engine::Current().platform().persistentDataPath; }
}  // namespace Application

namespace Input {
inline int touchCount() { return Engine::Current().input().touchCount(); }
// The index is passed on as given, with no check here against touchCount(), so loop from 0 to
// touchCount() - 1. The result is a reference; copy the Touch to keep it.
inline const Touch& GetTouch(int i) { return Engine::Current().input().GetTouch(i); }
inline bool GetMouseButton(int b) { return Engine::Current().input().GetMouseButton(b); }
inline bool GetMouseButtonDown(int b) { return Engine::Current().input().GetMouseButtonDown(b); }
inline bool GetMouseButtonUp(int b) { return Engine::Current().input().GetMouseButtonUp(b); }
inline Vec3 mousePosition() { return Engine::Current().input().mousePosition(); }
inline float GetAxis(std::string_view name) { return Engine::Current().input().GetAxis(name); }
inline bool GetKey(KeyCode k) { return Engine::Current().input().GetKey(k); }
inline bool GetKeyDown(KeyCode k) { return Engine::Current().input().GetKeyDown(k); }
inline bool GetKeyUp(KeyCode k) { return Engine::Current().input().GetKeyUp(k); }
}  // namespace Input

namespace Random {
// The argument types choose the overload: Range(0, 3) draws an int and Range(0.0f, 3.0f) a float.
// Mixed arguments such as Range(0, 1.5f), or two doubles, are ambiguous and do not compile.
inline int Range(int lo, int hi) { return Engine::Current().random().Range(lo, hi); }
inline float Range(float lo, float hi) { return Engine::Current().random().Range(lo, hi); }
inline float value() { return Engine::Current().random().Value(); }
// Seeds the same generator that Range() and value() draw from, so it affects every caller of
// theirs on this engine, and an extra draw in one place shifts what later draws elsewhere get.
inline void InitState(uint32_t seed) { Engine::Current().random().Seed(seed); }
}  // namespace Random

// A template from the content folder's resources ("LoadingScreen").
inline GameObject* LoadTemplate(std::string_view path) { return Engine::Current().resources().LoadTemplate(path); }

}  // namespace engine
