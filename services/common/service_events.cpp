/*
 * Turns a service call into one JSON line of the events file. Record supplies the served engine's
 * data folder and stamp, while a caller on another thread passes its own to RecordServiceEventIn,
 * which reads no ServiceEvents. Both paths meet there: the line is built without a lock, then
 * appended under one process-wide mutex. An empty folder ends the call before anything is built or
 * opened.
 */
#include "services/common/service_events.h"

#include <fstream>
#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"

namespace services {
namespace {

struct EventFile {
  std::mutex mutex;  // lines come from the main thread and from service workers
  std::set<std::string> failedPaths;  // each unwritable file is logged once
};

EventFile& File() {
  static EventFile file;
  return file;
}

}  // namespace

FrameStamp ServiceEvents::Stamp() const {
  if (!engine_) return {};
  return {true, engine_->time().frameCount, engine_->time().time};
}

std::string ServiceEvents::dataFolder() const {
  return engine_ ? engine_->platform().persistentDataPath : std::string();
}

std::filesystem::path ServiceEventsPath(const std::string& dataFolder) {
  if (dataFolder.empty()) return {};
  return std::filesystem::path(dataFolder) / kServiceEventsFile;
}

void ServiceEvents::Record(std::string_view service, std::string_view call,
                           const nlohmann::ordered_json& fields) const {
  RecordServiceEventIn(dataFolder(), Stamp(), service, call, fields);
}

void RecordServiceEventIn(const std::string& dataFolder, const FrameStamp& stamp, std::string_view service,
                          std::string_view call, const nlohmann::ordered_json& fields) {
  std::filesystem::path path = ServiceEventsPath(dataFolder);
  if (path.empty()) return;
  nlohmann::ordered_json line = nlohmann::ordered_json::object();
  // ordered_json keeps insertion order, so these four keys lead the line; a field that reuses one
  // of their names replaces the value in place.
  line["service"] = service;
  line["call"] = call;
  line["frame"] = stamp.known ? nlohmann::ordered_json(stamp.frame) : nlohmann::ordered_json();
  line["time"] = stamp.known ? nlohmann::ordered_json(stamp.time) : nlohmann::ordered_json();
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) line[key] = value;
  // Names and links can come from downloaded configuration: bytes that are
  // not UTF-8 are replaced rather than allowed to stop the line.
  const std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);

  EventFile& file = File();
  std::lock_guard lock(file.mutex);
  // Declared after the lock, so it is destroyed first: the buffered line is flushed and the file
  // closed while the mutex is still held.
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out << text << '\n';
  if (!out && file.failedPaths.insert(path.string()).second)
    engine::Debug::LogWarning("Could not write service events to " + path.string());
}

}  // namespace services
