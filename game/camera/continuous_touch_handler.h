// The red background of the rapid-tap penalty: a full-screen red image that
// flashes in and fades out, and a pool of red crosses, one shown where the
// finger was at each penalty. It is cloned once per level from the "RedBg"
// template, then only activated and deactivated. When its fade ends, finds
// are allowed again.
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class CanvasGroup;
class Image;
}  // namespace engine

namespace game {

class ContinuousTouchHandler : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ContinuousTouchHandler";
  static void Reflect(engine::Reflector<ContinuousTouchHandler>& r);

  // Shows a cross at the screen position and takes the penalty off the clock.
  void EnableRedCross(engine::Vec3 pos);
  // Fades the red in over a third of a second, holds a frame, fades it out
  // over three seconds, then lets taps find again and hides itself.
  engine::Routine FadeInOut();
  void FadeInOutCall();
  // Deactivates the object at `path` below the red background (else in the scene).
  void DisableObj(const std::string& path);

  engine::Ref<engine::Image> img;
  float time_ = 1;  // the red flash's alpha, 1 to 0 over three seconds
  engine::Ref<engine::CanvasGroup> crossPrefab;
  std::vector<engine::Ref<engine::CanvasGroup>> redCrossList;

 private:
  engine::CanvasGroup* TakeCross();
};

}  // namespace game
