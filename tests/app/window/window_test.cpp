// The window build end to end: pictures from the command line, the demo
// where there is no display, and the real window under Xvfb played with X
// pointer events.
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/script_player.h"
#include "engine/camera/camera.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_motion_controls.h"
#include "tests/game/hidden/shipped_level1.h"
#include "tests/support/binary_test.h"
#include "tests/support/offscreen.h"

namespace {

namespace fs = std::filesystem;
using knk_test::Rgb;

using knk_test::Outcome;
using knk_test::Slurp;

// A PNG as pixels; x, y from the top left as files store them.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  bool Load(const fs::path& file) {
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) return false;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!c) return false;
    width = c->w;
    height = c->h;
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
      std::copy_n(static_cast<const uint8_t*>(c->pixels) + static_cast<size_t>(y) * c->pitch,
                  static_cast<size_t>(width) * 4, rgba.data() + static_cast<size_t>(y) * width * 4);
    SDL_FreeSurface(c);
    return true;
  }
  Rgb At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  bool Opaque() const {
    for (size_t i = 3; i < rgba.size(); i += 4)
      if (rgba[i] != 255) return false;
    return true;
  }
};

std::vector<fs::path> Files(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".png") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

constexpr Rgb kPlayOrange{242, 153, 51};     // its Play button (0.95, 0.6, 0.2)
constexpr Rgb kLoadingDark{26, 31, 46};      // the loading screen (0.1, 0.12, 0.18)

// Every run of the game that draws (the window under Xvfb, and headless
// screenshots) skips the leak check: LeakSanitizer's tracer can crash at the
// exit of a process that holds the GL driver's threads (seen on 2 cores and
// on a busy machine), which would fail a test about frames and clicks. The
// game's runs that draw nothing keep it (the other binary tests).
const std::string kNoLeakCheck = "ASAN_OPTIONS=detect_leaks=0:halt_on_error=1 ";

class WindowBuild : public knk_test::BinaryTest {
 protected:
  std::string Game(const std::string& args) {
    return std::string("'") + KNK_BINARY + "' --data-dir '" + (dir_ / "data").string() + "' " + args;
  }
};

// A point on the menu's Play button (left of its label) at a small size, in
// file coordinates (from the top).
void PlayButtonPoint(int w, int h, int& x, int& y) {
  const float k = engine::CanvasScale(static_cast<float>(w), static_cast<float>(h));
  x = w / 2 - static_cast<int>(220 * k);
  y = h / 2 + static_cast<int>(520 * k);
}

TEST_F(WindowBuild, AScreenshotIsTheFrameAtThatTimeTheRightWayUpAndOpaque) {
  const fs::path file = dir_ / "menu.png";
  Outcome run =
      Shell(kNoLeakCheck + Game("--headless --scene 1 --screen 90x160 --screenshot '" + file.string() + "' --at 0.5"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Screenshot: " + file.string()), std::string::npos) << run.out;
  Picture p;
  ASSERT_TRUE(p.Load(file)) << IMG_GetError();
  EXPECT_EQ(p.width, 90);
  EXPECT_EQ(p.height, 160);
  EXPECT_TRUE(p.Opaque());
  int x = 0, y = 0;
  PlayButtonPoint(90, 160, x, y);
  EXPECT_TRUE(knk_test::Near(p.At(x, y), kPlayOrange, 3)) << "the Play button, below the middle";
  EXPECT_FALSE(knk_test::Near(p.At(x, 160 - y), kPlayOrange, 40)) << "its mirror image above the middle is not the button";

  // A series: a picture every half second of a second and a quarter.
  const fs::path frames = dir_ / "frames";
  run = Shell(kNoLeakCheck + Game("--headless --scene 1 --screen 90x160 --seconds 1.25 --frames-dir '" +
                                  frames.string() + "' --every 0.5"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Files(frames).size(), 3u);
}

TEST_F(WindowBuild, WithoutADisplayItSaysSoAndPlaysTheDemo) {
  Outcome run = Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + Game(""));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("no display"), std::string::npos) << run.err;
  const std::vector<fs::path> pictures = Files(dir_ / "data" / "screenshots" / "demo");
  ASSERT_GE(pictures.size(), 8u) << "a picture every few seconds of a minute";
  for (const fs::path& p : pictures) EXPECT_NE(run.out.find(p.string()), std::string::npos) << p;
  // The last one: the first level won, its panel up.
  EXPECT_NE(run.out.find("Demo: a minute is up"), std::string::npos);
  Picture last;
  ASSERT_TRUE(last.Load(pictures.back()));
  EXPECT_GT(last.width, 0);
}

// The tutorial's object once the intro is over, at this window size: where
// it is, and the picture around it as the offscreen renderer draws it.
struct Expected {
  int x = 0, y = 0;  // file coordinates
  std::vector<Rgb> patch;  // (2r+1)^2 pixels around it, rows from the top
  static constexpr int r = 4;
};

bool ExpectedAfterIntro(int w, int h, Expected& e) {
  spine_test::Shipped s(spine_test::Shipped::Prefs{});  // a first-time player: the tutorial points at one object
  knk_test::Offscreen screen(s.engine.engine(), w, h);
  if (!screen.ready()) return false;
  // As the session plays it: low quality, hard edges that match pixel for pixel.
  screen.renderer().SetQuality(gl::Quality::Low);
  auto& controls = *engine::Camera::main()->gameObject().GetComponent<game::CameraMotionControls>();
  for (int i = 0; i < 900 && (!controls.canControl || controls.preLevelStart); ++i) s.engine.Step();
  s.engine.StepSeconds(0.5f);
  if (!s.handler || s.handler->objs_Hidden.empty()) return false;
  engine::Vec2 at;
  if (!app::ScriptPlayer::TapPoint(s.engine.engine(), s.handler->objs_Hidden.front()->gameObject(), at)) return false;
  screen.Capture();
  e.x = static_cast<int>(at.x);
  e.y = h - 1 - static_cast<int>(at.y);
  for (int dy = -Expected::r; dy <= Expected::r; ++dy)
    for (int dx = -Expected::r; dx <= Expected::r; ++dx) e.patch.push_back(screen.At(e.x + dx, h - 1 - (e.y + dy)));
  return true;
}

// Empty when the picture matches the expected patch; else what differs.
std::string Difference(const Picture& p, const Expected& e) {
  size_t i = 0;
  for (int dy = -Expected::r; dy <= Expected::r; ++dy)
    for (int dx = -Expected::r; dx <= Expected::r; ++dx)
      if (auto near = knk_test::Near(p.At(e.x + dx, e.y + dy), e.patch[i++], 8); !near)
        return "at " + std::to_string(e.x + dx) + ", " + std::to_string(e.y + dy) + ": " + near.message();
  return "";
}

void WriteAnswer(const fs::path& data, const char* answer) {
  std::ofstream(data / "answer.new") << answer;
  fs::rename(data / "answer.new", data / "answer");
}

// Where CI says Xvfb is installed (KNK_REQUIRE_XVFB), its absence fails the
// window tests instead of skipping them, since a skip counts as a pass.
#define KNK_NEED_XVFB()                                                                                  \
  if (std::system("command -v xvfb-run >/dev/null && command -v xdotool >/dev/null") != 0) {            \
    if (std::getenv("KNK_REQUIRE_XVFB") != nullptr) FAIL() << "xvfb-run and xdotool are not installed"; \
    GTEST_SKIP() << "xvfb and xdotool are not installed (tools/setup.sh installs them)";                 \
  }

TEST_F(WindowBuild, UnderXvfbAScriptedWindowStopsAtTheScriptsLastStep) {
  KNK_NEED_XVFB();
  std::ofstream(dir_ / "short.json") << R"([{"at": 0.2, "log": "last step"}])";
  // Without the stop the window would play on until closed: the timeout ends it.
  const std::string lsan = kNoLeakCheck + "LSAN_OPTIONS=suppressions='" + std::string(KNK_TEST_SOURCE_DIR) +
                           "/app/window/lsan-suppressions.txt':print_suppressions=0 ";
  Outcome run = Shell(lsan + "timeout 60 xvfb-run -a -s '-screen 0 640x480x24' " +
                      Game("--window 90x160 --scene 1 --dt 0.05 --script '" + (dir_ / "short.json").string() + "'"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("last step\n"), std::string::npos) << run.out;
}

TEST_F(WindowBuild, UnderXvfbAnIdleMenuIsDrawnOnlyWhenItChanges) {
  KNK_NEED_XVFB();
  const std::string lsan = kNoLeakCheck + "LSAN_OPTIONS=suppressions='" + std::string(KNK_TEST_SOURCE_DIR) +
                           "/app/window/lsan-suppressions.txt':print_suppressions=0 ";
  const Outcome run = Shell(lsan + "xvfb-run -a -s '-screen 0 640x480x24' '" + KNK_BINARY + "' --window 180x320 --scene 1 --data-dir '" +
                            (dir_ / "data").string() + "' --seconds 3 --frame-report");
  ASSERT_EQ(run.status, 0) << run.err;
  long drawn = -1, skipped = -1;
  const size_t at = run.err.find("knickknack: ");
  ASSERT_NE(at, std::string::npos) << run.err;
  ASSERT_EQ(std::sscanf(run.err.c_str() + at, "knickknack: %ld frames drawn, %ld unchanged", &drawn, &skipped), 2) << run.err;
  // The menu stands still once up: a few frames drawn, then about 30 a second skipped.
  EXPECT_LT(drawn, 20) << run.err;
  EXPECT_GT(skipped, 40) << run.err;
  EXPECT_LT(drawn + skipped, 3 * 45) << "idle frames come at most 30 a second: " << run.err;
}

TEST_F(WindowBuild, UnderXvfbAClickOnPlayLoadsTheLevelAndAClickFindsAnObject) {
  KNK_NEED_XVFB();
  constexpr int w = 180, h = 320;
  int playX = 0, playY = 0;
  PlayButtonPoint(w, h, playX, playY);
  Expected expected;
  ASSERT_TRUE(ExpectedAfterIntro(w, h, expected));

  const fs::path data = dir_ / "data";
  fs::create_directories(data);
  const std::string script = std::string(KNK_TEST_SOURCE_DIR) + "/app/window/xvfb_session.sh";
  Outcome run;
  std::thread session([&] {
    // Under the leak checker, the system libraries' own leaks are not ours.
    const std::string lsan = kNoLeakCheck + "LSAN_OPTIONS=suppressions='" + std::string(KNK_TEST_SOURCE_DIR) +
                             "/app/window/lsan-suppressions.txt':print_suppressions=0 ";
    run = Shell(lsan + "xvfb-run -a -s '-screen 0 640x480x24' bash '" + script + "' '" + KNK_BINARY + "' '" + data.string() +
               "' " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(playX) + " " +
               std::to_string(playY) + " " + std::to_string(expected.x) + " " + std::to_string(expected.y));
  });
  // Answer each picture the session saves once the level is loaded: wait
  // while the intro turns the camera, click once the object is where it will
  // stay, and stop when the game has logged the find.
  size_t answered = 0;
  bool clicked = false;
  std::string difference;
  for (int polls = 0; polls < 6000 && !fs::exists(data / "ended"); ++polls) {
    const std::vector<fs::path> shots = Files(data / "screenshots");
    if (!fs::exists(data / "loaded") || shots.size() <= 11 + answered || fs::exists(data / "answer")) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // waiting on another process, not on game time
      continue;
    }
    Picture p;
    if (!p.Load(shots[11 + answered])) continue;  // still being written
    ++answered;
    const bool found = Slurp(data / "game.log").find("\nFoundObject\n") != std::string::npos;
    difference = Difference(p, expected);
    const char* answer = found ? "done" : difference.empty() ? "click" : "wait";
    clicked = clicked || std::string(answer) == "click";
    WriteAnswer(data, answer);
    if (found) break;
  }
  session.join();
  const std::string log = Slurp(data / "game.log");
  ASSERT_EQ(run.status, 0) << run.err << log;

  const std::vector<fs::path> shots = Files(data / "screenshots");
  ASSERT_GE(shots.size(), 11u) << log;
  Picture menu;
  ASSERT_TRUE(menu.Load(shots.front()));
  ASSERT_EQ(menu.width, w);
  EXPECT_TRUE(knk_test::Near(menu.At(playX, playY), kPlayOrange, 3)) << "the menu is up before the click";
  int loading = 0;
  for (size_t i = 1; i < 11; ++i) {
    Picture p;
    ASSERT_TRUE(p.Load(shots[i]));
    loading += knk_test::Near(p.At(w / 2, h - 10), kLoadingDark, 3) ? 1 : 0;
  }
  EXPECT_GT(loading, 0) << "no picture after the click shows the loading screen";
  EXPECT_TRUE(clicked) << "the level never looked as the offscreen renderer draws it after the intro: "
                       << difference;
  EXPECT_NE(log.find("\nFoundObject\n"), std::string::npos)
      << "the click at " << expected.x << ", " << expected.y << " did not find the object:\n" << log;
}

}  // namespace
