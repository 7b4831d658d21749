/*
 * Runs a frame-by-frame countdown as a routine, then loads the main menu scene.
 */
#include "game/shell/splash.h"

#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"

namespace game {

void Splash::Reflect(engine::Reflector<Splash>&) {}

void Splash::Start() { StartCoroutine(Delay_(kSeconds)); }

engine::Routine Splash::Delay_(float time) {
  float remaining = time;
  while (remaining > 0) {
    // The starting frame's own delta is taken off before the first wait.
    remaining -= engine::Time::deltaTime();
    co_await engine::EndOfFrame();
  }
  engine::Scenes::LoadScene(kMainMenuBuildIndex);
}

}  // namespace game

KNK_REFLECTED(game::Splash)
