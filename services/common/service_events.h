// What the stand-in services received in a session, for a designer to read.
//
// One JSON object a line, appended to "service-events.jsonl" in the data
// folder (Application::persistentDataPath()). Nothing is written while the
// game has no data folder (tests with in-memory preferences).
//
// Every line begins with "service" (which stand-in), "call" (which of its
// operations), "frame" and "time" (the engine's frame count and game time in
// seconds; null for a line written on a worker thread or with no engine
// current), followed by the call's own fields. No service writes secrets.
//
// Dependencies: nlohmann/json_fwd.hpp only; callers that build fields include
// nlohmann/json.hpp in their .cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace services {

inline constexpr const char* kServiceEventsFile = "service-events.jsonl";

// When something happened, by the current engine's clock.
struct FrameStamp {
  bool known = false;  // false off the main thread or with no engine current
  uint64_t frame = 0;
  double time = 0;  // game seconds at the start of the frame
};

// Main thread only: the current engine's frame and game time.
FrameStamp StampNow();
// Main thread only: the current engine's data folder; empty without one.
std::string CurrentDataFolder();
// The events file inside `dataFolder`; empty for an empty folder.
std::filesystem::path ServiceEventsPath(const std::string& dataFolder);

// Main thread: one line stamped by the current engine, in its data folder.
// `fields` is a JSON object (or null for a call without fields).
void RecordServiceEvent(std::string_view service, std::string_view call, const nlohmann::ordered_json& fields);
// Any thread: the caller brings the folder (taken on the main thread) and
// the stamp (unknown on a worker).
void RecordServiceEventIn(const std::string& dataFolder, const FrameStamp& stamp, std::string_view service,
                          std::string_view call, const nlohmann::ordered_json& fields);

}  // namespace services
