/*
 * Delivers each logged line to every registered sink. The Debug calls all end in Write, which
 * escapes the text and then calls the sinks in the order they were added, holding the table's
 * mutex. Adding and removing sinks take the same mutex, which is not recursive, so a sink must not
 * log or change the sinks itself. LogCapture is one such sink, registered for as long as it lives.
 */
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
  // Built on first use, so code that logs during static initialization finds the table ready.
  static SinkTable table;
  return table;
}

// One logged line stays one line: control characters (a newline or a NUL
// in an object's name) are written as escapes.
std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // A plain char may be signed, and UTF-8 bytes from 0x80 up would then be negative and get
    // escaped; as unsigned they pass unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      out += c;
      continue;
    }
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: {
        static constexpr char kHex[] = "0123456789abcdef";
        out += "\\x";
        // High four bits first: byte 0x1b is written as \x1b.
        out += kHex[byte >> 4];
        out += kHex[byte & 0xf];
      }
    }
  }
  return out;
}

}  // namespace

namespace Debug {
void Write(LogLevel level, std::string_view text) {
  LogLine line{level, Escaped(text)};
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
  // The sink holds this, so the destructor must remove it before lines_ goes; taking the mutex
  // there also waits for a line being delivered on another thread.
  sink_ = AddLogSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() { RemoveLogSink(sink_); }

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Compares whole lines in their escaped form; a part of a line does not match.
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
