// The main menu's credits screen, as a player opens it: the CC-BY creators
// of the game's models, a page at a time, from the prop catalogue.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "game/shell/credits_panel.h"
#include "tests/engine/ui/ui_test_util.h"
#include "tests/game/shell/shell_test_util.h"
#include "tools/prop_import/catalogue.h"

namespace {

class Credits : public ::testing::Test {
 protected:
  Credits() : eng_(shell_test::GameContent()) {
    eng_.engine().scenes().SetBuildList({"scenes/MainMenu.json"});
  }
  engine::GameObject& Find(const char* path) { return shell_test::Find(eng_.world(), path); }
  void Tap(const char* path) {
    const engine::Vec2 at = Find(path).GetComponent<engine::RectTransform>()->screenRect().center();
    ui_test::Pointer(eng_.engine(), at, true);
    eng_.Step();
    ui_test::Pointer(eng_.engine(), at, false);
    eng_.Step();
  }
  std::string Text(const char* path) { return Find(path).GetComponent<engine::Text>()->text; }

  shell_test::ForgetSoundPlayer forget_;
  knk_test::TestEngine eng_;
};

TEST_F(Credits, TheMenusCreditsButtonShowsEveryCcByCreatorPageByPage) {
  ASSERT_TRUE(eng_.engine().scenes().LoadSceneNow(0));
  eng_.Step();
  EXPECT_FALSE(Find("Canvas/CreditsPanel").activeSelf());
  Tap("Canvas/SettingsButton");
  Tap("Canvas/Settings/Panel/Credits");
  ASSERT_TRUE(Find("Canvas/CreditsPanel").activeSelf());

  const std::vector<props::Credit> credits = props::Credits(props::ReadCatalogue(std::string(KNK_CONTENT_DIR) + "/props"));
  ASSERT_FALSE(credits.empty());
  const auto* panel = Find("Canvas/Settings/Panel/Credits").GetComponent<game::CreditsPanel>();
  const int per = panel->linesPerPage;
  const int pages = (static_cast<int>(credits.size()) + per - 1) / per;
  EXPECT_EQ(Text("Canvas/CreditsPanel/Page"), "1 / " + std::to_string(pages));
  // Every creator's line is on its page, in order, once round the pages.
  for (int page = 0; page < pages; ++page) {
    const std::string body = Text("Canvas/CreditsPanel/Body");
    for (int i = page * per; i < std::min<int>((page + 1) * per, static_cast<int>(credits.size())); ++i)
      EXPECT_NE(body.find(props::CreditLine(credits[static_cast<size_t>(i)])), std::string::npos) << "page " << page + 1;
    Tap("Canvas/CreditsPanel/Next");
  }
  EXPECT_EQ(Text("Canvas/CreditsPanel/Page"), "1 / " + std::to_string(pages));  // round to the first again
  Tap("Canvas/CreditsPanel/Previous");
  EXPECT_EQ(Text("Canvas/CreditsPanel/Page"), std::to_string(pages) + " / " + std::to_string(pages));

  // The panel covers the menu: a tap where Play is does not start a level.
  Tap("Canvas/Menu/Play");
  EXPECT_EQ(eng_.world().Find("LoadingScreen(Clone)"), nullptr);
  Tap("Canvas/CreditsPanel/Close");
  EXPECT_FALSE(Find("Canvas/CreditsPanel").activeSelf());
}

}  // namespace
