// What the stand-in services received in a session, for a designer to read.
//
// One JSON object a line, appended to "service-events.jsonl" in the data
// folder (Application::persistentDataPath()). Nothing is written while the
// game has no data folder (tests with in-memory preferences).
//
// Every line begins with "service" (which stand-in), "call" (which of its
// operations), "frame" and "time" (the engine's frame count and game time in
// seconds; null for a line written on a worker thread or with no engine
// served), followed by the call's own fields. No service writes secrets.
//
// Dependencies: nlohmann/json_fwd.hpp only; callers that build fields include
// nlohmann/json.hpp in their .cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Engine;
}

namespace services {

inline constexpr const char* kServiceEventsFile = "service-events.jsonl";

// When something happened, by the served engine's clock.
struct FrameStamp {
  bool known = false;  // false off the main thread or while no engine is served
  uint64_t frame = 0;
  double time = 0;  // game seconds at the start of the frame
};

// The events file inside `dataFolder`; empty for an empty folder.
std::filesystem::path ServiceEventsPath(const std::string& dataFolder);

// The engine one services object serves (services/services.h), as its
// services see it: its clock stamps their lines, its data folder holds the
// file. No engine (before the services are handed to one, after its world
// has ended): lines are not written and stamps are unknown. Main thread
// only.
class ServiceEvents {
 public:
  void Serve(engine::Engine* engine) { engine_ = engine; }
  engine::Engine* engine() const { return engine_; }

  // The served engine's frame and game time.
  FrameStamp Stamp() const;
  // The served engine's data folder; empty without one.
  std::string dataFolder() const;
  // One line stamped by the served engine, in its data folder. `fields` is
  // a JSON object (or null for a call without fields).
  void Record(std::string_view service, std::string_view call, const nlohmann::ordered_json& fields) const;

 private:
  engine::Engine* engine_ = nullptr;
};

// Any thread: the caller brings the folder (taken on the main thread) and
// the stamp (unknown on a worker).
void RecordServiceEventIn(const std::string& dataFolder, const FrameStamp& stamp, std::string_view service,
                          std::string_view call, const nlohmann::ordered_json& fields);

}  // namespace services
