#include "game/shell/loading_screen.h"

#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"

namespace game {

void LoadingScreen::Reflect(engine::Reflector<LoadingScreen>& r) { r.Action("LoadLevel", &LoadingScreen::LoadLevel); }

void LoadingScreen::LoadLevel(int sceneindex) { StartCoroutine(LoadAsyncrounus(sceneindex, kDelay)); }

engine::Routine LoadingScreen::LoadAsyncrounus(int index, float delay) {
  co_await engine::WaitSeconds(delay);
  // Nothing waits for the load: the new scene replaces this one when done.
  engine::Scenes::LoadSceneAsync(index);
}

}  // namespace game

KNK_REFLECTED(game::LoadingScreen)
