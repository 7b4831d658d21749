/*
 * Keeps a positive duration in calls_ before writing its event line, so calls() holds it even
 * without a data folder.
 */
#include "services/platform/vibration.h"

#include <nlohmann/json.hpp>

namespace services {

void Vibration::Vibrate(int milliseconds) {
  if (milliseconds <= 0) return;
  calls_.push_back({milliseconds, events_.Stamp()});
  events_.Record("vibration", "Vibrate", {{"milliseconds", milliseconds}});
}

}  // namespace services
