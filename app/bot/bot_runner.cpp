/*
 * Plays the chosen levels one after another, each play in an engine and services of its own, and
 * reports how they went. RunBot goes through levels, screens and variants and calls PlayLevel for
 * each, again with other seeds while objects the level could have asked for remain unpicked.
 * PlayLevel steps the scene once to learn its type, then lets the strategy act before each step
 * and judges the outcome after it. The game state and the found-object event are static and
 * outlive an engine, so PlayLevel resets them around each play, and plays must not overlap.
 */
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
#include "engine/runtime/facades.h"
#include "game/core/constant.h"
#include "game/core/game_handler.h"
#include "game/core/level_controller.h"
#include "game/game_types.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "services/services.h"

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
  // Holds at most the first three texts, while count goes on past them.
  std::vector<std::string> lines;
  int count = 0;
};

// The preferences of a player who has come to `level`, variant `variant`:
// a brand-new player on the first level's first variant (the tutorial),
// otherwise one who has done the tutorial and won the levels before.
bool NewPlayer(int level, int variant) { return level == 1 && variant == 0; }

// Written before the scene boots. A new player gets just the level and variant; the other keys
// stay unset, as in an empty data folder.
void SeedPreferences(engine::PrefStore& prefs, int level, int variant, bool newPlayer) {
  prefs.SetInt(game::Constant::levelSelected.name, level);
  prefs.SetInt(game::NumberedKey(game::Constant::levelVariant.prefix, level), variant);
  if (newPlayer) return;
  prefs.SetInt(game::Constant::tutorial.name, 1);
  // Level 3 variant 0 stores 2, the levels before it; variant 1 stores 3, as if the level had been
  // won once already.
  prefs.SetInt(game::Constant::levelCompleted.name, level - 1 + variant);
  prefs.SetInt(game::Constant::levelVariantOldUser.name, 1);
}

// Reads the build list through an engine that is never booted; -1 means the list could not be
// read. With 12 scenes the last build index is 11, which is level 10.
int LevelCount(const std::filesystem::path& contentDir) {
  engine::EngineConfig config;
  config.contentDir = contentDir;
  engine::Engine probe(std::move(config));
  if (!probe.scenes().LoadBuildList()) return -1;
  return std::max(0, probe.scenes().sceneCountInBuildSettings() - 1 - kSceneOffset);
}

std::string ScreenName(int w, int h) { return std::to_string(w) + "x" + std::to_string(h); }

// The name carries whatever tells one play from another, such as "level1-v0-1080x1920-seed1-new",
// so a repeat with the next seed gets its own folder. What an earlier run left under the same name
// is deleted first.
std::filesystem::path FreshFolder(const std::filesystem::path& parent, const PlaySetup& setup) {
  auto dir = parent / ("level" + std::to_string(setup.level) + "-v" + std::to_string(setup.variant) + "-" +
                       ScreenName(setup.width, setup.height) + "-seed" + std::to_string(setup.seed) +
                       (setup.newPlayer ? "-new" : ""));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::filesystem::create_directories(dir, ec);
  return dir;
}

void PrintPlay(const PlayResult& r) {
  std::printf("level %d variant %d %s %s (%s player, seed %u): %s in %.1f s of %.0f, %d taps, %d camera poses (%.2f s wall)%s%s\n", r.level,
              r.variant, ScreenName(r.width, r.height).c_str(), r.type.c_str(), r.newPlayer ? "new" : "returning",
              r.seed, r.won ? "won" : "NOT WON", r.seconds,
              r.limit, r.taps, r.poses, r.wallSeconds, r.failure.empty() ? "" : ": ", r.failure.c_str());
  // Flushed so that each line shows as its play ends, even when the output goes to a pipe.
  std::fflush(stdout);
}

}  // namespace

std::vector<std::pair<int, int>> PhoneScreens() { return {{1080, 1920}, {720, 1280}, {1080, 2400}}; }

// Runs one play from boot to verdict. The result always comes back filled as far as the play got:
// a scene that does not load leaves the type empty and the time at 0, with the reason in failure.
PlayResult PlayLevel(const BotOptions& options, const PlaySetup& setup, const std::filesystem::path& dataDir) {
  const auto wallStart = std::chrono::steady_clock::now();
  const int level = setup.level, variant = setup.variant;
  PlayResult result;
  result.level = level;
  result.variant = variant;
  result.width = setup.width;
  result.height = setup.height;
  result.seed = setup.seed;
  result.newPlayer = setup.newPlayer;

  ErrorLog errors;
  // Added before the engine exists, so errors during boot count too. It holds references to locals
  // of this function and therefore has to be removed before the return.
  const int sink = engine::AddLogSink([&errors, &options](const engine::LogLine& line) {
    if (options.log) std::printf("  | %s\n", line.text.c_str());
    if (line.level != engine::LogLevel::Error) return;
    if (++errors.count <= 3) errors.lines.push_back(line.text);
  });

  // The game state outlives scenes; a new launch starts from the first.
  game::GameHandler::gameState = game::GameState::LevelLoading;
  game::RegisterGameTypes();
  HeadlessOptions headless;
  headless.contentDir = options.contentDir;
  headless.dataDir = dataDir;
  headless.seed = setup.seed;
  headless.screenWidth = setup.width;
  headless.screenHeight = setup.height;
  {
    // Each play has services of its own, as a new launch of the game would.
    services::Services services;
    // Declared after the services, so it is destroyed before them and they are still there while
    // the engine shuts down.
    engine::ScopedEngine running(EngineConfigFor(headless));
    engine::Engine& engine = *running;
    services.AttachTo(engine);
    SeedPreferences(engine.prefs(), level, variant, setup.newPlayer);
    if (!engine.Boot(level + kSceneOffset)) {
      result.failure = "the level's scene could not be loaded";
    } else {
      BotPlay play(engine);
      play.SetNewPlayer(setup.newPlayer);
      std::unique_ptr<LevelStrategy> strategy;
      bool typed = false;
      Outcome outcome = Outcome::Playing;
      double now = 0;
      for (uint64_t frame = 0;; ++frame) {
        // Taken from the frame number, not summed up, so rounding does not build up over a long
        // level: frame 600 at 1/60 s is 10 s.
        now = static_cast<double>(frame) * options.dt;
        // The type is known but has no strategy; the failure text was set when that was found out.
        if (typed && !strategy) break;
        if (strategy) {
          // Both run before the step so that their touches count in this very frame. The play goes
          // first: it moves the clock on and may end the busy time that the strategy checks.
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
          // Without a controller the limit stays 0, which the time check below takes as no
          // countdown.
          if (game::LevelController* controller = game::GameHandler::SceneController())
            result.limit = controller->LevelTime();
          if (game::Level_Handler* lh = game::GameHandler::SceneLevelHandler()) {
            // An empty list still means one variant. A scene without this handler leaves 0, which
            // RunBot reads as not known.
            result.variants = std::max<int>(1, static_cast<int>(lh->multipleObjectsParent.size()));
            // The candidates are the direct children of the variant's parent; an index outside the
            // list gives none, and then nothing is left to cover.
            if (engine::GameObject* parent =
                    lh->levelVariant >= 0 && lh->levelVariant < static_cast<int>(lh->multipleObjectsParent.size())
                        ? lh->multipleObjectsParent[static_cast<size_t>(lh->levelVariant)].get()
                        : nullptr)
              for (engine::Transform* child : parent->transform().children())
                result.candidates.push_back(Describe(child->gameObject()));
            // Described in the same way as the candidates, because RunBot matches the two lists by
            // equal text.
            for (const auto& h : lh->objs_Hidden_Copy)
              if (const game::Objects_Hidden* o = h.get()) result.picked.push_back(Describe(o->gameObject()));
          }
          continue;
        }
        outcome = strategy->Check(play);
        if (outcome != Outcome::Playing) break;
        // A 120 s countdown allows 170 s before the play is called stuck; without a countdown it
        // is 600 s.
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
        // A stuck play keeps the reason it already has. Otherwise the game state tells the two
        // losses apart: the game ended the level itself, or the strategy gave up while it was
        // still running.
        if (!result.won && result.failure.empty())
          result.failure = game::GameHandler::gameState == game::GameState::Revive ||
                                   game::GameHandler::gameState == game::GameState::LevelFailed
                               ? "the countdown ran out"
                               : "the bot found nothing more to try";
        // Asked here, while the engine and its scene are alive, since the strategy looks at live
        // objects to name them.
        if (!result.won) result.unreached = strategy->Unreached(play);
      }
    }
  }
  // The world goes without its components' hooks, so what the scene
  // subscribed to the findable objects' shared event would outlive it: a
  // new launch of the game starts with none.
  game::Objects_Hidden::OnObjectFound.Clear();
  engine::RemoveLogSink(sink);
  // Errors are added to the report of a play that was not won; a won play drops them. Five errors
  // give three lines and "... 2 more errors".
  if (!result.won && errors.count > 0) {
    for (const auto& line : errors.lines) result.unreached.push_back("logged error: " + line);
    if (errors.count > 3) result.unreached.push_back("... " + std::to_string(errors.count - 3) + " more errors");
  }
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  return result;
}

// Checks the content and the level number before any play, so a wrong request ends with 2 and no
// table.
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
    // A random name keeps two runs at the same time out of each other's folders.
    std::random_device rd;
    parent = std::filesystem::temp_directory_path() / ("knickknack-bot-" + std::to_string(rd()));
    // Marks the folder for removal at the end; one the caller named is kept.
    temporary = true;
  }

  std::vector<PlayResult> results;
  std::vector<std::string> uncovered;  // candidates no play picked, one line each
  bool badVariant = false;
  const int first = options.level.value_or(1), last = options.level.value_or(levels);
  for (int level = first; level <= last; ++level) {
    for (const auto& [w, h] : screens) {
      int variants = 1;
      // The number of variants is known only once the level has been played, so the bound starts
      // at 1 and is read again each round: if variant 0 reports 3, variants 1 and 2 follow. A
      // variant given in the options is the only one played.
      for (int v = options.variant.value_or(0); v < (options.variant ? *options.variant + 1 : variants); ++v) {
        PlaySetup setup{level, v, w, h, options.seed, NewPlayer(level, v)};
        std::vector<std::string> left;  // candidates not yet picked by a play
        // The first play and up to kCoverPlays more.
        for (int play = 0; play <= kCoverPlays; ++play) {
          PlayResult r = PlayLevel(options, setup, FreshFolder(parent, setup));
          if (!options.variant) variants = std::max(1, r.variants);
          // Known only after the play as well. It overrides even a win, because the variant asked
          // for does not exist; a level that reports 0 variants is not judged.
          if (options.variant && r.variants > 0 && *options.variant >= r.variants) {
            r.won = false;
            r.failure = "the level has " + std::to_string(r.variants) + " variant" + (r.variants == 1 ? "" : "s");
            badVariant = true;
          }
          // The first play sets the list and each play strikes off what it picked. With A, B, C
          // and D, picks of A and B and then B and C leave D, which calls for another play.
          if (play == 0) left = r.candidates;
          std::erase_if(left, [&](const std::string& c) {
            return std::find(r.picked.begin(), r.picked.end(), c) != r.picked.end();
          });
          PrintPlay(r);
          // Copied out because r is moved into the results before the test.
          const bool won = r.won;
          results.push_back(std::move(r));
          // The other candidates: a returning player with another seed.
          if (!won || left.empty()) break;
          setup.newPlayer = false;
          // Another seed, so that the level may pick other objects; it also changes the folder's
          // name.
          ++setup.seed;
        }
        // Whatever is left when the plays stop is reported, also after a play that was not won.
        for (const std::string& c : left)
          uncovered.push_back("level " + std::to_string(level) + " variant " + std::to_string(v) + " " +
                              ScreenName(w, h) + ": " + c + " was never picked in " +
                              std::to_string(kCoverPlays + 1) + " plays");
      }
    }
  }
  if (temporary) {
    std::error_code ec;
    std::filesystem::remove_all(parent, ec);
  }

  int won = 0;
  std::printf("\n| level | variant | screen | type | player | seed | result | time (s) | limit (s) | taps | poses |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const PlayResult& r : results) {
    won += r.won ? 1 : 0;
    std::printf("| %d | %d | %s | %s | %s | %u | %s | %.1f | %.0f | %d | %d |\n", r.level, r.variant,
                ScreenName(r.width, r.height).c_str(), r.type.c_str(), r.newPlayer ? "new" : "returning", r.seed,
                r.won ? "won" : "NOT WON", r.seconds, r.limit, r.taps, r.poses);
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::printf("\n%d of %zu plays won, %.1f s wall time\n", won, results.size(), wall);
  for (const std::string& line : uncovered) std::printf("%s\n", line.c_str());
  for (const PlayResult& r : results) {
    if (r.won) continue;
    std::printf("level %d variant %d %s not won: %s\n", r.level, r.variant, ScreenName(r.width, r.height).c_str(),
                r.failure.c_str());
    for (const std::string& line : r.unreached)
      std::printf("  level %d variant %d %s: %s\n", r.level, r.variant, ScreenName(r.width, r.height).c_str(),
                  line.c_str());
  }
  std::fflush(stdout);
  // Comes before the count of wins, so a variant that does not exist gives 2 whatever the other
  // plays did.
  if (badVariant) return 2;
  // No plays at all is not a success, and a candidate left unpicked gives 1 even when every play
  // was won.
  return won == static_cast<int>(results.size()) && !results.empty() && uncovered.empty() ? 0 : 1;
}

}  // namespace app::bot
