// The tutorial hand. A player who has never finished the tutorial and never
// won a level is shown, after the intro of their first level, which object
// to tap: a hand points at the first object of the level's list, that
// object is outlined in green and is the only one that can be found, and
// the camera stays locked until it is. The find marks the tutorial done.
#pragma once

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Camera;
}

namespace game {

class Level_Handler;
class Objects_Hidden;

enum class GuideStates {
  none = 0,
  ZoomIn = 1,
  ZoomOut = 2,
  MoveUp = 3,
  MoveDown = 4,
  MoveLeftRight = 5,
  PointOutObject = 6,
  GuideComplete = 7,
  HandGuide = 8
};

class Guide : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Guide";
  static void Reflect(engine::Reflector<Guide>& r);

  // The green outline around the guided object.
  static constexpr engine::Color kOutlineColour{0, 1, 0, 1};
  static constexpr float kOutlineWidth = 0.7f;

  void InitGuide(Level_Handler* level_Handler_);
  // After the intro: only the first object can be found; the hand and the
  // outline show it.
  void ActivateGuideHand();
  void ActiveHandGuide(bool state, engine::Vec3 position);
  void TurnOffAllColiders(bool enabled);
  void FoundObject(Objects_Hidden& found);

  void OnDisable() override;
  void OnDestroy() override;

  GuideStates guideStates = GuideStates::none;
  engine::Ref<engine::Camera> cam;
  engine::ObjectRef handGuide;
  engine::Ref<Level_Handler> level_Handler;
  bool isGuideInitialized = false;

 private:
  void Unsubscribe();
  int subscription_ = 0;
};

void RegisterGuideTypes();

}  // namespace game
