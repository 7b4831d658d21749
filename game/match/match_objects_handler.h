// The controller of a match level: draws the kinds in play from the
// template pile, clones a pair of each under the template's name, scatters
// them in the box, shows the objective "Match The Objects" with its counter,
// runs the countdown with a 50-second revive, learns from the match zone when
// a pair is matched, and ends in a win (after `objectToCollect` matches, or
// when every pair is matched) or a loss, saving progress and cash on a win
// and reporting both to the analytics.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/core/level_controller.h"

namespace engine {
class Collider;
}

namespace game {

class CanvasManager;
class MatchCamera;
class MatchObjects;
class ReviveManager;
class Timer;

class MatchObjectsHandler : public LevelController {
 public:
  static constexpr const char* kTypeName = "MatchObjectsHandler";
  static void Reflect(engine::Reflector<MatchObjectsHandler>& r);

  static constexpr float kReviveSeconds = 50;

  bool Controls(LevelType type) const override { return type == LevelType::MatchObjects; }
  void EnterInitLevel(engine::Ref<Guide> /*guide*/, engine::Ref<ReviveManager> revive) override {
    InitMatchObjectsHandler(revive);
  }
  void EnterLevelObjective() override { InitLevelObjective(); }
  void EnterGameStart() override { StartLevel(); }
  void EnterGamePaused() override { GamePaused(); }
  void EnterRevive() override { InitRevive(); }
  void EnterLevelComplete() override { LevelComplete(); }
  void EnterLevelFailed() override { LevelFailed(); }
  void BeginPlay() override { StartGamePlay(); }
  void ResumePlay() override { GameResumed(); }
  void GrantRevive() override { Revive(); }
  float ReviveSeconds() const override { return kReviveSeconds; }
  float LevelTime() const override { return levelTime; }

  // Entry actions, by state.
  void InitMatchObjectsHandler(engine::Ref<ReviveManager> revive);
  void InitLevelObjective();
  void StartLevel();
  void GamePaused();
  void InitRevive();
  void LevelComplete();
  void LevelFailed();

  void StartGamePlay();
  void GameResumed();
  void Revive();
  // Told by the zone at each match; true (and the win under way) when the
  // level is complete.
  bool IsLevelComplete(const std::string& objectsMatched, bool levelCompleted);
  void CameraControl(bool canControl);

  void LogLevelStartedEvent(int level);
  void LogLevelCompleteEvent(int level);
  void LogLevelFailedEvent(int level);

  engine::Ref<MatchCamera> matchCamera;
  engine::ObjectRef objectsParent;
  std::vector<engine::ObjectRef> LeftRightWalls;
  std::vector<engine::ObjectRef> allObjects;
  std::vector<engine::ObjectRef> activeObjects;
  std::vector<int> randomNumList;
  engine::Ref<ReviveManager> reviveManager;
  engine::Vec3 minRandomRange;  // world units, corner of the box objects are spread in
  engine::Vec3 maxRandomRange;  // world units, the other corner
  float levelTime = 60;         // seconds on the countdown
  engine::Ref<Timer> timer;
  engine::Ref<engine::Collider> matchObjectCol;
  engine::Ref<MatchObjects> matchObjects;
  int objectsAllowed = 5;
  int objectToCollect = 5;
  int levelCompleted = 0;
  int levelSelected = 0;
  engine::Ref<CanvasManager> canvasManager;

 private:
  void GenerateRandomNumList(int min, int max, int listCount);
  void InitObjects();
  void RandomlyPositionObjects(engine::GameObject& obj);
  engine::Routine GameCompleteAnim();
  void LevelEnded(engine::ObjectRef levelEndStatePopup);
  engine::Routine LoadAdWithDelay(float delay);
};

// For level authors: scatters a template pile over the floor and keeps one
// active template per name. Nothing calls it during play; an author puts it
// on a scene's pile and runs its actions from an input script's action step
// ({"action": {"object": "Objects", "name": "AddObjectsToList"}}).
class MatchObjectsUtility : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MatchObjectsUtility";
  static void Reflect(engine::Reflector<MatchObjectsUtility>& r);

  void PlaceObjectsRandomly();
  void AddObjectsToList();

  engine::Vec3 randomPosMin;  // world units
  engine::Vec3 randomPosMax;  // world units
  engine::ObjectRef objectsParent;
  std::vector<std::string> matchableObjects;
};

}  // namespace game
