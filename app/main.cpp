// knickknack: the game. With no arguments it opens a window (or, where there
// is no display, plays the headless demo); `knickknack --headless` runs it
// without a window; `knickknack prefs ...` reads and writes the preference store.
//
// CLI11 is included here only: it is slow to compile.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/bot/bot_runner.h"
#include "app/data_folder_lock.h"
#include "app/exit_status.h"
#include "app/headless_runner.h"
#include "app/prefs_command.h"
#include "app/promo_server.h"
#include "app/window/capture.h"
#include "app/window/window_runner.h"
#include "render_gl/gl_surface.h"
#include "engine/platform/platform.h"
#include "game/promo/jov_settings.h"

namespace {

// Reads "WxH" into w and h. %n stores how many characters were used, and comparing that with the
// text's length refuses anything left over: "1080x1920px" gives n = 9 against a size of 11. Each
// side must lie in 1..16384. A failed call may already have overwritten w and h, so callers must
// not use them after false.
bool ParseScreen(const std::string& text, int& w, int& h) {
  int n = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%dx%d%n%c", &w, &h, &n, &tail) < 2) return false;
  return n == static_cast<int>(text.size()) && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

// "top,bottom,left,right": four pixel counts, none negative.
bool ParseInsets(const std::string& text, engine::ScreenInsets& out) {
  float v[4];
  int n = 0;
  char tail = 0;
  // %n is not counted in the result: four numbers alone give 4, and a character after them gives
  // 5. Both pass this test, and the length check below refuses the second.
  if (std::sscanf(text.c_str(), "%f,%f,%f,%f%n%c", &v[0], &v[1], &v[2], &v[3], &n, &tail) < 4) return false;
  if (n != static_cast<int>(text.size())) return false;
  // %f also reads "nan" and "inf". NaN needs the isfinite test, because NaN < 0 is false. `out` is
  // assigned only after this loop, so refused text leaves it unchanged.
  for (float x : v)
    if (!std::isfinite(x) || x < 0) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

// Refuses NaN and the infinities before the range checks, which NaN passes
// and an infinity fails with a message of hundreds of digits.
const CLI::Validator kFinite(
    [](std::string& text) -> std::string {
      char* end = nullptr;
      const double v = std::strtod(text.c_str(), &end);
      // Speaks up only about text that is a number from end to end. "abc" passes here and is left
      // to the option's own conversion, while "1e999" overflows to infinity in strtod and is
      // refused.
      if (end != text.c_str() && *end == '\0' && !std::isfinite(v)) return "must be a finite number, not " + text;
      return {};
    },
    "FINITE");

}  // namespace

// Parses the whole command line first, then hands over to one runner. The subcommands prefs, bot
// and promo-server return before the game's own options are examined. For the game the order is:
// checks, display test, folder lock, then a headless run, a capture or the window.
int main(int argc, char** argv) {
  CLI::App cli{"Knickknack: a casual 3D puzzle game", "knickknack"};
  cli.set_version_flag("--version", std::string(KNK_VERSION));

  // Options with a usable default are bound straight into this object. Those that need more
  // parsing, or where "not given" must be told apart, go into the locals below and are copied over
  // after the parse.
  app::HeadlessOptions options;
  options.contentDir = KNK_CONTENT_DIR;
  std::string contentDir = KNK_CONTENT_DIR, dataDir, screen, safeArea, script, platform = "Android";
  // Minus one stands for "not given". The checks on --seconds refuse negative numbers, so the user
  // cannot enter it, and 0 stays a real request.
  double seconds = -1;
  bool headless = false;
  cli.add_flag("--headless", headless, "Run without a window (and silent unless given --audio)");
  cli.add_option("--content", contentDir, "Content folder (scenes, templates, catalogue)");
  cli.add_option("--data-dir", dataDir, "Data folder (preferences, caches, logs)");
  std::string sceneFile;
  cli.add_option("--scene", options.scene, "First build index")->check(CLI::NonNegativeNumber);
  cli.add_option("--scene-file", sceneFile, "First scene from a file outside the build list (relative to the content folder)");
  cli.add_option("--seconds", seconds, "Game time to run")->check(kFinite)->check(CLI::NonNegativeNumber);
  cli.add_option("--dt", options.dt, "Frame time in seconds")->check(kFinite)->check(CLI::Range(1e-4, 1.0 / 3.0));
  cli.add_option("--seed", options.seed, "Seed of the game's random source");
  cli.add_option("--screen", screen, "Screen size in pixels, WxH (default 1080x1920)");
  cli.add_option("--safe-area", safeArea,
                 "What a notch and a home bar leave out of the screen: TOP,BOTTOM,LEFT,RIGHT in pixels (default none)");
  cli.add_flag("--editor", options.editor, "Behave as inside the development editor");
  cli.add_option("--platform", platform, "Running platform: Android, IPhonePlayer, LinuxPlayer...");
  cli.add_option("--script", script, "Input script (JSON) to replay");
  cli.add_option("--quality", options.quality,
                 "Drawing quality: high (shadows, multisampling), low (neither), auto (high, dropping to low in the "
                 "window when frames run long)")
      ->check(CLI::IsMember({"auto", "high", "low"}));
  bool frameReport = false;
  cli.add_flag("--frame-report", frameReport, "In the window: report frame rate and times on standard error at the end");
  std::string windowSize, screenshot, framesDir;
  app::CaptureOptions capture;
  cli.add_option("--window", windowSize, "Window size, WxH (default 540x960)");
  cli.add_option("--screenshot", screenshot, "Write the frame at --at seconds to this PNG and exit");
  cli.add_option("--at", capture.at, "Game time of the screenshot")->check(kFinite)->check(CLI::NonNegativeNumber);
  cli.add_option("--frames-dir", framesDir, "Write a PNG every --every seconds into this folder");
  cli.add_option("--every", capture.every, "Seconds between pictures")->check(kFinite)->check(CLI::Range(0.01, 3600.0));
  cli.add_option("--audio", options.audioDriver,
                 "Play sound on this SDL audio driver (pulseaudio, alsa, disk, dummy); without it the headless game "
                 "is silent and the window plays on the first driver that opens. The disk driver writes to "
                 "audio-out.raw in the data folder");

  std::string promoUrl;
  cli.add_option("--promo-url", promoUrl, "Address of the cross-promotion server for this run (http or https)");

  CLI::App* promoServer = cli.add_subcommand("promo-server", "Serve the cross-promotion files on the loopback interface");
  std::string promoRoot;
  // Never used as it stands: --port is required and limited to 0..65535, so a parsed promo-server
  // command has replaced it.
  int promoPort = -1;
  promoServer->add_option("--root", promoRoot, "Folder to serve (default: the shipped promotion content)");
  promoServer->add_option("--port", promoPort, "Port on 127.0.0.1 (0: a free one)")->required()->check(CLI::Range(0, 65535));

  CLI::App* prefs = cli.add_subcommand("prefs", "Read and write the preference store");
  std::string prefsDataDir;
  std::vector<std::string> prefsArgs;
  prefs->add_option("--data-dir", prefsDataDir, "Data folder");
  // CLI11 only collects these words. Their number, order and types are checked in RunPrefsCommand,
  // which prints its own usage text.
  prefs->add_option("words", prefsArgs, "list | get KEY | set KEY int|float|string VALUE");

  CLI::App* bot = cli.add_subcommand("bot", "Play levels of the build list with the level bot (headless, no drawing)");
  app::bot::BotOptions botOptions;
  // Both values lie outside what their options accept and so mean "not given": levels count from
  // 1, which leaves 0 free, while variants count from 0 and need -1.
  int botLevel = 0, botVariant = -1;
  std::vector<std::string> botScreens;
  std::string botContent = KNK_CONTENT_DIR, botDataDir;
  bot->add_option("--level", botLevel, "Level to play (1 is the first); every level without it")
      ->check(CLI::PositiveNumber);
  bot->add_option("--variant", botVariant, "Variant to play (0 is the first); every variant without it")
      ->check(CLI::NonNegativeNumber);
  bot->add_option("--screen", botScreens, "Screen size WxH (repeatable; default 1080x1920, 720x1280 and 1080x2400)");
  bot->add_option("--content", botContent, "Content folder");
  bot->add_flag("--log", botOptions.log, "Print the game's debug console while the bot plays");
  bot->add_option("--data-dir", botDataDir, "Folder for each play's fresh data folder (default: a temporary one)");

  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive here as exceptions too. exit() prints their text, or the error,
    // and gives 0 for them. The library's other codes are folded into kExitBadUsage, so a calling
    // script sees only this program's own statuses.
    int code = cli.exit(e);
    return code == 0 ? app::kExitOk : app::kExitBadUsage;
  }

  // An empty folder name would quietly mean the player's own data folder.
  for (auto [option, value] : {std::pair{cli.get_option("--data-dir"), &dataDir},
                               std::pair{prefs->get_option("--data-dir"), &prefsDataDir}}) {
    // count() tells an option given as "" from one left out. Both leave the string empty, but only
    // the first is an error.
    if (option->count() > 0 && value->empty()) {
      std::fprintf(stderr, "knickknack: --data-dir: the folder name is empty\n");
      return app::kExitBadUsage;
    }
  }

  if (prefs->parsed()) {
    // The folder given after `prefs` wins over one given before it: `--data-dir A prefs --data-dir
    // B list` reads B. With neither, the default folder is used.
    std::string dir = !prefsDataDir.empty() ? prefsDataDir : dataDir;
    return app::RunPrefsCommand(dir.empty() ? app::DefaultDataDir() : std::filesystem::path(dir), prefsArgs);
  }

  if (bot->parsed()) {
    botOptions.contentDir = botContent;
    botOptions.dataDir = botDataDir;
    // Left unset when not given, which by the option texts means every level and every variant.
    // Variant 0 is a real choice, hence >= on the next line against > here.
    if (botLevel > 0) botOptions.level = botLevel;
    if (botVariant >= 0) botOptions.variant = botVariant;
    for (const std::string& s : botScreens) {
      int w = 0, h = 0;
      // One malformed size ends the command before any level is played. Good sizes gather in the
      // order given, and the list stays empty when there is no --screen.
      if (!ParseScreen(s, w, h)) {
        std::fprintf(stderr, "knickknack bot: --screen: \"%s\" is not WIDTHxHEIGHT\n", s.c_str());
        return 2;
      }
      botOptions.screens.emplace_back(w, h);
    }
    return app::bot::RunBot(botOptions);
  }
  if (promoServer->parsed()) {
    std::vector<std::filesystem::path> roots;
    // An explicit --root stands alone. Without it two folders are served under the same "/", and
    // the promo folder below --content comes first, so it is searched first.
    if (!promoRoot.empty()) roots.emplace_back(promoRoot);
    else roots = {std::filesystem::path(contentDir) / "promo", std::filesystem::path(KNK_PROMO_GENERATED_DIR)};
    return app::RunPromoServer(roots, promoPort);
  }
  if (!promoUrl.empty()) {
    if (promoUrl.rfind("http://", 0) != 0 && promoUrl.rfind("https://", 0) != 0) {
      std::fprintf(stderr, "knickknack: --promo-url: \"%s\" is not an http or https address\n", promoUrl.c_str());
      return app::kExitBadUsage;
    }
    // Set before any runner starts. The subcommands have already returned above, so the override
    // applies to a run of the game only.
    jov::SetServerOverride(promoUrl);
  }

  options.contentDir = contentDir;
  options.dataDir = dataDir.empty() ? app::DefaultDataDir() : std::filesystem::path(dataDir);
  // Stays unset without --seconds. The demo below and RunCapture both test for that before they
  // choose a length of their own.
  if (seconds >= 0) options.seconds = seconds;
  if (!script.empty()) options.script = script;
  if (!sceneFile.empty()) {
    std::filesystem::path p(sceneFile);
    // A relative name is resolved under the content folder, so options.contentDir must have been
    // stored before this point. An absolute path is used as it is.
    options.sceneFile = p.is_absolute() ? p : options.contentDir / p;
  }
  if (!screen.empty() && !ParseScreen(screen, options.screenWidth, options.screenHeight)) {
    std::fprintf(stderr, "knickknack: --screen: \"%s\" is not WIDTHxHEIGHT\n", screen.c_str());
    return app::kExitBadUsage;
  }
  if (!safeArea.empty() && !ParseInsets(safeArea, options.safeArea)) {
    std::fprintf(stderr, "knickknack: --safe-area: \"%s\" is not TOP,BOTTOM,LEFT,RIGHT in pixels\n", safeArea.c_str());
    return app::kExitBadUsage;
  }
  // Comes after both parsers because it needs the size and the insets together. Opposite insets
  // may not add up to a whole side: top 1000 and bottom 920 on a height of 1920 give 1920 >= 1920
  // and are refused, while a bottom of 919 leaves one row and passes.
  if (const engine::ScreenInsets& i = options.safeArea;
      i.top + i.bottom >= static_cast<float>(options.screenHeight) ||
      i.left + i.right >= static_cast<float>(options.screenWidth)) {
    std::fprintf(stderr, "knickknack: --safe-area: \"%s\" leaves nothing of the %dx%d screen\n", safeArea.c_str(),
                 options.screenWidth, options.screenHeight);
    return app::kExitBadUsage;
  }
  if (!engine::PlatformFromName(platform, options.platform)) {
    std::fprintf(stderr, "knickknack: --platform: unknown platform \"%s\"\n", platform.c_str());
    return app::kExitBadUsage;
  }
  if (!screenshot.empty()) capture.screenshot = screenshot;
  if (!framesDir.empty()) capture.framesDir = framesDir;

  // The display is looked for only when a window is wanted, so --headless behaves alike with or
  // without one.
  if (!headless && !gl::DisplayAvailable()) {
    std::fprintf(stderr, "knickknack: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): playing the headless demo\n");
    headless = true;
    // A script or pictures asked for on the command line take precedence over the demo. Then only
    // the window is dropped and the user's own settings stand.
    if (!options.script && !capture.wanted()) {
      // The demo: the splash, the menu and the first level for a minute, a picture every few seconds.
      options.script = options.contentDir / "scripts" / "demo.json";
      // An explicit --seconds is kept. Pictures fall due at 0, 6, 12 seconds and so on, so the
      // full minute gives about ten of them.
      if (!options.seconds) options.seconds = 60;
      capture.framesDir = options.dataDir / "screenshots" / "demo";
      capture.every = 6;
      if (screen.empty()) {
        options.screenWidth = 540;
        options.screenHeight = 960;
      }
    }
  }
  // One copy of the game per data folder; the lock is held until exit.
  std::unique_ptr<app::DataFolderLock> lock;
  std::string lockError;
  // `prefs set` takes the same lock, so it refuses to write while the game holds it. A folder held
  // by another copy ends this one, but a lock that cannot be made at all only brings a warning.
  switch (app::DataFolderLock::Take(options.dataDir, lock, lockError)) {
    case app::DataFolderLock::Outcome::Taken: break;
    case app::DataFolderLock::Outcome::HeldByAnother:
      std::fprintf(stderr, "knickknack: %s; this copy stops\n", lockError.c_str());
      return app::kExitAlreadyRunning;
    case app::DataFolderLock::Outcome::Failed:
      std::fprintf(stderr, "knickknack: %s; playing on without it\n", lockError.c_str());
      break;
  }

  // `headless` may be the user's choice or the fallback above. Pictures go through RunCapture,
  // which opens a hidden surface to draw on and then calls RunHeadless itself.
  if (headless) return capture.wanted() ? app::RunCapture(options, capture) : app::RunHeadless(options);

  app::WindowOptions window;
  window.capture = capture;
  window.frameReport = frameReport;
  // options.dt holds a value whether or not the user gave one, so only count() can tell. Without
  // --dt the window's fixedDt keeps its own default.
  if (cli.count("--dt")) window.fixedDt = options.dt;
  // Checked only on the way to a window, since the headless runs have returned by now and do not
  // use this size.
  if (!windowSize.empty() && !ParseScreen(windowSize, window.width, window.height)) {
    std::fprintf(stderr, "knickknack: --window: \"%s\" is not WIDTHxHEIGHT\n", windowSize.c_str());
    return app::kExitBadUsage;
  }
  return app::RunWindow(options, window);
}
