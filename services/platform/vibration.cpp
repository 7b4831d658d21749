#include "services/platform/vibration.h"

#include <nlohmann/json.hpp>

namespace services {

Vibration& Vibration::Instance() {
  static Vibration vibration;
  return vibration;
}

void Vibration::Vibrate(int milliseconds) {
  if (milliseconds <= 0) return;
  calls_.push_back({milliseconds, StampNow()});
  RecordServiceEvent("vibration", "Vibrate", {{"milliseconds", milliseconds}});
}

}  // namespace services
