// The controller of a sort level: draws some kinds from the template pile,
// makes a random number of copies of each under the template's name,
// scatters them in the box and gives up to four labelled containers a kind
// and a capacity each. It starts by itself at scene start and enables the
// drag camera at once. There is no countdown and no loss: when every
// container in play is full the level is won, through the same win as a
// hidden-object level (progress in one commit, cash, analytics, the win
// panel, the jingle and the interstitial).
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/core/level_controller.h"

namespace game {

class CanvasManager;
class MatchCamera;
class SortedObjectContainer;

class SortObjectsHandler : public LevelController {
 public:
  static constexpr const char* kTypeName = "SortObjectsHandler";
  static void Reflect(engine::Reflector<SortObjectsHandler>& r);

  // Seconds between the last container filling and the win panel: the
  // lid closes and the contents vanish first.
  static constexpr float kWinDelay = 1.5f;

  struct ActiveObject {
    static constexpr const char* kTypeName = "ActiveObject";
    static void Reflect(engine::Reflector<ActiveObject>& r);
    std::string name;
    std::vector<engine::ObjectRef> activeObjectsClones;  // the template, then its copies; unsorted ones
  };

  bool Controls(LevelType type) const override { return type == LevelType::SortObjects; }
  // The level set itself up at its start; from here on it is in play, so
  // the pause button works as in any level.
  void EnterInitLevel(engine::Ref<Guide> guide, engine::Ref<ReviveManager> revive) override;
  void EnterLevelObjective() override {}
  void EnterGameStart() override {}
  void EnterGamePaused() override;
  void EnterRevive() override {}
  void EnterLevelComplete() override { LevelComplete(); }
  void EnterLevelFailed() override {}
  void BeginPlay() override {}
  void ResumePlay() override;
  void GrantRevive() override {}
  float ReviveSeconds() const override { return 0; }
  float LevelTime() const override { return 0; }

  void Start() override;

  void InitSortObjectsHandler();
  // Told by a container for every object it takes.
  void CheckForLevelComplete(const std::string& objectName, bool isContainerFilled);
  void LevelComplete();
  bool levelWon() const { return levelWon_; }

  int objectsToSpawn = 3;
  std::vector<int> objectsToSpawnMinMaxRange;
  engine::Ref<MatchCamera> camera;
  int spawnObjectCloneMinRange = 1;
  int spawnObjectCloneMaxRange = 10;
  engine::ObjectRef objectsParent;
  engine::Vec3 minRandomRange;  // world units, corner of the box objects are spread in
  engine::Vec3 maxRandomRange;  // world units, the other corner
  std::vector<engine::Ref<SortedObjectContainer>> objectContainers;
  std::vector<engine::ObjectRef> allObjects;
  int containerInitialized = 0;
  std::vector<ActiveObject> activeObjects;
  std::vector<int> randomNumList;
  int containerFilled = 0;

 private:
  static std::vector<int> GenerateRandomNumList(int min, int max, int listCount);
  void InitObjects();
  void InitContainer();
  void RandomlyPositionObjects(engine::GameObject& obj);
  void CameraControl(bool canControl);
  engine::Routine WinAfterDelay();
  engine::Routine LoadAdWithDelay(float delay);

  bool levelWon_ = false;
};

}  // namespace game
