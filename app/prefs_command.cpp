/*
 * Checks the words of a preference command, then opens the store in the data folder and lists it,
 * prints one value or writes one. The number of words is settled before anything on disk is
 * touched, so later code can index them freely. Only a write takes the data folder's lock. While
 * the store is open a log sink copies its messages to stderr, which keeps stdout to the values
 * asked for.
 */
#include "app/prefs_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/data_folder_lock.h"
#include "app/exit_status.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace app {
namespace {

const char* TypeName(engine::PrefType t) {
  switch (t) {
    case engine::PrefType::Int: return "int";
    case engine::PrefType::Float: return "float";
    case engine::PrefType::String: return "string";
  }
  return "?";
}

// Returns the status as well as printing, so that a caller can refuse in one statement.
int Usage(const char* why) {
  std::fprintf(stderr,
               "knickknack prefs: %s\nusage: knickknack prefs [--data-dir DIR] list | get KEY | "
               "set KEY int|float|string VALUE\n",
               why);
  return kExitBadUsage;
}

// Accepts only a whole decimal int. from_chars skips no spaces and takes no plus sign, reports
// 2147483648 as out of range, and stops early on "12x", so that p falls short of the end.
bool ParseInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  auto [p, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && p == end && !text.empty();
}

// The end test refuses "1.5x". The isfinite test refuses "nan", "inf" and numbers too large for a
// float, such as 1e50, which strtof turns into infinity.
bool ParseFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = std::strtof(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(out);
}

}  // namespace

int RunPrefsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args) {
  if (args.empty()) return Usage("say list, get or set");
  const std::string& verb = args[0];
  if (verb == "list" && args.size() != 1) return Usage("list takes no more words");
  if (verb == "get" && args.size() != 2) return Usage("get takes one key");
  if (verb == "set" && args.size() != 4) return Usage("set takes a key, a type and a value");
  if (verb != "list" && verb != "get" && verb != "set") return Usage(("unknown command \"" + verb + "\"").c_str());

  // The running game keeps its own copy of every value and would write over
  // a change made under it: sets wait until it is closed. Reading is fine.
  std::unique_ptr<DataFolderLock> lock;
  if (verb == "set") {
    std::string error;
    // Only a lock held by another copy stops the write. If the lock cannot be made for some other
    // reason the command carries on, as the game does.
    if (DataFolderLock::Take(dataDir, lock, error) == DataFolderLock::Outcome::HeldByAnother) {
      std::fprintf(stderr, "knickknack prefs: %s; close it to change its preferences\n", error.c_str());
      return kExitAlreadyRunning;
    }
  }

  int status = 0;
  // The store's own errors (a damaged file moved aside) go to stderr.
  int sink = engine::AddLogSink([](const engine::LogLine& line) { std::fprintf(stderr, "%s\n", line.text.c_str()); });
  {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    auto store = engine::PrefStore::Open(dataDir / "prefs.db");
    if (verb == "list") {
      for (const auto& e : store->List()) std::printf("%s\t%s\t%s\n", e.key.c_str(), TypeName(e.type), e.text.c_str());
    } else if (verb == "get") {
      bool found = false;
      // Looks the key up in the list instead of asking by type, so the caller need not know the
      // type and the text matches what `list` shows.
      for (const auto& e : store->List())
        if (e.key == args[1]) {
          std::printf("%s\n", e.text.c_str());
          found = true;
        }
      if (!found) {
        std::fprintf(stderr, "knickknack prefs: \"%s\" is not set\n", args[1].c_str());
        status = kExitNotSet;
      }
    } else {
      const std::string& key = args[1];
      const std::string& type = args[2];
      const std::string& value = args[3];
      if (type == "int") {
        int v;
        // The value is parsed before the store is called, so bad text changes nothing.
        if (!ParseInt(value, v)) status = Usage(("\"" + value + "\" is not an int").c_str());
        else store->SetInt(key, v);
      } else if (type == "float") {
        float v;
        if (!ParseFloat(value, v)) status = Usage(("\"" + value + "\" is not a float").c_str());
        else store->SetFloat(key, v);
      } else if (type == "string") {
        store->SetString(key, value);
      } else {
        status = Usage(("the type must be int, float or string, not \"" + type + "\"").c_str());
      }
    }
  }
  // The block above has already destroyed the store, so messages logged while it closes still
  // reach stderr.
  engine::RemoveLogSink(sink);
  return status;
}

}  // namespace app
