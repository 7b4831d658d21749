/*
 * Gathers the registration functions of the engine and the game's subsystems behind one call.
 */
#include "game/game_types.h"

#include "engine/runtime/engine_types.h"
#include "game/promo/promo_types.h"

namespace game {

// These functions are defined beside their subsystems and declared here, so a new subsystem needs
// both a declaration in this list and a call in RegisterGameTypes, or scene files cannot name its
// types.
void RegisterCoreTypes();
void RegisterEffectsTypes();
void RegisterAnalyticsTypes();
void RegisterHiddenTypes();
void RegisterShellTypes();
void RegisterCameraTypes();
void RegisterGuideTypes();
void RegisterAdsTypes();
void RegisterAssistTypes();
void RegisterMatchTypes();
void RegisterCrossPromoTypes();
void RegisterMenuTypes();
void RegisterSortTypes();

void RegisterGameTypes() {
  engine::RegisterEngineTypes();
  RegisterCoreTypes();
  RegisterEffectsTypes();
  RegisterAnalyticsTypes();
  RegisterHiddenTypes();
  RegisterShellTypes();
  RegisterCameraTypes();
  RegisterGuideTypes();
  RegisterAdsTypes();
  RegisterAssistTypes();
  RegisterMatchTypes();
  jov::RegisterPromoTypes();
  RegisterCrossPromoTypes();
  RegisterMenuTypes();
  RegisterSortTypes();
}

}  // namespace game
