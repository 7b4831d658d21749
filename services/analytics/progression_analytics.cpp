/*
 * Counts the Initialize calls and stores progression events in order of arrival, each both in
 * memory and in the event record.
 */
#include "services/analytics/progression_analytics.h"

#include <nlohmann/json.hpp>

namespace services {

const char* ProgressionStatusName(ProgressionStatus status) {
  switch (status) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  return "Unknown";
}

void ProgressionAnalytics::Initialize() {
  ++initializeCalls_;
  events_.Record("progression", "Initialize", nullptr);
}

void ProgressionAnalytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                               const std::string& progression02) {
  // Whether the service was initialized is fixed at arrival: an event sent before Initialize keeps
  // false even when Initialize follows later. The record below gets the same value.
  received_.push_back({status, progression01, progression02, initialized(), events_.Stamp()});
  events_.Record("progression", "NewProgressionEvent",
                 {{"status", ProgressionStatusName(status)},
                  {"progression01", progression01},
                  {"progression02", progression02},
                  {"initialized", initialized()}});
}

}  // namespace services
