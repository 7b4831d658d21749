// What the game state machine and the in-game screens ask of the controller
// of a level scene, whatever its kind of level: the entry action of each
// state, the start of play when the objective panel's animation ends, the
// resume from pause, a granted revive and the seconds it gives, and the
// length of the countdown. Level_Handler (hidden-object and bomb levels) and
// the match and sort controllers implement it; GameHandler finds the scene's
// one controller when the level loads.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/core/game_state.h"

namespace game {

class Guide;
class ReviveManager;

class LevelController : public engine::Component {
 public:
  // True for the kinds of level this controller runs (a scene of another
  // kind does not use it).
  virtual bool Controls(LevelType type) const = 0;

  // Entry actions of the game states, run by GameHandler::StateManager.
  virtual void EnterInitLevel(engine::Ref<Guide> guide, engine::Ref<ReviveManager> revive) = 0;
  virtual void EnterLevelObjective() = 0;
  virtual void EnterGameStart() = 0;
  virtual void EnterGamePaused() = 0;
  virtual void EnterRevive() = 0;
  virtual void EnterLevelComplete() = 0;
  virtual void EnterLevelFailed() = 0;

  // The objective panel's animation has ended: play begins.
  virtual void BeginPlay() = 0;
  // The resume button of the pause panel (the state is GamePaused).
  virtual void ResumePlay() = 0;
  // The player earned a revive (cash or a rewarded video): ReviveSeconds()
  // more on the clock and play goes on.
  virtual void GrantRevive() = 0;
  virtual float ReviveSeconds() const = 0;
  // The countdown's length in seconds, read when the countdown starts.
  virtual float LevelTime() const = 0;
};

}  // namespace game
