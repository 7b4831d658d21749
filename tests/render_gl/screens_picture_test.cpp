// Every screen of the game, reached as a new player reaches it, fits each of
// three phone sizes and the tall one's safe area: one run of the shipped
// game per size, from a fresh data folder, through the consent prompt, the
// splash, the menu and its settings, the skin screen and the first level (its
// objective, the level at start, the pause panel and the settings it opens,
// the hint pop-up, the revive offer when the countdown runs out, the loss
// panel after "No thanks", and after a replay the win panel once the five
// teacups are found). At each screen, once its
// panel has settled, the screen-fit check looks at the UI and a probe checks
// that the screen's main element really is drawn where it is.
//
// With KNK_SCREENS_DIR set, each screen is also saved there as a PNG, drawn
// at high quality (tools/screens_sheet.sh makes the docs' contact sheet).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/script_player.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_handler.h"
#include "game/core/game_keys.h"
#include "tests/game/promo/promo_fixture.h"
#include "tests/support/offscreen.h"
#include "tests/support/screen_fit.h"
#include "tests/support/test_engine.h"

namespace {

struct Phone {
  const char* name;
  int width, height;
  engine::ScreenInsets safeArea;  // top, bottom, left, right
};
void PrintTo(const Phone& phone, std::ostream* os) { *os << phone.name; }

// One run of the game at one screen size: frames at a fixed frame time,
// presses and taps through the input script's player, as a script plays them.
class Tour {
 public:
  explicit Tour(const Phone& phone)
      : engine_(Options()), screen_(engine_.engine(), phone.width, phone.height), phone_(phone) {
    engine_.engine().platform().safeAreaInsets = phone.safeArea;
    game::BindGameKeys(engine_.engine().ui());
    // The layout is the point, not the light; pictures for people are drawn as the game ships them.
    if (screen_.ready())
      screen_.renderer().SetQuality(std::getenv("KNK_SCREENS_DIR") ? gl::Quality::High : gl::Quality::Low);
  }
  bool ready() const { return screen_.ready(); }
  const std::string& error() const { return screen_.error(); }
  bool Boot() { return engine_.engine().Boot(0); }
  engine::Engine& engine() { return engine_.engine(); }
  double now() const { return now_; }

  void Step() {
    // A player is kept once its steps have run: a tap lifts its finger a frame later.
    for (auto& p : players_) p.BeforeFrame(engine(), now_);
    engine_.Step();
    now_ += engine_.dt();
  }
  void For(double seconds) {
    for (const double end = now_ + seconds; now_ < end - 1e-9;) Step();
  }
  // Steps until `ready` holds, for at most `seconds`; false if it never does.
  bool Until(const std::function<bool()>& ready, double seconds) {
    for (const double end = now_ + seconds; !ready(); Step())
      if (now_ >= end) return false;
    return true;
  }
  bool Shows(const char* path) { return engine().world().Find(path) != nullptr; }

  // A step of an input script, run at the next frame (a press, a tap).
  void Do(const std::string& step) {
    std::string error;
    std::optional<app::InputScript> script = app::ParseInputScript("[" + step + "]", error);
    ASSERT_TRUE(script) << step << ": " << error;
    players_.emplace_back(std::move(*script));
  }
  void Press(const std::string& path) { Do(R"({"at": 0, "press": ")" + path + R"("})"); }

  // Waits until the element at `path` has stopped moving and fading (a
  // panel's pop-in), for at most a few seconds.
  void Settle(const char* path) {
    std::optional<engine::Rect> last;
    float lastAlpha = -1;
    int still = 0;
    for (int frame = 0; frame < 240 && still < 6; ++frame, Step()) {
      engine::GameObject* o = engine().world().Find(path);
      if (!o) return;
      const engine::Rect r = engine::FrameOf(*o).rect();
      const engine::Graphic* g = o->GetComponent<engine::Graphic>();
      const float alpha = g ? g->EffectiveAlpha() : 1;
      const bool same = last && std::abs(r.x - last->x) < 0.5f && std::abs(r.y - last->y) < 0.5f &&
                        std::abs(r.width - last->width) < 0.5f && std::abs(r.height - last->height) < 0.5f &&
                        std::abs(alpha - lastAlpha) < 0.005f;
      still = same ? still + 1 : 0;
      last = r, lastAlpha = alpha;
    }
  }

  // The screen as it is now: it fits, and the element at `probe` is drawn
  // where it is (hiding its picture changes the pixels in its rect).
  void Look(const std::string& name, const char* probe) {
    SCOPED_TRACE(name + " at " + phone_.name);
    Settle(probe);
    engine::GameObject* element = engine().world().Find(probe);
    ASSERT_NE(element, nullptr) << probe << " is not on the screen" << Recent();
    screen_.Capture();
    const std::vector<uint8_t> shown = screen_.rows();
    if (const char* dir = std::getenv("KNK_SCREENS_DIR")) {
      std::string error;
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(gl::SavePng(std::filesystem::path(dir) / (std::string(phone_.name) + "-" + name + ".png"), shown,
                              screen_.width(), screen_.height(), error))
          << error;
    }
    EXPECT_TRUE(knk_test::FitsTheScreen(engine(), screen_.renderer()));

    engine::Graphic* graphic = element->GetComponent<engine::Graphic>();
    ASSERT_NE(graphic, nullptr) << probe << " draws nothing of its own" << Recent();
    const engine::Color colour = graphic->color;
    graphic->color.a = 0;
    screen_.Capture();
    graphic->color = colour;
    const engine::Rect r = engine::FrameOf(*element).rect();
    int inside = 0, changed = 0;
    for (int y = std::max(0, int(r.y)); y < std::min(screen_.height(), int(r.y + r.height)); y += 2) {
      for (int x = std::max(0, int(r.x)); x < std::min(screen_.width(), int(r.x + r.width)); x += 2) {
        const size_t i = (static_cast<size_t>(screen_.height() - 1 - y) * screen_.width() + x) * 4;
        const auto& hidden = screen_.rows();
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(shown[i + c]) - int(hidden[i + c])));
        ++inside;
        if (d >= 24) ++changed;
      }
    }
    const bool text = dynamic_cast<engine::Text*>(graphic) != nullptr;
    EXPECT_GT(changed, text ? inside / 100 : inside / 3)
        << probe << " is not to be seen in its rect: " << changed << " of " << inside << " pixels show it";
  }

  // The last lines of the game's log, for a stage that never came.
  std::string Recent() const {
    const auto& lines = engine_.log().lines();
    std::string out = "\nlast of the log:\n";
    for (size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
      out += "  " + lines[i].text + "\n";
    return out;
  }

  std::vector<std::string> ScriptErrors() const {
    std::vector<std::string> out;
    for (const auto& l : engine_.log().lines())
      if (l.level == engine::LogLevel::Error && l.text.rfind("Script:", 0) == 0) out.push_back(l.text);
    return out;
  }

 private:
  knk_test::TestEngineOptions Options() {
    knk_test::TestEngineOptions o;
    o.contentDir = KNK_CONTENT_DIR;
    o.dataDir = data_.path().string();  // a new player's
    return o;
  }

  promo_test::ScratchFolder data_;  // before the engine: it outlives it
  mutable knk_test::TestEngine engine_;
  knk_test::Offscreen screen_;
  Phone phone_;
  std::vector<app::ScriptPlayer> players_;
  double now_ = 0;
};

class ShippedScreens : public testing::TestWithParam<Phone> {};

TEST_P(ShippedScreens, EveryScreenFitsAndShows) {
  Tour tour(GetParam());
  ASSERT_TRUE(tour.ready()) << tour.error();
  ASSERT_TRUE(tour.Boot());
  using game::GameHandler;
  using game::GameState;

  tour.For(0.5);
  tour.Look("consent", "ConsentPopup/Panel/Accept");
  tour.Press("ConsentPopup/Panel/Accept");
  tour.For(1.0);
  tour.Look("splash", "Splash/Title");

  ASSERT_TRUE(
      tour.Until([&] { return tour.engine().scenes().activeBuildIndex() == 1 && tour.Shows("Canvas/Menu/Play"); }, 10))
      << "the menu never came" << tour.Recent();
  tour.Look("menu", "Canvas/Menu/Play");
  tour.Press("Canvas/SettingsButton");
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Settings/Panel/Close"); }, 5))
      << "no settings" << tour.Recent();
  tour.Look("settings", "Canvas/Settings/Panel");
  tour.Press("Canvas/Settings/Panel/Close");
  ASSERT_TRUE(tour.Until([&] { return !tour.Shows("Canvas/Settings/Panel"); }, 5)) << "settings stay" << tour.Recent();
  tour.Press("Canvas/Menu/Skins");
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/SkinScreen/Back"); }, 5)) << "no skin screen" << tour.Recent();
  tour.Look("skins", "Canvas/SkinScreen/Back");
  tour.Press("Canvas/SkinScreen/Back");
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Menu/Play"); }, 5))
      << "no way back from the skins" << tour.Recent();
  tour.For(0.5);
  tour.Press("Canvas/Menu/Play");

  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Objective/Card"); }, 15))
      << "the level never began" << tour.Recent();
  tour.Look("objective", "Canvas/Objective/Card");
  ASSERT_TRUE(tour.Until([&] { return GameHandler::gameState == GameState::GameStart; }, 5))
      << "play never started" << tour.Recent();
  // After the intro spin the tutorial hand shows a new player the first teacup.
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/HUD/Guide/Hand"); }, 10)) << "no tutorial" << tour.Recent();
  tour.Look("level", "Canvas/HUD/Pause");
  tour.Do(R"({"at": 0, "tap": "Teacups/Teacup"})");  // which starts the clock
  tour.For(1.0);

  tour.Press("Canvas/HUD/Pause");
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Pause/Resume"); }, 3)) << "no pause panel" << tour.Recent();
  tour.Look("pause", "Canvas/Pause/Resume");
  tour.Press("Canvas/Pause/Settings");
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Settings/Close"); }, 3)) << "no settings" << tour.Recent();
  tour.Look("pause-settings", "Canvas/Settings/Close");
  tour.Press("Canvas/Settings/Close");
  ASSERT_TRUE(tour.Until([&] { return !tour.Shows("Canvas/Settings"); }, 3)) << "settings stay" << tour.Recent();
  tour.Press("Canvas/Pause/Resume");
  ASSERT_TRUE(tour.Until([&] { return GameHandler::gameState == GameState::GameStart; }, 3))
      << "no resume" << tour.Recent();

  tour.Press("Canvas/HUD/HintParent/Hint");
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/HintPopup/VideoButton"); }, 3))
      << "no hint pop-up" << tour.Recent();
  tour.Look("hint", "Canvas/HintPopup/VideoButton");
  tour.Press("Canvas/HintPopup/Close");

  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Revive/Close"); }, 120))
      << "the countdown never ran out" << tour.Recent();
  tour.Look("revive", "Canvas/Revive/Close");
  tour.Press("Canvas/Revive/Close");
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Lose/Restart"); }, 10)) << "no loss panel" << tour.Recent();
  tour.Look("loss", "Canvas/Lose/Restart");

  // A replay, won this time.
  tour.Press("Canvas/Lose/Restart");
  ASSERT_TRUE(tour.Until([&] { return !tour.Shows("Canvas/Lose/Restart"); }, 10)) << "no replay" << tour.Recent();
  ASSERT_TRUE(tour.Until([&] { return GameHandler::gameState == GameState::GameStart; }, 15))
      << "the replay never began" << tour.Recent();
  tour.For(3.5);  // the intro spin
  for (int i = 0; i < 5; ++i) {
    tour.Do(R"({"at": 0, "tap": "Teacups/Teacup"})");
    tour.For(1.0);
  }
  ASSERT_TRUE(tour.Until([&] { return tour.Shows("Canvas/Win/Next"); }, 5)) << "no win panel" << tour.Recent();
  tour.Look("win", "Canvas/Win/Next");

  EXPECT_TRUE(tour.ScriptErrors().empty()) << testing::PrintToString(tour.ScriptErrors());
}

INSTANTIATE_TEST_SUITE_P(Phones, ShippedScreens,
                         testing::Values(Phone{"720x1280", 720, 1280, {}}, Phone{"1080x1920", 1080, 1920, {}},
                                         Phone{"1080x2400", 1080, 2400, {100, 60, 0, 0}}),
                         [](const testing::TestParamInfo<Phone>& info) {
                           std::string name = info.param.name;
                           return "At" + name.replace(name.find('x'), 1, "by");
                         });

}  // namespace
