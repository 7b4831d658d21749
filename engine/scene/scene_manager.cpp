#include "engine/scene/scene_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "engine/core/log.h"
#include "engine/scene/resources.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/world.h"

namespace engine {

SceneManager::SceneManager(World& world, Resources& resources) : world_(world), resources_(resources) {}

bool SceneManager::LoadBuildList() {
  std::string error;
  std::filesystem::path file = resources_.ContentFile("build.json", error);
  std::ifstream in(file);
  if (!in) {
    Debug::LogError(file.string() + ": the build list cannot be opened");
    return false;
  }
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    Debug::LogError(file.string() + ": expected {\"scenes\": [\"scenes/<name>.json\", ...]}");
    return false;
  }
  std::vector<std::string> scenes;
  for (const auto& s : j["scenes"]) {
    if (!s.is_string()) {
      Debug::LogError(file.string() + ": every scene is a path string");
      return false;
    }
    scenes.push_back(s.get<std::string>());
  }
  scenes_ = std::move(scenes);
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
  pending_.push_back({buildIndex, frame_ + 1, op});
  return op;
}

bool SceneManager::LoadSceneNow(int buildIndex) { return Valid(buildIndex) && Replace(buildIndex); }

void SceneManager::ApplyPending(uint64_t frame) {
  // Of the requests due now, the last one made wins; the others are dropped.
  std::vector<Pending> due, later;
  for (Pending& p : pending_) (p.notBefore <= frame ? due : later).push_back(std::move(p));
  pending_ = std::move(later);
  if (!due.empty()) Replace(due.back().buildIndex);
  for (Pending& p : due)
    if (p.async) {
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
  active_ = buildIndex;
  activeName_ = file.stem().string();
  SceneLoader loader(world_, &resources_);
  loader.Build(doc, ObjectHome::Scene);
  for (auto& fn : sceneLoaded) fn(buildIndex);
  return true;
}

}  // namespace engine
