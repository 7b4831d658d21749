// The start of the game with its own scenes: the consent prompt of the first
// scene, the splash that loads the main menu, and the loading screen that
// the main menu's play button clones. Build list: the first scene, the main
// menu, and the main menu again standing in for level 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/core/constant.h"
#include "game/shell/conscent_popup.h"
#include "game/shell/loading_screen.h"
#include "game/shell/splash.h"
#include "services/platform/link_opener.h"
#include "tests/engine/ui/ui_test_util.h"
#include "tests/game/shell/shell_test_util.h"

namespace {

enum Scene { kFirst = 0, kMainMenu = 1, kLevel1 = 2 };

struct Loaded {
  int index;
  double time;
};

class StartUp : public ::testing::Test {
 protected:
  StartUp() : eng_(shell_test::GameContent()) {
    scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/MainMenu.json"});
    scenes().sceneLoaded.push_back([this](int index) { loaded_.push_back({index, eng_.engine().time().time}); });
  }
  engine::SceneManager& scenes() { return eng_.engine().scenes(); }
  engine::World& world() { return eng_.world(); }
  engine::GameObject& Find(const char* path) { return shell_test::Find(world(), path); }

  // Opens a scene as the game does at launch, and checks that it is clean.
  void Launch(Scene scene) {
    ASSERT_TRUE(scenes().LoadSceneNow(scene));
    for (const engine::LogLine& line : eng_.log().lines())
      EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    loaded_.clear();
    launched_ = eng_.engine().time().time;
  }
  // A finger tap in the middle of a UI element, two frames.
  void Tap(const char* path) {
    const engine::Vec2 at = Find(path).GetComponent<engine::RectTransform>()->screenRect().center();
    ui_test::Pointer(eng_.engine(), at, true);
    eng_.Step();
    ui_test::Pointer(eng_.engine(), at, false);
    eng_.Step();
  }
  bool PromptShown() { return Find("ConsentPopup").activeSelf(); }
  bool SplashRunning() { return Find("Splash").GetComponent<game::Splash>()->enabled(); }
  bool ManagerAwake() { return Find("JOV Manager").activeSelf(); }
  int Consent() { return engine::PlayerPrefs::GetInt("ConsentPopUp", 0); }

  shell_test::ForgetSoundPlayer forget_;  // first: it outlives the engine
  knk_test::TestEngine eng_;
  std::vector<Loaded> loaded_;
  double launched_ = 0;
};

TEST_F(StartUp, AFirstLaunchWaitsForConsentThenShowsTheSplashAndLoadsTheMenu) {
  Launch(kFirst);
  // The prompt pops in: its card grows out of the fading shade.
  auto* group = Find("ConsentPopup").GetComponent<engine::CanvasGroup>();
  ASSERT_NE(group, nullptr);
  EXPECT_LT(group->alpha, 1);
  EXPECT_LT(Find("ConsentPopup/Panel").transform().localScale().x, 1);
  eng_.StepSeconds(0.25f);
  EXPECT_FLOAT_EQ(group->alpha, 1);
  EXPECT_FLOAT_EQ(Find("ConsentPopup/Panel").transform().localScale().x, 1);
  eng_.StepSeconds(10);
  EXPECT_TRUE(PromptShown());
  EXPECT_FALSE(SplashRunning());
  EXPECT_FALSE(ManagerAwake());
  EXPECT_EQ(Consent(), 0);
  EXPECT_TRUE(loaded_.empty());

  Tap("ConsentPopup/Panel/Accept");
  const double accepted = eng_.engine().time().time;
  EXPECT_EQ(Consent(), 1);
  EXPECT_FALSE(PromptShown());
  EXPECT_TRUE(SplashRunning());
  EXPECT_TRUE(ManagerAwake());

  eng_.StepSeconds(2.9f);
  EXPECT_TRUE(loaded_.empty());
  eng_.StepSeconds(0.2f);
  ASSERT_EQ(loaded_.size(), 1u);
  EXPECT_EQ(loaded_[0].index, kMainMenu);
  EXPECT_NEAR(loaded_[0].time - accepted, 3.0, 2 * eng_.dt());
  EXPECT_EQ(scenes().activeBuildIndex(), kMainMenu);
  EXPECT_NE(world().Find("Canvas/Menu/Play"), nullptr);
  EXPECT_EQ(Consent(), 1);  // passing it on to the ad networks is not the prompt's business
}

TEST_F(StartUp, AReturningPlayerNeverSeesThePromptAndReachesTheMenuAfterThreeSeconds) {
  for (int consent : {1, 2}) {
    SCOPED_TRACE("consent " + std::to_string(consent));
    engine::PlayerPrefs::SetInt("ConsentPopUp", consent);
    Launch(kFirst);
    EXPECT_FALSE(PromptShown());
    EXPECT_TRUE(SplashRunning());
    EXPECT_TRUE(ManagerAwake());
    eng_.StepSeconds(2.9f);
    EXPECT_TRUE(loaded_.empty());
    eng_.StepSeconds(0.2f);
    ASSERT_EQ(loaded_.size(), 1u);
    EXPECT_EQ(loaded_[0].index, kMainMenu);
    EXPECT_NEAR(loaded_[0].time - launched_, 3.0, 2 * eng_.dt());
    EXPECT_EQ(Consent(), consent);
  }
}

TEST_F(StartUp, ThePrivacyPolicyOpensItsPageAndDoesNotAccept) {
  Launch(kFirst);
  Tap("ConsentPopup/Panel/Privacy Policy");
  const auto& opened = knk_test::CurrentServices().links().opened();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].url, game::Constant::m_PrivacyPolicy);
  eng_.StepSeconds(5);
  EXPECT_EQ(Consent(), 0);
  EXPECT_TRUE(PromptShown());
  EXPECT_FALSE(SplashRunning());
  EXPECT_FALSE(ManagerAwake());
  EXPECT_TRUE(loaded_.empty());
}

TEST_F(StartUp, ThePromptTakesEveryTapWhileItIsShown) {
  Launch(kFirst);
  const engine::Vec2 middle{540, 960};
  const std::vector<engine::GameObject*> hit = eng_.engine().ui().RaycastAll(middle);
  ASSERT_FALSE(hit.empty());
  EXPECT_TRUE(hit.front()->transform().IsChildOf(Find("ConsentPopup").transform())) << hit.front()->Path();
}

TEST_F(StartUp, TheLoadingScreenLoadsItsSceneInTheBackgroundASecondAfterEachCall) {
  Launch(kMainMenu);
  engine::GameObject* tpl = engine::LoadTemplate("LoadingScreen");
  ASSERT_NE(tpl, nullptr);
  engine::GameObject& screen = engine::Instantiate(*tpl);
  // Kept across the change, so that both calls are seen through.
  world().DontDestroyOnLoad(screen);
  const double first = eng_.engine().time().time;
  EXPECT_EQ(screen.SendMessage("LoadLevel", kLevel1), 1);
  eng_.StepSeconds(0.5f);
  const double second = eng_.engine().time().time;
  EXPECT_EQ(screen.SendMessage("LoadLevel", kMainMenu), 1);
  eng_.StepSeconds(0.45f);
  EXPECT_TRUE(loaded_.empty());
  eng_.StepSeconds(1.2f);
  ASSERT_EQ(loaded_.size(), 2u);
  EXPECT_EQ(loaded_[0].index, kLevel1);
  EXPECT_EQ(loaded_[1].index, kMainMenu);
  // A second, then the frame a background load takes.
  EXPECT_NEAR(loaded_[0].time - first, 1.0, 2.5 * eng_.dt());
  EXPECT_NEAR(loaded_[1].time - second, 1.0, 2.5 * eng_.dt());
  EXPECT_GT(loaded_[0].time - first, 1.0);
}

TEST_F(StartUp, ThePlayButtonClicksAndCoversTheMenuWithTheLoadingScreenUntilLevelOneLoads) {
  Launch(kMainMenu);
  eng_.Step();
  eng_.engine().audio().ClearPlayed();
  Tap("Canvas/Menu/Play");
  const double pressed = eng_.engine().time().time;

  ASSERT_FALSE(eng_.engine().audio().played().empty());
  EXPECT_EQ(eng_.engine().audio().played().front().clipPath, "Sounds/ButtonClick");
  engine::GameObject& screen = Find("LoadingScreen(Clone)");
  EXPECT_NE(screen.GetComponent<game::LoadingScreen>(), nullptr);
  EXPECT_EQ(Find("LoadingScreen(Clone)/Text").GetComponent<engine::Text>()->text, "Loading...");
  // It covers the whole screen above the menu and takes the taps meant for it.
  const engine::Rect cover = engine::FrameOf(Find("LoadingScreen(Clone)/Background")).rect();
  EXPECT_EQ(cover, (engine::Rect{0, 0, static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height())}));
  const engine::Vec2 play = Find("Canvas/Menu/Play").GetComponent<engine::RectTransform>()->screenRect().center();
  const std::vector<engine::GameObject*> hit = eng_.engine().ui().RaycastAll(play);
  ASSERT_FALSE(hit.empty());
  EXPECT_TRUE(hit.front()->transform().IsChildOf(screen.transform())) << hit.front()->Path();

  // A second for the menu to send the player on, a second for the loading screen.
  eng_.StepSeconds(1.9f);
  EXPECT_TRUE(loaded_.empty());
  eng_.StepSeconds(0.3f);
  ASSERT_EQ(loaded_.size(), 1u);
  EXPECT_EQ(loaded_[0].index, kLevel1);
  EXPECT_NEAR(loaded_[0].time - pressed, 2.0, 3 * eng_.dt());
  EXPECT_EQ(world().Find("LoadingScreen(Clone)"), nullptr);  // gone with the menu
}

TEST_F(StartUp, TheMenuSettingsButtonsFlipTheirSwitches) {
  Launch(kMainMenu);
  eng_.Step();
  Tap("Canvas/SettingsButton");
  Tap("Canvas/Settings/Panel/Switches/Sound");
  Tap("Canvas/Settings/Panel/Switches/Vibration");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Sound", -1), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("Vibration", -1), 0);
  EXPECT_TRUE(Find("Canvas/Settings/Panel/Switches/Sound/Off").activeSelf());
  EXPECT_TRUE(Find("Canvas/Settings/Panel/Switches/Vibration/Off").activeSelf());
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0);
}

}  // namespace
