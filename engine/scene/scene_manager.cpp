/*
 * Swaps the running scene for another, either at once or through a queue of requests that is
 * worked off once per frame. LoadScene and LoadSceneAsync check the index and queue it;
 * ApplyPending later picks one due request and passes it to Replace, which turns the index into a
 * path for ReplaceWithFile. The "Now" calls reach that same function directly and leave the queue
 * untouched. Indices refer to the list read by LoadBuildList, so it has to succeed before any
 * index is accepted.
 */
#include "engine/scene/scene_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/scene/record_file.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"

namespace engine {

SceneManager::SceneManager(World& world, Resources& resources) : world_(world), resources_(resources) {}

namespace {
// content/build.json: {"scenes": ["scenes/Splash.json", ...]}, by build index.
struct BuildList {
  static constexpr const char* kTypeName = "build list";
  std::vector<std::string> scenes;
  static void Reflect(Reflector<BuildList>& r) { r.Field("scenes", &BuildList::scenes).Required(); }
};
}  // namespace

bool SceneManager::LoadBuildList() {
  std::string error;
  std::filesystem::path file = resources_.ContentFile("build.json", error);
  BuildList list;
  if (!ReadRecordFile(file, list, error)) {
    Debug::LogError(error);
    return false;
  }
  // Assigned only after a successful read, so a failed reload keeps the previous list.
  scenes_ = std::move(list.scenes);
  return true;
}

bool SceneManager::Valid(int buildIndex) const {
  if (buildIndex >= 0 && buildIndex < sceneCountInBuildSettings()) return true;
  Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: the build has " +
                  std::to_string(scenes_.size()) + " scenes");
  return false;
}

void SceneManager::LoadScene(int buildIndex) {
  if (!Valid(buildIndex)) return;
  pending_.push_back({buildIndex, frame_, nullptr});
}

std::shared_ptr<AsyncLoad> SceneManager::LoadSceneAsync(int buildIndex) {
  auto op = std::make_shared<AsyncLoad>();
  op->buildIndex = buildIndex;
  if (!Valid(buildIndex)) {
    op->isDone = true;
    return op;
  }
  // Due one frame later than a plain LoadScene: after ApplyPending(10), LoadScene is due at 11 and
  // this at 12.
  pending_.push_back({buildIndex, frame_ + 1, op});
  return op;
}

bool SceneManager::LoadSceneNow(int buildIndex) { return Valid(buildIndex) && Replace(buildIndex); }

void SceneManager::ApplyPending(uint64_t frame) {
  // Of the requests due now, the last one made wins; the others are dropped.
  std::vector<Pending> due, later;
  for (Pending& p : pending_) (p.notBefore <= frame ? due : later).push_back(std::move(p));
  // Done before Replace, because Awake or a sceneLoaded handler may request another scene; that
  // request lands in the new queue and waits for a later call.
  pending_ = std::move(later);
  if (!due.empty()) Replace(due.back().buildIndex);
  for (Pending& p : due)
    if (p.async) {
      // Dropped and failed requests are marked done too, so isDone means finished, not loaded.
      p.async->isDone = true;
      p.async->progress = 1;
    }
  frame_ = frame + 1;  // requests made from now on belong to the next frame
}

bool SceneManager::Replace(int buildIndex) {
  std::string error;
  std::filesystem::path file = resources_.ContentFile(scenes_[static_cast<size_t>(buildIndex)], error);
  if (file.empty()) {
    Debug::LogError("Build list: " + error);
    return false;
  }
  return ReplaceWithFile(file, buildIndex);
}

bool SceneManager::LoadSceneFileNow(const std::filesystem::path& file) { return ReplaceWithFile(file, -1); }

bool SceneManager::ReplaceWithFile(const std::filesystem::path& file, int buildIndex) {
  std::string error;
  // Parse first: a scene file that cannot be read leaves the current scene running.
  SceneDocument doc;
  if (!doc.ParseFile(file, error)) {
    Debug::LogError(error);
    return false;
  }
  world_.UnloadScene();
  // Set before Build, so Awake and OnEnable already run under the new scene's index and name; -1
  // marks a scene loaded by path.
  active_ = buildIndex;
  activeName_ = file.stem().string();
  SceneLoader loader(world_, &resources_);
  loader.Build(doc, ObjectHome::Scene);
  for (auto& fn : sceneLoaded) fn(buildIndex);
  return true;
}

}  // namespace engine
