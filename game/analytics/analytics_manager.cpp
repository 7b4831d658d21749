/*
 * Translates the game's level progress and app events into calls on the progression service and
 * the social SDK. Awake starts the first of these through the component's own engine; the static
 * senders have no component, so they look up the current engine at each call.
 */
#include "game/analytics/analytics_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "services/services.h"

namespace game {

void AnalyticsManager::Reflect(engine::Reflector<AnalyticsManager>&) {}

void AnalyticsManager::Awake() { services::Of(engine()).progression().Initialize(); }

void AnalyticsManager::GA_Event(GAEvent gAEvent, const std::string& parameterValue) {
  services::ProgressionStatus status;
  switch (gAEvent) {
    case GAEvent::Started: status = services::ProgressionStatus::Start; break;
    case GAEvent::Completed: status = services::ProgressionStatus::Complete; break;
    case GAEvent::Failed: status = services::ProgressionStatus::Fail; break;
    // Leaving here keeps an unmapped event from reaching the send below with `status` unset.
    default: return;
  }
  // Class-wide: the running game's services.
  services::Of(engine::CurrentEngine())
      .progression()
      .NewProgressionEvent(status, engine::Application::version(), parameterValue);
}

void AnalyticsManager::LogFbEvent(const std::string& eventTag, const std::string& eventParameter,
                                  int parameterValue) {
  services::SocialSdk& sdk = services::Of(engine::CurrentEngine()).social();
  if (!sdk.IsInitialized()) return;
  try {
    sdk.LogAppEvent(eventTag, std::nullopt, {{eventParameter, parameterValue}});
  } catch (const std::exception&) {
    // The failure ends here: the caller gets no result and play goes on. Exceptions not derived
    // from std::exception still pass through.
    engine::Debug::Log("Analytics service is not initialized");
  }
}

}  // namespace game

KNK_REFLECTED(game::AnalyticsManager)
