#include "game/shell/splash.h"

#include "engine/runtime/facades.h"

namespace game {

void Splash::Start() { StartCoroutine(Delay_(kSeconds)); }

engine::Routine Splash::Delay_(float time) {
  float remaining = time;
  while (remaining > 0) {
    remaining -= engine::Time::deltaTime();
    co_await engine::EndOfFrame();
  }
  engine::Scenes::LoadScene(kMainMenuBuildIndex);
}

}  // namespace game
