// The shipped main menu, played through its buttons: the visits and the
// rating prompt, the cash video, the skin shop, the environments and Play.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/menu/main_menu_canvas.h"
#include "game/menu/mode_selection.h"
#include "game/menu/player_selection.h"
#include "game/shell/shell_types.h"
#include "services/ads/mobile_ads.h"
#include "services/analytics/cloud_analytics.h"
#include "services/platform/link_opener.h"
#include "services/social/social_sdk.h"
#include "tests/game/ads/ads_fixture.h"

namespace {

using Prefs = std::vector<std::pair<std::string, int>>;

// Drives the real menu scene through its buttons and checks what the player sees, what is saved
// and what reaches the ad, link and social services. A MenuSetup names the state left by earlier
// runs; Menu writes it to the prefs, loads the ads object if wanted, then opens the menu. Press
// steps a frame after the button, so its effects can be read at once, while longer effects need
// StepSeconds. The services outlive a single Menu, so tests that loop over cases generally call
// Clean between them.
struct MenuSetup {
  Prefs prefs{};
  // Left empty, the key is not written at all, which stands for a game that knows no rating link.
  std::string rateUrl{};
  bool withAds = true;
  services::ads::AdsBehaviour ads{};  // loads of 1 s, videos of 3 s watched to their end
};

// The menu scene as shipped (build index 1), with the kept ads object of the
// start-up scene when the case wants ads.
struct Menu {
  // The order matters: prefs go in before the menu loads, because opening it already counts the
  // visit and decides on the rating prompt, and the ads must be loaded by then for an interstitial
  // to be ready.
  explicit Menu(const MenuSetup& setup = {}) : engine(Options()) {
    game::RegisterShellTypes();
    auto& prefs = engine.engine().prefs();
    for (const auto& [key, value] : setup.prefs) prefs.SetInt(key, value);
    if (!setup.rateUrl.empty()) prefs.SetString("RateURL", setup.rateUrl);
    // Positions in this list are the build indexes used below: 1 is the menu and 2 the first
    // level.
    engine.engine().scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"});
    if (setup.withAds) {
      // Set before the ads scene loads, so the first ad requests already follow it.
      knk_test::CurrentServices().ads().SetBehaviour(setup.ads);
      prefs.SetString("AndroidRewarded", "unit-rewarded");
      prefs.SetString("AndriodInterstitial", "unit-interstitial");
      prefs.SetInt("ConsentPopUp", 2);
      EXPECT_EQ(engine.Load(ads_test::kAdsScene).errors, 0);
      // Loading the menu replaces the scene, and without this the ads object would go with it.
      engine.world().DontDestroyOnLoad(*engine.world().Find("Ads"));
      engine.Step(3);
      // Waits just past the load time, 1.05 s by default, so the ads are ready when the menu
      // opens.
      engine.StepSeconds(setup.ads.loadSeconds + 0.05f);
    }
    EXPECT_TRUE(engine.engine().scenes().LoadSceneNow(1));
    engine.Step(1);
    canvas = game::MainMenuCanvas::instance.get();
  }
  static knk_test::TestEngineOptions Options() {
    knk_test::TestEngineOptions o;
    o.contentDir = KNK_CONTENT_DIR;
    return o;
  }
  engine::GameObject* Find(const std::string& path) const { return engine.world().Find(path); }
  // Counts whatever Find returns as shown, which relies on Find passing over inactive objects.
  bool Shown(const std::string& path) const { return Find(path) != nullptr; }
  // Presses the button at `path` as a player would; false when it cannot be pressed.
  bool Press(const std::string& path) {
    engine::GameObject* o = Find(path);
    const bool pressed = o && engine.engine().pressButton(*o);
    // Steps even when the press was refused, so callers see the same timing either way.
    engine.Step(1);
    return pressed;
  }
  std::string Cash() const { return canvas->playerCashText->text; }
  int Saved(const std::string& key) const { return engine.engine().prefs().GetInt(key); }
  // The argument includes inactive objects, because the shop is closed when the menu opens and its
  // prices are read before anyone visits it.
  game::PlayerSelection* Shop() const { return engine.world().FindObjectOfType<game::PlayerSelection>(true); }
  bool Logged(const std::string& line) const {
    for (const std::string& l : engine.log().Texts())
      if (l == line) return true;
    return false;
  }
  std::vector<std::string> Problems() const {
    std::vector<std::string> out;
    for (const auto& l : engine.log().lines())
      if (l.level != engine::LogLevel::Info) out.push_back(l.text);
    return out;
  }
  // Mutable so that the const helpers can reach the world and the prefs.
  mutable knk_test::TestEngine engine;
  game::MainMenuCanvas* canvas = nullptr;
};

class MainMenu : public ads_test::AdsTest {
 protected:
  void TearDown() override {
    // The static instance would otherwise still refer to a menu that died with its test.
    game::MainMenuCanvas::instance = {};
    AdsTest::TearDown();
  }
};

TEST_F(MainMenu, LoadsCleanlyAndShowsTheSavedCash) {
  Menu m({.prefs = {{"PlayerCash", 1234}}});
  EXPECT_EQ(m.Problems(), std::vector<std::string>{});
  EXPECT_EQ(m.Cash(), "$ 1234");
  // The visit count had no saved value, so opening the menu once makes it 1.
  EXPECT_EQ(m.Saved("EnableCount"), 1);
  EXPECT_TRUE(m.Shown("Canvas/Menu/Play"));
  EXPECT_FALSE(m.Shown("Canvas/RatePanel"));
}

TEST_F(MainMenu, FromTheFourthVisitTheMenuAsksForARatingUntilRatedElseShowsAnInterstitial) {
  struct Case {
    // Opening the menu adds one to this, so 3 here is the fourth visit.
    int visitsBefore;
    std::string rateUrl;
    int rated;
    bool prompt, interstitial;
  } cases[] = {
      {2, "market://details?id=knickknack", 0, false, false},  // the third visit: nothing
      {3, "market://details?id=knickknack", 0, true, false},
      {3, "market://details?id=knickknack", 1, false, true},
      {3, "", 0, false, true},  // no rating link known
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.visitsBefore) + " '" + c.rateUrl + "' " + std::to_string(c.rated));
    Menu m({.prefs = {{"EnableCount", c.visitsBefore}, {"RateGame", c.rated}}, .rateUrl = c.rateUrl});
    EXPECT_EQ(m.Shown("Canvas/RatePanel"), c.prompt);
    // The interstitial gets two more frames to come on screen.
    m.engine.Step(2);
    const auto& shown = knk_test::CurrentServices().ads().adsOnScreen();
    // The empty check guards the index. Comparing with the expected value also catches an
    // interstitial that appears when none is due.
    EXPECT_EQ(!shown.empty() && shown[0]->format() == services::ads::AdFormat::Interstitial, c.interstitial);
    auto* rate = m.Find("Canvas/Rate")->GetComponent<engine::CanvasGroup>();
    EXPECT_EQ(rate->interactable, !c.rateUrl.empty()) << "the rating controls are dimmed without a link";
    // TearDown runs once, after the whole loop, so each case has to clear up for the next.
    Clean();
  }
}

TEST_F(MainMenu, TheThirdStarTintsThreeStarsThenOpensTheStoreASecondLater) {
  Menu m({.prefs = {{"EnableCount", 3}}, .rateUrl = "market://details?id=knickknack"});
  ASSERT_TRUE(m.Shown("Canvas/RatePanel"));
  ASSERT_TRUE(m.Press("Canvas/RatePanel/Panel/Stars/Star3"));
  // Comparing both ways means stars 4 and 5 must also not carry the tint.
  for (int i = 1; i <= 5; ++i)
    EXPECT_EQ(m.Find("Canvas/RatePanel/Panel/Stars/Star" + std::to_string(i))->GetComponent<engine::Image>()->color ==
                  m.canvas->rateBtnColor,
              i <= 3);
  // The tint is shown first; the store must not open on the press itself.
  EXPECT_TRUE(knk_test::CurrentServices().links().opened().empty());
  m.engine.StepSeconds(1.05f);
  EXPECT_FALSE(m.Shown("Canvas/RatePanel"));
  ASSERT_EQ(knk_test::CurrentServices().links().opened().size(), 1u);
  EXPECT_EQ(knk_test::CurrentServices().links().opened()[0].url, "market://details?id=knickknack");
  EXPECT_EQ(m.Saved("RateGame"), 1);
}

TEST_F(MainMenu, AWatchedCashVideoPaysTwoHundredAndOneClosedEarlyPaysNothing) {
  for (bool watched : {true, false}) {
    SCOPED_TRACE(watched);
    Menu m({.prefs = {{"PlayerCash", 35}}, .ads = ads_test::Behaviour(1, watched, 3)});
    ASSERT_TRUE(m.Press("Canvas/Menu/FreeCash"));
    // Outlasts the three-second video, so the reward, if there is one, has been paid.
    m.engine.StepSeconds(3.5f);
    // 35 plus 200 makes 235. The saved value and the label are checked separately, because either
    // could be updated without the other.
    EXPECT_EQ(m.Saved("PlayerCash"), watched ? 235 : 35);
    EXPECT_EQ(m.Cash(), watched ? "$ 235" : "$ 35");
    Clean();
  }
}

TEST_F(MainMenu, TheMenuLinksOpenThroughTheLinkOpener) {
  Menu m;
  ASSERT_TRUE(m.Press("Canvas/SettingsButton"));
  ASSERT_TRUE(m.Press("Canvas/Settings/Panel/Privacy"));
  ASSERT_TRUE(m.Press("Canvas/Settings/Panel/Like"));
  const auto& opened = knk_test::CurrentServices().links().opened();
  // Asserted, not expected, because the lines below index both entries.
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].url, "https://knickknack.studio/privacy-policy");
  EXPECT_EQ(opened[1].url, "https://www.facebook.com/knickknackstudio");
  ASSERT_TRUE(m.Press("Canvas/Settings/Panel/Close"));
  EXPECT_FALSE(m.Shown("Canvas/Settings"));
}

// The menu's panels pop in: the settings card grows out of its fading
// backdrop, the full-screen skin shop settles from a little larger; their
// buttons can be pressed from the first frame.
TEST_F(MainMenu, PanelsPopInAndTheirButtonsWorkAtOnce) {
  struct Case {
    const char* open;
    const char* panel;
    // The settings card is scaled inside its backdrop, while the skin shop is scaled as a whole.
    const char* grows;  // what is scaled
    const char* button;
  } cases[] = {
      {"Canvas/SettingsButton", "Canvas/Settings", "Canvas/Settings/Panel", "Canvas/Settings/Panel/Close"},
      {"Canvas/Menu/Skins", "Canvas/SkinScreen", "Canvas/SkinScreen", "Canvas/SkinScreen/Back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    Menu m;
    ASSERT_TRUE(m.Press(c.open));
    ASSERT_TRUE(m.Shown(c.panel));
    auto* group = m.Find(c.panel)->GetComponent<engine::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    // Press has stepped one frame, so the fade has begun but is nowhere near done.
    EXPECT_LT(group->alpha, 0.5f);
    // Only "not yet 1" is asked, since one panel starts smaller and the other larger.
    EXPECT_NE(m.Find(c.grows)->transform().localScale().x, 1);
    // Must hold while the panel is still faint and off its final size.
    EXPECT_TRUE(m.engine.engine().ui().IsReachable(*m.Find(c.button)));
    m.engine.StepSeconds(0.25f);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_FLOAT_EQ(m.Find(c.grows)->transform().localScale().x, 1);
    ASSERT_TRUE(m.Press(c.button));
    EXPECT_FALSE(m.Shown(c.panel));
  }
}

TEST_F(MainMenu, TheCarouselStopsAtBothEnds) {
  Menu m;
  ASSERT_TRUE(m.Press("Canvas/Menu/Skins"));
  game::PlayerSelection* shop = m.Shop();
  ASSERT_TRUE(shop);
  const int skins = static_cast<int>(shop->playerInfos.size());
  ASSERT_GE(skins, 6);
  EXPECT_EQ(shop->currentPlayer, 0);
  // Press returns false when the button refuses, which is how the end of the carousel shows.
  EXPECT_FALSE(m.Press("Canvas/SkinScreen/Previous")) << "not pressable at the first skin";
  // No unlock was saved, so the first skin belongs to the player from the start.
  EXPECT_EQ(m.Find("Canvas/SkinScreen/Price/Label")->GetComponent<engine::Text>()->text, "Owned");
  // Presses past the end on purpose and ignores the results: with six skins there are eight
  // presses, of which five move and three must do nothing.
  for (int i = 0; i < skins + 2; ++i) m.Press("Canvas/SkinScreen/Next");
  EXPECT_EQ(shop->currentPlayer, skins - 1);
  EXPECT_FALSE(m.Press("Canvas/SkinScreen/Next"));
  // Only the skin on show stands in the room.
  for (int i = 0; i < skins; ++i) EXPECT_EQ(shop->playerInfos[i].player->activeSelf(), i == skins - 1) << i;
}

TEST_F(MainMenu, ASkinCostingExactlyTheCashIsBoughtAndSelectedAndOneShortCannotBeBought) {
  struct Case {
    // With a price of 150, a value of 0 gives 150 in cash and 1 gives 149.
    int cashBelowPrice;
    bool bought;
  } cases[] = {{0, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cashBelowPrice);
    int price = 0;
    {
      // A throwaway menu reads the price from the scene, so the test follows a change of price.
      // Its block ends before the real menu is built, so the two never exist together.
      Menu probe({.withAds = false});
      price = probe.Shop()->playerInfos[1].price;
      Clean();
    }
    const int cash = price - c.cashBelowPrice;
    Menu m({.prefs = {{"PlayerCash", cash}}});
    // Started before the purchase, with a frame to settle, so that the purchase event is recorded.
    knk_test::CurrentServices().social().Init([] {});
    m.engine.Step(1);
    ASSERT_TRUE(m.Press("Canvas/Menu/Skins"));
    ASSERT_TRUE(m.Press("Canvas/SkinScreen/Next"));
    EXPECT_EQ(m.Find("Canvas/SkinScreen/Price/Label")->GetComponent<engine::Text>()->text,
              "$ " + std::to_string(price));
    // One short, the button itself refuses the press, so the checks below must find nothing
    // changed.
    EXPECT_EQ(m.Press("Canvas/SkinScreen/Buy"), c.bought);
    EXPECT_EQ(m.Saved("PlayerCash"), c.bought ? 0 : cash);
    EXPECT_EQ(m.Saved("PlayerUnlocked1"), c.bought ? 1 : 0);
    EXPECT_EQ(m.Saved("PlayerSelected"), c.bought ? 1 : 0);
    EXPECT_EQ(m.Saved("TotalPlayerUnlocked"), c.bought ? 1 : 0);
    EXPECT_EQ(m.Cash(), "$ " + std::to_string(c.bought ? 0 : cash));
    EXPECT_EQ(m.Shown("Canvas/SkinScreen/Select"), c.bought);
    int purchases = 0;
    // The comparison adds 1 or 0, so an event sent twice for one purchase would fail.
    for (const auto& e : knk_test::CurrentServices().social().events()) purchases += e.name == "SkinPurchased";
    EXPECT_EQ(purchases, c.bought ? 1 : 0);
    Clean();
  }
}

TEST_F(MainMenu, ASkinBoughtInAnEarlierRunIsOwnedAndTheShopOpensAtTheSavedSkinEveryTime) {
  // The cash is ample, so a missing Buy button cannot be put down to lack of money.
  Menu m({.prefs = {{"PlayerUnlocked2", 1}, {"PlayerSelected", 2}, {"PlayerCash", 100000}}});
  // The second visit catches a shop that follows the saved skin only the first time it opens.
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    ASSERT_TRUE(m.Press("Canvas/Menu/Skins"));
    EXPECT_EQ(m.Shop()->currentPlayer, 2);
    EXPECT_EQ(m.Find("Canvas/SkinScreen/Price/Label")->GetComponent<engine::Text>()->text, "Owned");
    EXPECT_FALSE(m.Shown("Canvas/SkinScreen/Buy")) << "never paid for twice";
    // Selecting also closes the shop, which is why Play is visible again and the next visit can
    // start from the menu.
    ASSERT_TRUE(m.Press("Canvas/SkinScreen/Select"));
    EXPECT_TRUE(m.Shown("Canvas/Menu/Play"));
  }
  EXPECT_EQ(m.Saved("PlayerCash"), 100000);
}

TEST_F(MainMenu, TheLockedEnvironmentHidesPlayAndTheSceneryGlidesThereInASecond) {
  Menu m;
  game::ModeSelection* mode = m.canvas->modeSelection.get();
  engine::GameObject* scenery = mode->envParent.get();
  ASSERT_TRUE(m.Press("Canvas/Menu/Env2"));
  EXPECT_FALSE(m.Shown("Canvas/Menu/Play"));
  EXPECT_TRUE(m.Shown("Canvas/Locked"));
  m.engine.StepSeconds(0.5f);
  // Halfway through the glide the scenery must still be on its way; a jump would already have
  // arrived.
  EXPECT_NE(scenery->transform().position(), mode->envTwoPos);
  ASSERT_TRUE(m.Press("Canvas/Menu/Env1")) << "back before the glide ends";
  EXPECT_TRUE(m.Shown("Canvas/Menu/Play"));
  EXPECT_FALSE(m.Shown("Canvas/Locked"));
  // Long enough for the abandoned glide to have ended as well, so if it were still pulling, the
  // scenery would not rest at the first position.
  m.engine.StepSeconds(1.05f);
  EXPECT_EQ(scenery->transform().position(), mode->envOnePos);
}

TEST_F(MainMenu, PlayLoadsTheSavedLevelThroughTheLoadingScreen) {
  // Level 1 sits one place after the menu in the build list, so it is expected at index 2.
  Menu m({.prefs = {{"LevelSelected", 1}}, .withAds = false});
  ASSERT_TRUE(m.Press("Canvas/Menu/Play"));
  m.engine.StepSeconds(0.9f);
  // The menu is still the active scene while the loading screen covers it.
  EXPECT_EQ(m.engine.engine().scenes().activeBuildIndex(), 1);
  EXPECT_TRUE(m.Shown("LoadingScreen(Clone)"));
  m.engine.StepSeconds(2.5f);
  EXPECT_EQ(m.engine.engine().scenes().activeBuildIndex(), 2);
}

}  // namespace
