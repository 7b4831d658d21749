// The first level's win panel drawn as a player sees it: nothing of the HUD
// is drawn over it. Whatever else is on the canvas lies under the panel's
// translucent backing, so hiding it may only change the picture by what
// shows through that backing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "tests/game/hidden/shipped_level1.h"
#include "tests/support/offscreen.h"

namespace {

constexpr int kWidth = 180, kHeight = 320;

class WinPanelPicture : public spine_test::SpineTest {};

TEST_F(WinPanelPicture, NothingOfTheHudIsDrawnOverTheWinPanel) {
  spine_test::Shipped s;
  knk_test::Offscreen screen(s.engine.engine(), kWidth, kHeight);
  ASSERT_TRUE(screen.ready()) << screen.error();
  s.engine.StepSeconds(2.5f);  // past the objective
  ASSERT_EQ(game::GameHandler::gameState, game::GameState::GameStart);
  while (!s.handler->objs_Hidden.empty()) {
    s.handler->objs_Hidden.front()->ObjectFound();
    s.engine.Step(1);
  }
  s.engine.StepSeconds(2.3f);  // the win's wait; the interstitial comes a second later
  engine::GameObject* win = s.screens->levelComplete.get();
  ASSERT_TRUE(win && win->activeInHierarchy());
  screen.Capture();
  const std::vector<uint8_t> shown = screen.rows();

  // The same frame with only the win panel on the canvas.
  engine::GameObject& canvas = s.screens->gameObject();
  for (engine::Transform* child : canvas.transform().children())
    if (&child->gameObject() != win) child->gameObject().SetActive(false);
  screen.Capture();
  const std::vector<uint8_t>& alone = screen.rows();

  const engine::Image* backing = win->GetComponent<engine::Image>();
  ASSERT_NE(backing, nullptr);
  const int through = static_cast<int>((1 - backing->color.a) * 255) + 4;
  int worst = 0, worstAt = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (i % 4 == 3) continue;  // alpha
    const int d = std::abs(int(shown[i]) - int(alone[i]));
    if (d > worst) worst = d, worstAt = static_cast<int>(i / 4);
  }
  EXPECT_LE(worst, through) << "something is drawn over the win panel at x " << worstAt % kWidth << ", "
                            << worstAt / kWidth << " rows from the top";
}

}  // namespace
