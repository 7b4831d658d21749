// `knickknack bot`: plays levels of the build list headless with the bot,
// one fresh data folder per play, and prints what it needed for each.
// It never draws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app::bot {

struct BotOptions {
  std::filesystem::path contentDir;
  // Where each play's fresh data folder goes; empty: a temporary folder,
  // removed afterwards.
  std::filesystem::path dataDir;
  std::optional<int> level;    // 1-based; every level of the build list without it
  std::optional<int> variant;  // 0-based; every variant of the level without it
  std::vector<std::pair<int, int>> screens;  // empty: the three phone sizes
  double dt = 1.0 / 60.0;
  uint32_t seed = 1;
  bool log = false;  // print the game's debug console while it plays
};

struct PlayResult {
  int level = 0, variant = 0;
  int width = 0, height = 0;
  std::string type;       // "GenericLevel"...
  bool won = false;
  double seconds = 0;     // game time from the scene's start to the win (or the end)
  double limit = 0;       // the level's countdown, seconds
  int taps = 0, poses = 0;
  int variants = 0;       // how many variants the level has; 0: it does not say
  double wallSeconds = 0;
  std::string failure;    // why it was not won
  std::vector<std::string> unreached;  // objects the bot could not see or tap
};

// The three phone screens every level must be won on.
std::vector<std::pair<int, int>> PhoneScreens();

// Plays level `level` (1-based), variant `variant`, on a w × h screen, with
// a fresh data folder at `dataDir`.
PlayResult PlayLevel(const BotOptions& options, int level, int variant, int width, int height,
                     const std::filesystem::path& dataDir);

// The command: plays what the options ask, prints a line per play and the
// summary table to standard output; 0 when every play was won, 1 when one
// was not, 2 when the content cannot be read or the level is not in it.
int RunBot(const BotOptions& options);

}  // namespace app::bot
