// Debug console: the plain lines the game logs, with a level.
//
// Lines carry no prefix or time stamp, and each is one line: control
// characters in a text (a newline in an object's name) are logged as
// escapes ("\n", "\x00"). Sinks receive every line in order;
// the headless runner prints them to standard output and tests keep them in
// a LogCapture to read what was logged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

using LogSink = std::function<void(const LogLine&)>;

namespace Debug {
void Log(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void Write(LogLevel level, std::string_view text);
}  // namespace Debug

// Sinks are process-wide; each returned id removes its sink again.
int AddLogSink(LogSink sink);
void RemoveLogSink(int id);

// Collects every line logged while it lives (for tests and the runner).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  size_t Count(std::string_view text) const;
  std::vector<std::string> Texts() const;
  void Clear() { lines_.clear(); }

 private:
  int sink_ = 0;
  std::vector<LogLine> lines_;
};

}  // namespace engine
