// The menu's two environments: the scenery stands on one parent that glides
// to the chosen environment's place in a second. The second environment is
// shown locked: while it is chosen the menu hides Play. The choice lives only
// as long as the menu scene.
#pragma once

#include "engine/core/math.h"
#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace game {

enum class ModeType { EnvOne = 0, EnvTwo = 1 };

class ModeSelection : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ModeSelection";
  static void Reflect(engine::Reflector<ModeSelection>& r);

  // Seconds a glide between the environments takes.
  static constexpr float kMoveTime = 1;

  // Chooses the first environment.
  void Start() override;

  void Modemanager(ModeType modeType);
  void ModemanagerNumber(int modeType) { Modemanager(static_cast<ModeType>(modeType)); }
  // Places `target` from `starting` to `ending` over `completeTime` seconds,
  // a step a frame, the last step exactly at `ending`.
  // (A member, not a static one: clang 14 cannot build a static member coroutine
  // with the fuzzers' instrumentation.)
  engine::Routine Move(engine::ObjectRef target, engine::Vec3 starting, engine::Vec3 ending, float completeTime);
  void MoveToPos(engine::ObjectRef target, engine::Vec3 starting, engine::Vec3 ending, float completeTime);

  ModeType modeType_ = ModeType::EnvOne;  // nothing reads it
  engine::Vec3 envOnePos;                 // world units: where the scenery stands for each environment
  engine::Vec3 envTwoPos;
  engine::ObjectRef envParent;            // the scenery that moves
  engine::RoutineHandle coroutine;        // the glide running, if any
  int moveCount = 0;                      // 1 while the first environment is chosen

 private:
  void GlideTo(engine::Vec3 where);
};

}  // namespace game
