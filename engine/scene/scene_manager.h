// The build list and scene replacement.
//
// content/build.json maps build index to scene file:
//   {"scenes": ["scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"]}
// LoadScene replaces the current scene at the end of this frame;
// LoadSceneAsync a frame later (the loading screen shows meanwhile). Objects
// kept with DontDestroyOnLoad stay.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Resources;
class World;

struct AsyncLoad {
  int buildIndex = -1;
  bool isDone = false;
  float progress = 0;  // 0 until the frame it completes, then 1
};

class SceneManager {
 public:
  SceneManager(World& world, Resources& resources);

  // Reads content/build.json; false (logged) when missing or malformed.
  bool LoadBuildList();
  void SetBuildList(std::vector<std::string> scenes) { scenes_ = std::move(scenes); }
  int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }
  int activeBuildIndex() const { return active_; }
  const std::string& activeSceneName() const { return activeName_; }
  const std::vector<std::string>& buildList() const { return scenes_; }

  void LoadScene(int buildIndex);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(int buildIndex);
  // Loads at once, outside the frame (start-up and tests).
  bool LoadSceneNow(int buildIndex);
  // Loads a scene file that is not in the build (designers trying a scene);
  // its build index reads -1.
  bool LoadSceneFileNow(const std::filesystem::path& file);
  // Called at the end of each frame.
  void ApplyPending(uint64_t frame);

  // Called after a scene replaced the previous one, with its build index.
  std::vector<std::function<void(int)>> sceneLoaded;

 private:
  bool Replace(int buildIndex);
  bool ReplaceWithFile(const std::filesystem::path& file, int buildIndex);
  bool Valid(int buildIndex) const;

  World& world_;
  Resources& resources_;
  std::vector<std::string> scenes_;
  int active_ = -1;
  std::string activeName_;
  struct Pending {
    int buildIndex;
    uint64_t notBefore;  // the frame from whose end it may run
    std::shared_ptr<AsyncLoad> async;
  };
  std::vector<Pending> pending_;
  uint64_t frame_ = 0;
};

}  // namespace engine
