// AnalyticsManager: starts the progression analytics service, and sends the
// progression events and the social app events.
//
// The component starts the service when it is created (Awake), so that the
// service is up before any level reports its start from a Start hook. The
// two senders are class-wide and keep no state.
#pragma once

#include <string>

#include "engine/scene/component.h"
#include "game/analytics/ga_event.h"

namespace game {

class AnalyticsManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AnalyticsManager";
  static void Reflect(engine::Reflector<AnalyticsManager>&);

  void Awake() override;

  // A progression event: Started, Completed and Failed send Start, Complete
  // and Fail, with the app's version text and `parameterValue` (the level
  // number as text); None, or any other value, sends nothing. There is no
  // readiness check.
  static void GA_Event(GAEvent gAEvent, const std::string& parameterValue);

  // A social app event `eventTag` with no value to sum and the one parameter
  // `eventParameter` = `parameterValue`, sent only while the social SDK is
  // initialised. A failure inside the SDK is logged and the event is lost.
  static void LogFbEvent(const std::string& eventTag, const std::string& eventParameter, int parameterValue);
};

}  // namespace game
