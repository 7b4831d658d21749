// Reads an ads behaviour change from JSON text: {"loadSeconds": 1,
// "failLoads": false, "failShows": false, "watchToEnd": true,
// "videoSeconds": 3}, every field optional. Header only, for the same
// reason as ads_behaviour.h; the record's description is here, with its
// reader, so that ads_behaviour.h stays clear of the reading side.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/record_file.h"
#include "services/ads/ads_behaviour.h"

namespace services::ads {

inline void AdsBehaviourChange::Reflect(engine::Reflector<AdsBehaviourChange>& r) {
  r.Field("loadSeconds", &AdsBehaviourChange::loadSeconds).Range(0, kLongestAdSeconds);
  r.Field("failLoads", &AdsBehaviourChange::failLoads).Field("failShows", &AdsBehaviourChange::failShows);
  r.Field("watchToEnd", &AdsBehaviourChange::watchToEnd);
  r.Field("videoSeconds", &AdsBehaviourChange::videoSeconds).Range(0, kLongestAdSeconds);
}

// On failure returns nullopt and sets `error` to a message naming the field.
inline std::optional<AdsBehaviourChange> ParseAdsBehaviour(std::string_view text, std::string& error) {
  AdsBehaviourChange change;
  if (!engine::ReadRecordText(text, "", change, error)) return std::nullopt;
  return change;
}

// The data folder's ads-sdk.json; the message names the file.
inline std::optional<AdsBehaviourChange> ReadAdsBehaviourFile(const std::filesystem::path& file, std::string& error) {
  AdsBehaviourChange change;
  if (!engine::ReadRecordFile(file, change, error)) return std::nullopt;
  return change;
}

}  // namespace services::ads
