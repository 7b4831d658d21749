// The in-game screens of a level scene: the panels, texts and images the
// level switches on and off, and the buttons that pause, resume, restart
// and leave the level. Leaving always goes through a cloned loading screen
// and a delay. Also the two small animation-event components of the
// in-game flow.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Text;
class Image;
class Button;
class InputField;
}  // namespace engine

namespace game {

class CanvasManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "CanvasManager";
  static void Reflect(engine::Reflector<CanvasManager>& r);

  // The current scene's instance, set at creation.
  static inline engine::Ref<CanvasManager> instance;

  void Awake() override;

  // Buttons of the canvas.
  void RestartScene();  // from the win panel (state LevelComplete) the win's advance is undone first
  void NextLevel();
  void Home();
  void Resume();
  // Pauses only where a resume can undo it (CanPause); elsewhere the press
  // does nothing, not even an ad.
  void GamePause();
  // During play; or in a revive whose offer went away without an answer (its
  // video could not be shown after all), where resuming brings the offer back.
  bool CanPause() const;
  void SettingToggle();
  // Shows an interstitial ad, when the ads facade is there.
  void ShowInterstitial();

  // Level n is the scene with build index n + sceneOffset.
  int sceneOffset = 1;

  engine::ObjectRef levelComplete;
  engine::ObjectRef levelFailed;
  engine::ObjectRef pausePanel;
  engine::ObjectRef TimerObj;  // carries the Timer
  engine::ObjectRef settings;
  engine::ObjectRef hUD;
  engine::ObjectRef guide;
  engine::ObjectRef objective;
  engine::ObjectRef revive;
  engine::ObjectRef senstivityBar;
  engine::ObjectRef hintParent;
  engine::ObjectRef progressBar;
  engine::ObjectRef hintPopup;
  engine::Ref<engine::Text> timerText;
  engine::Ref<engine::Text> objectiveText;
  engine::Ref<engine::Text> playerCash;
  engine::Ref<engine::Text> objectMatchTarget_Text;
  engine::Ref<engine::Text> debugBoxCollider;
  engine::Ref<engine::Button> hintButton;
  engine::Ref<engine::Image> objectiveIcon;
  engine::Ref<engine::Image> senstivityHandle;
  engine::Ref<engine::Image> hintPointer;
  engine::ObjectRef loadingScreen;  // the loading screen cloned last
  engine::Ref<engine::InputField> inputField;

 private:
  bool LoadPending() const;  // true (and logged) once a button has started a scene load
  void CloneLoadingScreen();
  engine::Routine LoadLevelWithDelay(float delay);
  engine::Routine LoadLevelWithDelay(float delay, int index);
  void SendLoadLevel(int buildIndex);

  bool loadPending_ = false;
};

// Raised at the end of the objective panel's animation: starts the play.
class AnimationObject : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AnimationObject";
  static void Reflect(engine::Reflector<AnimationObject>& r);
  void ObjectiveAnimComplete();
};

// Raised at the end of a UI animation: hides the animated element.
class AnimatorEvents_UI : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AnimatorEvents_UI";
  static void Reflect(engine::Reflector<AnimatorEvents_UI>& r);
  void GameObjects_Disable();
};

}  // namespace game
