#include "engine/core/log.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct SinkTable {
  std::mutex mutex;  // Services may log from their worker threads.
  int nextId = 1;
  std::vector<std::pair<int, LogSink>> sinks;
};

SinkTable& Sinks() {
  static SinkTable table;
  return table;
}

}  // namespace

namespace Debug {
void Write(LogLevel level, std::string_view text) {
  LogLine line{level, std::string(text)};
  auto& table = Sinks();
  std::lock_guard lock(table.mutex);
  for (auto& [id, sink] : table.sinks) sink(line);
}
void Log(std::string_view text) { Write(LogLevel::Info, text); }
void LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void LogError(std::string_view text) { Write(LogLevel::Error, text); }
}  // namespace Debug

int AddLogSink(LogSink sink) {
  auto& table = Sinks();
  std::lock_guard lock(table.mutex);
  int id = table.nextId++;
  table.sinks.emplace_back(id, std::move(sink));
  return id;
}

void RemoveLogSink(int id) {
  auto& table = Sinks();
  std::lock_guard lock(table.mutex);
  std::erase_if(table.sinks, [id](const auto& entry) { return entry.first == id; });
}

LogCapture::LogCapture() {
  sink_ = AddLogSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { RemoveLogSink(sink_); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

size_t LogCapture::Count(std::string_view text) const {
  return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                           [&](const LogLine& l) { return l.text == text; }));
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

}  // namespace engine
