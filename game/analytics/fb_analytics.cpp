#include "game/analytics/fb_analytics.h"

#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "services/services.h"

namespace game {

void FBAnalytics::Reflect(engine::Reflector<FBAnalytics>&) {}

namespace {

int g_targetFrameRate = -1;

// The SDK answers on the main thread; nothing of the component is needed,
// so the answer is safe even if the object is gone by then (the SDK itself
// outlives every answer it queues).
void ActivateIfInitialized(services::SocialSdk& sdk) {
  if (sdk.IsInitialized()) sdk.ActivateApp();
}

}  // namespace

int ApplicationTargetFrameRate() { return g_targetFrameRate; }
void SetApplicationTargetFrameRate(int framesPerSecond) { g_targetFrameRate = framesPerSecond; }

void FBAnalytics::Awake() {
  engine::DontDestroyOnLoad(gameObject());
  if (engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer)
    SetApplicationTargetFrameRate(kIosFrameRate);
  services::SocialSdk& sdk = services::Of(engine()).social();
  sdk.Init([&sdk] { ActivateIfInitialized(sdk); });
}

void FBAnalytics::OnApplicationPause(bool paused) {
  if (!paused) ActivateIfInitialized(services::Of(engine()).social());
}

}  // namespace game

KNK_REFLECTED(game::FBAnalytics)
