// `knickknack prefs`: reads and writes the preference store from the command
// line, for designers and support.
//   prefs list                       every key, its type and value, one per line
//   prefs get KEY                    the value (exit 1 when the key is not set)
//   prefs set KEY int|float|string VALUE
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// `args` are the words after "prefs" (and its options). Output goes to
// stdout; errors to stderr. Exit status: 0 done, 1 key not set, 2 bad use.
int RunPrefsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args);

}  // namespace app
