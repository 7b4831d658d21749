// Reads an ads behaviour change from JSON: {"loadSeconds": 1, "failLoads":
// false, "failShows": false, "watchToEnd": true, "videoSeconds": 3}, every
// field optional. Header only, for the same reason as ads_behaviour.h.
#pragma once

#include <cmath>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "services/ads/ads_behaviour.h"

namespace services::ads {

inline constexpr double kLongestAdSeconds = 3600;

// On failure returns nullopt and sets `error` to a message naming the field.
inline std::optional<AdsBehaviourChange> ParseAdsBehaviour(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "the ads settings must be an object";
    return std::nullopt;
  }
  AdsBehaviourChange change;
  for (const auto& [key, v] : j.items()) {
    if (key == "loadSeconds" || key == "videoSeconds") {
      const double s = v.is_number() ? v.get<double>() : -1;
      if (!v.is_number() || !std::isfinite(s) || s < 0 || s > kLongestAdSeconds) {
        error = "\"" + key + "\" must be a number of seconds from 0 to 3600";
        return std::nullopt;
      }
      (key == "loadSeconds" ? change.loadSeconds : change.videoSeconds) = s;
    } else if (key == "failLoads" || key == "failShows" || key == "watchToEnd") {
      if (!v.is_boolean()) {
        error = "\"" + key + "\" must be true or false";
        return std::nullopt;
      }
      const bool on = v.get<bool>();
      if (key == "failLoads") change.failLoads = on;
      else if (key == "failShows") change.failShows = on;
      else change.watchToEnd = on;
    } else {
      error = "unknown field \"" + key + "\" (expected loadSeconds, failLoads, failShows, watchToEnd, videoSeconds)";
      return std::nullopt;
    }
  }
  return change;
}

}  // namespace services::ads
