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

ProgressionAnalytics& ProgressionAnalytics::Instance() {
  static ProgressionAnalytics service;
  return service;
}

void ProgressionAnalytics::Initialize() {
  ++initializeCalls_;
  RecordServiceEvent("progression", "Initialize", nullptr);
}

void ProgressionAnalytics::NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                               const std::string& progression02) {
  events_.push_back({status, progression01, progression02, initialized(), StampNow()});
  RecordServiceEvent("progression", "NewProgressionEvent",
                     {{"status", ProgressionStatusName(status)},
                      {"progression01", progression01},
                      {"progression02", progression02},
                      {"initialized", initialized()}});
}

void ProgressionAnalytics::Reset() {
  initializeCalls_ = 0;
  events_.clear();
}

}  // namespace services
