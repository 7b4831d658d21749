#include "game/shell/loading_screen.h"

#include "engine/runtime/facades.h"

namespace game {

void LoadingScreen::LoadLevel(int sceneindex) { StartCoroutine(LoadAsyncrounus(sceneindex, kDelay)); }

engine::Routine LoadingScreen::LoadAsyncrounus(int index, float delay) {
  co_await engine::WaitSeconds(delay);
  // Nothing waits for the load: the new scene replaces this one when done.
  engine::Scenes::LoadSceneAsync(index);
}

}  // namespace game
