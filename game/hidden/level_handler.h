// The controller of a hidden-object level (and of a bomb level): picks the
// object-set variant from the saved progress, picks the objects to find
// and makes each findable, shows the objective, builds the HUD icons,
// starts the countdown, pauses and resumes, opens the revive offer, grants
// revives and hints, detects the win and writes progress and cash, reports
// the analytics and shows the end panels.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/core/level_controller.h"

namespace engine {
class Collider;
class Image;
}  // namespace engine

namespace game {

class GameHandler;
class Guide;
class Objects_Hidden;
class ReviveManager;
class Timer;

class Level_Handler : public LevelController {
 public:
  static constexpr const char* kTypeName = "Level_Handler";
  static void Reflect(engine::Reflector<Level_Handler>& r);

  // The level controller's calls, onto the operations below.
  bool Controls(LevelType type) const override {
    return type == LevelType::GenericLevel || type == LevelType::BombLevel;
  }
  void EnterInitLevel(engine::Ref<Guide> guide, engine::Ref<ReviveManager> revive) override {
    InitLevelhandler(guide, revive);
    InitLevel();
  }
  void EnterLevelObjective() override { LevelObjective(); }
  void EnterGameStart() override { StartLevel(); }
  void EnterGamePaused() override { GamePaused(); }
  void EnterRevive() override { InitRevive(); }
  void EnterLevelComplete() override { LevelComplete(); }
  // A bomb level's loss waits for its bombs.
  void EnterLevelFailed() override;
  void BeginPlay() override { StartGamePlay(); }
  void ResumePlay() override { GameResumed(); }
  void GrantRevive() override { Revive(); }
  float ReviveSeconds() const override { return 25; }
  float LevelTime() const override { return levelTime; }

  // Entry actions, called by the state machine.
  void InitLevelhandler(engine::Ref<Guide> guide, engine::Ref<ReviveManager> revive);
  void InitLevel();
  void LevelObjective();
  void StartLevel();
  void GamePaused();
  void InitRevive();
  void LevelComplete();
  void LevelFailed();
  void OnLevelFailed();

  // The chain of a lost bomb level: sets off the first bomb still armed, or
  // ends the level when none is left; each blast checks for the next.
  void ShowEffects();
  void IsLevelFailed();
  // Seconds between the links of the chain (to the cut, and after a blast).
  static constexpr float kChainStep = 1;

  // The objective panel's animation event.
  void StartGamePlay();
  void GameResumed();
  // Starts the win routine once every object is found.
  void CheckLevelStatus();
  void CameraControl(bool canControl);
  void Revive();
  void ShowHint();
  void DisableHintPopup();

  void LogLevelStartedEvent(int level);
  void LogLevelCompleteEvent(int level);
  void LogLevelFailedEvent(int level);

  // `listCount` distinct numbers in min … max − 1, in draw order. Asks for
  // no more numbers than the range holds.
  std::vector<int> GenerateRandomList(int listCount, int min, int max);

  // True when the scene's data could not make a level (see the log).
  bool refused() const { return refused_; }

  std::vector<engine::ObjectRef> multipleObjectsParent;
  std::vector<engine::ObjectRef> multipleEnvParent;
  std::vector<std::string> multipleObjectsIcons;  // sprite paths, one per variant
  engine::ObjectRef findableObjects;
  std::vector<engine::Ref<Objects_Hidden>> objs_Hidden;
  std::vector<engine::Ref<Objects_Hidden>> objs_Hidden_Copy;
  std::vector<std::string> icon_;  // sprite paths, one per object to find
  int objectsToBeFound = 5;
  engine::Ref<GameHandler> gameHandler_;
  engine::Ref<Timer> timer;
  std::vector<engine::Ref<engine::Image>> hiddeenObjectsIconCopy;
  int levelSelected = 0;
  int levelCompleted = 0;
  int levelVariant = 0;
  int tutorial = 0;
  engine::ObjectRef fakeRbs;
  engine::ObjectRef orignalRbs;
  std::vector<engine::Ref<engine::Collider>> rb_Cols;
  engine::Color trans_Color{1, 1, 1, 0.5f};
  float levelTime = 60;  // seconds on the countdown
  int randomNum = 0;
  engine::Ref<Guide> userGuide;
  engine::Ref<ReviveManager> reviveManager;
  bool test = false;
  int testLevelVariant = 0;

  // The display name of a sprite path: the sprite's own name, else the
  // last piece of its path.
  static std::string SpriteName(const std::string& path);

 private:
  // The state machine taken at initialisation, else the scene's.
  GameHandler* StateMachine() const;
  void VariantInitialization();
  void GetFindableObjectsInList();
  void LevelEnded(engine::ObjectRef levelEndStatePopup);
  void ReportLevelFailed();
  void HandleSpecialLevel();
  engine::Routine IsLevelFailCoRoutine();
  engine::Routine WinRoutine();
  engine::Routine LoadAdWithDelay(float delay);
  void PlaySound(int clip);
  bool refused_ = false;
  // Objects to find that carry no bomb, passed over by the loss chain.
  std::vector<engine::Ref<Objects_Hidden>> bombless_;
};

}  // namespace game
