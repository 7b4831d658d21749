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

// One play: which level and variant, on which screen, by which player.
struct PlaySetup {
  int level = 1, variant = 0;
  int width = 1080, height = 1920;
  uint32_t seed = 1;       // the game's random source: which candidates the level picks
  bool newPlayer = false;  // a brand-new player (the tutorial), else one who has won the levels before
};

struct PlayResult {
  int level = 0, variant = 0;
  int width = 0, height = 0;
  uint32_t seed = 1;
  bool newPlayer = false;
  std::string type;       // "GenericLevel"...
  bool won = false;
  double seconds = 0;     // game time from the scene's start to the win (or the end)
  double limit = 0;       // the level's countdown, seconds
  int taps = 0, poses = 0;
  int variants = 0;       // how many variants the level has; 0: it does not say
  double wallSeconds = 0;
  std::string failure;    // why it was not won
  std::vector<std::string> unreached;  // objects the bot could not see or tap
  // The variant's candidates (for the report: which of them this play's
  // level picked to find), by their place in the scene.
  std::vector<std::string> candidates, picked;
};

inline constexpr int kCoverPlays = 6;

// The three phone screens every level must be won on.
std::vector<std::pair<int, int>> PhoneScreens();

// Plays one level with a fresh data folder at `dataDir`.
PlayResult PlayLevel(const BotOptions& options, const PlaySetup& setup, const std::filesystem::path& dataDir);

// The command: plays what the options ask, prints a line per play and the
// summary table to standard output; 0 when every play was won, 1 when one
// was not, 2 when the content cannot be read or the level is not in it.
// Each variant is played first as the player who meets it (level 1's first
// variant as a brand-new player), then again with other seeds as a
// returning player until every candidate of the variant has been among
// those the level picked (at most kCoverPlays more plays).
int RunBot(const BotOptions& options);

}  // namespace app::bot
