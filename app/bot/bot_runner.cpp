#include "app/bot/bot_runner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

#include "app/bot/bot_play.h"
#include "app/bot/strategies.h"
#include "app/headless_runner.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "game/core/constant.h"
#include "game/core/game_handler.h"
#include "game/game_types.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "services/common/reset_for_tests.h"

namespace app::bot {
namespace {

// Level n is build index n + this (the splash and the menu come first).
constexpr int kSceneOffset = 1;
// A level still undecided this long after its countdown should have ended
// is stuck (a level without a countdown gets the longest a level may run).
constexpr double kGraceSeconds = 30;
constexpr double kLongestLevel = 600;

// Errors the game logs while the bot plays: the first few go into the
// report, since a level that logs errors is worth a designer's look.
struct ErrorLog {
  std::vector<std::string> lines;
  int count = 0;
};

// The preferences of a player who has come to `level`, variant `variant`:
// a brand-new player on the first level's first variant (the tutorial),
// otherwise one who has done the tutorial and won the levels before.
bool NewPlayer(int level, int variant) { return level == 1 && variant == 0; }

void SeedPreferences(engine::PrefStore& prefs, int level, int variant) {
  prefs.SetInt(game::Constant::levelSelected, level);
  prefs.SetInt(game::NumberedKey(game::Constant::levelVariant, level), variant);
  if (NewPlayer(level, variant)) return;
  prefs.SetInt(game::Constant::tutorial, 1);
  prefs.SetInt(game::Constant::levelCompleted, level - 1 + variant);
  prefs.SetInt(game::Constant::levelVariantOldUser, 1);
}

int LevelCount(const std::filesystem::path& contentDir) {
  engine::EngineConfig config;
  config.contentDir = contentDir;
  engine::Engine probe(std::move(config));
  if (!probe.scenes().LoadBuildList()) return -1;
  return std::max(0, probe.scenes().sceneCountInBuildSettings() - 1 - kSceneOffset);
}

std::string ScreenName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

std::filesystem::path FreshFolder(const std::filesystem::path& parent, int level, int variant, int w, int h) {
  const auto dir = parent / ("level" + std::to_string(level) + "-v" + std::to_string(variant) + "-" + ScreenName(w, h));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  return dir;
}

void PrintPlay(const PlayResult& r) {
  std::printf("level %d variant %d %s %s: %s in %.1f s of %.0f, %d taps, %d camera poses (%.2f s wall)%s%s\n", r.level,
              r.variant, ScreenName(r.width, r.height).c_str(), r.type.c_str(), r.won ? "won" : "NOT WON", r.seconds,
              r.limit, r.taps, r.poses, r.wallSeconds, r.failure.empty() ? "" : ": ", r.failure.c_str());
  std::fflush(stdout);
}

}  // namespace

std::vector<std::pair<int, int>> PhoneScreens() { return {{1080, 1920}, {720, 1280}, {1080, 2400}}; }

PlayResult PlayLevel(const BotOptions& options, int level, int variant, int width, int height,
                     const std::filesystem::path& dataDir) {
  const auto wallStart = std::chrono::steady_clock::now();
  PlayResult result;
  result.level = level;
  result.variant = variant;
  result.width = width;
  result.height = height;

  ErrorLog errors;
  const int sink = engine::AddLogSink([&errors, &options](const engine::LogLine& line) {
    if (options.log) std::printf("  | %s\n", line.text.c_str());
    if (line.level != engine::LogLevel::Error) return;
    if (++errors.count <= 3) errors.lines.push_back(line.text);
  });

  // The outside services' stand-ins keep their state in the process: each
  // play starts them afresh, as a new launch of the game would.
  services::ResetAllForTests();
  game::RegisterGameTypes();
  HeadlessOptions headless;
  headless.contentDir = options.contentDir;
  headless.dataDir = dataDir;
  headless.seed = options.seed;
  headless.screenWidth = width;
  headless.screenHeight = height;
  {
    engine::Engine engine(EngineConfigFor(headless));
    SeedPreferences(engine.prefs(), level, variant);
    if (!engine.Boot(level + kSceneOffset)) {
      result.failure = "the level's scene could not be loaded";
    } else {
      BotPlay play(engine);
      play.SetNewPlayer(NewPlayer(level, variant));
      std::unique_ptr<LevelStrategy> strategy;
      bool typed = false;
      Outcome outcome = Outcome::Playing;
      double now = 0;
      for (uint64_t frame = 0;; ++frame) {
        now = static_cast<double>(frame) * options.dt;
        if (typed && !strategy) break;
        if (strategy) {
          play.BeforeFrame(now);
          strategy->BeforeFrame(play);
        }
        engine.Step(static_cast<float>(options.dt));
        if (!typed) {
          // The scene has started: its type decides the strategy. A scene
          // without the game state machine is a sort level, whose
          // controller runs by itself.
          typed = true;
          game::GameHandler* gh = game::GameHandler::instance.get();
          const game::LevelType type = gh ? gh->levelType : game::LevelType::SortObjects;
          result.type = LevelTypeName(type);
          strategy = MakeStrategy(type);
          if (!strategy) result.failure = "no bot strategy for " + result.type + " levels yet";
          if (game::Level_Handler* lh = game::GameHandler::SceneLevelHandler()) {
            result.limit = lh->levelTime;
            result.variants = std::max<int>(1, static_cast<int>(lh->multipleObjectsParent.size()));
          }
          continue;
        }
        outcome = strategy->Check(play);
        if (outcome != Outcome::Playing) break;
        const double limit = result.limit > 0 ? result.limit + kGraceSeconds + 20 : kLongestLevel;
        if (now > limit) {
          result.failure = "still undecided after " + std::to_string(static_cast<int>(now)) + " s";
          break;
        }
      }
      result.seconds = now;
      result.taps = play.taps();
      result.poses = play.poses();
      if (strategy) {
        result.won = outcome == Outcome::Won;
        if (!result.won && result.failure.empty())
          result.failure = game::GameHandler::gameState == game::GameState::Revive ||
                                   game::GameHandler::gameState == game::GameState::LevelFailed
                               ? "the countdown ran out"
                               : "the bot found nothing more to try";
        if (!result.won) result.unreached = strategy->Unreached(play);
      }
    }
  }
  // The world goes without its components' hooks, so what the scene
  // subscribed to the findable objects' shared event would outlive it: a
  // new launch of the game starts with none.
  game::Objects_Hidden::OnObjectFound.Clear();
  engine::RemoveLogSink(sink);
  if (!result.won && errors.count > 0) {
    for (const auto& line : errors.lines) result.unreached.push_back("logged error: " + line);
    if (errors.count > 3) result.unreached.push_back("... " + std::to_string(errors.count - 3) + " more errors");
  }
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return result;
}

int RunBot(const BotOptions& options) {
  const auto wallStart = std::chrono::steady_clock::now();
  const int levels = LevelCount(options.contentDir);
  if (levels < 0) {
    std::fprintf(stderr, "knickknack bot: %s has no readable build list (build.json)\n",
                 options.contentDir.string().c_str());
    return 2;
  }
  if (options.level && (*options.level < 1 || *options.level > levels)) {
    std::fprintf(stderr, "knickknack bot: --level %d: the build list has %d level%s\n", *options.level, levels,
                 levels == 1 ? "" : "s");
    return 2;
  }
  const auto screens = options.screens.empty() ? PhoneScreens() : options.screens;

  std::filesystem::path parent = options.dataDir;
  bool temporary = false;
  if (parent.empty()) {
    std::random_device rd;
    parent = std::filesystem::temp_directory_path() / ("knickknack-bot-" + std::to_string(rd()));
    temporary = true;
  }

  std::vector<PlayResult> results;
  bool badVariant = false;
  const int first = options.level.value_or(1), last = options.level.value_or(levels);
  for (int level = first; level <= last; ++level) {
    for (const auto& [w, h] : screens) {
      int variants = 1;
      for (int v = options.variant.value_or(0); v < (options.variant ? *options.variant + 1 : variants); ++v) {
        PlayResult r = PlayLevel(options, level, v, w, h, FreshFolder(parent, level, v, w, h));
        if (!options.variant) variants = std::max(1, r.variants);
        if (options.variant && r.variants > 0 && *options.variant >= r.variants) {
          r.won = false;
          r.failure = "the level has " + std::to_string(r.variants) + " variant" + (r.variants == 1 ? "" : "s");
          badVariant = true;
        }
        PrintPlay(r);
        results.push_back(std::move(r));
      }
    }
  }
  if (temporary) {
    std::error_code ec;
    std::filesystem::remove_all(parent, ec);
  }

  int won = 0;
  std::printf("\n| level | variant | screen | type | result | time (s) | limit (s) | taps | poses |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const PlayResult& r : results) {
    won += r.won ? 1 : 0;
    std::printf("| %d | %d | %s | %s | %s | %.1f | %.0f | %d | %d |\n", r.level, r.variant,
                ScreenName(r.width, r.height).c_str(), r.type.c_str(), r.won ? "won" : "NOT WON", r.seconds, r.limit,
                r.taps, r.poses);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("\n%d of %zu plays won, %.1f s wall time\n", won, results.size(), wall);
  for (const PlayResult& r : results) {
    if (r.won) continue;
    std::printf("level %d variant %d %s not won: %s\n", r.level, r.variant, ScreenName(r.width, r.height).c_str(),
                r.failure.c_str());
    for (const std::string& line : r.unreached)
      std::printf("  level %d variant %d %s: %s\n", r.level, r.variant, ScreenName(r.width, r.height).c_str(),
                  line.c_str());
  }
  std::fflush(stdout);
  if (badVariant) return 2;
  return won == static_cast<int>(results.size()) && !results.empty() ? 0 : 1;
}

}  // namespace app::bot
