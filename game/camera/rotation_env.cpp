/*
 * Runs a coroutine that swings and zooms the camera at level start, then opens it to the player.
 * It works through CameraMotionControls on the same object: it waits for canControl, feeds
 * xVelocity for `duration` seconds and finally clears preLevelStart or calls the guide. Until it
 * is cleared, that flag keeps the zoom code there from writing the orthographic size that Intro
 * animates.
 */
#include "game/camera/rotation_env.h"

#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "game/assist/guide.h"
#include "game/camera/camera_motion_controls.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/core/game_handler.h"

namespace game {

void RotationEnv::Reflect(engine::Reflector<RotationEnv>& r) {
  r.Field("roatation_", &RotationEnv::roatation_)
      .Field("maxRoatation_", &RotationEnv::maxRoatation_)
      .Field("speed", &RotationEnv::speed)
      .Field("duration", &RotationEnv::duration)
      .Field("maxFov", &RotationEnv::maxFov);
}

void RotationEnv::Awake() {
  cam = GetComponent<engine::Camera>();
  if (engine::Camera* c = cam.get()) {
    currentFov = c->orthographicSize;
    c->orthographicSize = maxFov;
  }
}

void RotationEnv::Start() {
  camControls = GetComponent<CameraMotionControls>();
  StartCoroutine(Intro());
}

engine::Routine RotationEnv::Intro() {
  co_await engine::EndOfFrame();
  // Play begins when the level controller hands the camera over.
  co_await engine::WaitUntil([this] { return camControls && camControls->canControl; });
  float timer = 0;
  while (timer < duration) {
    const float dt = engine::Time::deltaTime();
    timer += dt;
    if (camControls) camControls->xVelocity = dt * speed;
    // The fraction is half the elapsed seconds: from 10 to a designed 4, one second gives 7 and
    // two give 4, while the swing goes on until `duration`.
    if (engine::Camera* c = cam.get()) c->orthographicSize = engine::Mathf::Lerp(maxFov, currentFov, timer * 0.5f);
    co_await engine::EndOfFrame();
  }
  const int tutorial = Prefs::Get(Constant::tutorial);
  co_await engine::WaitSeconds(1);
  // Either value being nonzero marks a returning player; with both zero, preLevelStart stays true
  // and the guide takes over.
  if (tutorial != 0 || Prefs::Get(Constant::levelCompleted) != 0) {
    if (camControls) camControls->preLevelStart = false;
  } else {
    GameHandler* gh = GameHandler::instance.get();
    if (Guide* guide = gh ? gh->userGuide.get() : nullptr) {
      guide->ActivateGuideHand();
    } else {
      // Nothing else would ever unlock the camera.
      engine::Debug::Log("Guide is Null");
      if (camControls) camControls->preLevelStart = false;
    }
  }
}

}  // namespace game

KNK_REFLECTED(game::RotationEnv)
