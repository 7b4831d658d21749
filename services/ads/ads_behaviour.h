// How the stand-in ads SDK behaves: how long a load takes, whether loads or
// shows fail, and what the simulated viewer does with a full-screen ad.
//
// The SDK reads "ads-sdk.json" from the data folder when it initialises
// (the same fields as below, each optional), and the headless runner's
// "ads" step changes it during a run. Header only: the input-script parser
// uses it without the services library.
#pragma once

#include <optional>

#include "engine/scene/reflection.h"

namespace services::ads {

inline constexpr const char* kAdsBehaviourFile = "ads-sdk.json";
inline constexpr double kLongestAdSeconds = 3600;

struct AdsBehaviour {
  double loadSeconds = 1;     // from a load request to its loaded (or failed) event
  bool failLoads = false;     // every load ends with the failed-to-load event
  bool failShows = false;     // every show ends with the failed-to-show event, nothing on screen
  bool watchToEnd = true;     // the viewer watches a full-screen ad to its end; else closes it halfway
  double videoSeconds = 3;    // how long a full-screen ad runs
};

// A partial change: the fields given replace the current ones. Read as a
// record: ads-sdk.json and a script's "ads" step.
struct AdsBehaviourChange {
  static constexpr const char* kTypeName = "ads";
  std::optional<double> loadSeconds;  // seconds
  std::optional<bool> failLoads;
  std::optional<bool> failShows;
  std::optional<bool> watchToEnd;
  std::optional<double> videoSeconds;  // seconds

  static void Reflect(engine::Reflector<AdsBehaviourChange>& r);  // ads_behaviour_json.h

  void ApplyTo(AdsBehaviour& b) const {
    if (loadSeconds) b.loadSeconds = *loadSeconds;
    if (failLoads) b.failLoads = *failLoads;
    if (failShows) b.failShows = *failShows;
    if (watchToEnd) b.watchToEnd = *watchToEnd;
    if (videoSeconds) b.videoSeconds = *videoSeconds;
  }
};

}  // namespace services::ads
