// The first level's HUD and revive pop-up as shipped, laid out on phone
// screens: the hint button clear of the icons, a clock that keeps a rim over
// the scene, penalty labels that stay readable in a storm, and a revive offer
// whose balance shows its coin and whose countdowns are timers of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "tests/game/assist/shipped_level.h"

namespace {

using assist_test::ShippedLevel;
using HudLayout = assist_test::AssistTest;

engine::Rect RectOf(const engine::GameObject& o) { return engine::FrameOf(o).rect(); }

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(HudLayout, TheHintButtonStandsClearOfEveryIconOnPhoneScreens) {
  struct Screen {
    int width, height;
  } screens[] = {{720, 1280}, {1080, 1920}, {1080, 2400}};
  for (const Screen& size : screens) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ShippedLevel s;
    s.engine.engine().platform().screenWidth = size.width;
    s.engine.engine().platform().screenHeight = size.height;
    s.StartPlay();
    const engine::GameObject* hint = s.Find(assist_test::kHintButton);
    ASSERT_NE(hint, nullptr);
    const engine::Rect button = RectOf(*hint);
    EXPECT_LE(button.x + button.width, static_cast<float>(size.width));
    int icons = 0;
    for (const auto& icon : s.handler->hiddeenObjectsIconCopy) {
      ASSERT_TRUE(icon);
      EXPECT_FALSE(Overlap(button, RectOf(icon->gameObject()))) << "icon " << icons;
      ++icons;
    }
    EXPECT_EQ(icons, 5);
    // The magnifier rests on the button.
    const engine::Rect pointer = RectOf(s.screens->hintPointer->gameObject());
    EXPECT_TRUE(button.Contains(pointer.center()));
  }
}

TEST_F(HudLayout, PenaltyLabelsInFlightStandALineApartUnderTheClockAndKeepItsRim) {
  ShippedLevel s;
  s.StartPlay();
  engine::Text* clock = s.screens->timerText.get();
  ASSERT_NE(clock, nullptr);
  EXPECT_GT(clock->outlineColor.a, 0.5f) << "white letters over a cream wall need a rim";
  EXPECT_GT(clock->outlineWidth, 0);
  for (int i = 0; i < 6; ++i) {  // a storm of penalties
    s.handler->timer->DeductTime(5);
    s.engine.StepSeconds(0.05f);
  }
  s.engine.StepSeconds(0.2f);  // the last one has dropped into its row
  std::vector<engine::Rect> rows;
  for (const auto& label : s.handler->timer->DeductTimerText)
    if (label && label->gameObject().activeInHierarchy()) {
      EXPECT_EQ(label->outlineColor, clock->outlineColor);
      rows.push_back(RectOf(label->gameObject()));
    }
  ASSERT_EQ(rows.size(), 6u);
  const float line = static_cast<float>(clock->fontSize) * engine::FrameOf(clock->gameObject()).scale.y;
  const engine::Rect shown = RectOf(clock->gameObject());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_LE(rows[i].center().y, shown.center().y - line) << "label " << i << " covers the clock";
    for (size_t j = 0; j < i; ++j)
      EXPECT_GE(std::abs(rows[i].center().y - rows[j].center().y), line) << "labels " << j << " and " << i;
  }
  // Once they have faded, the rows are free again: the next one is right under the clock.
  s.engine.StepSeconds(1);
  s.handler->timer->DeductTime(5);
  s.engine.StepSeconds(0.3f);
  int showing = 0;
  for (const auto& label : s.handler->timer->DeductTimerText)
    if (label && label->gameObject().activeInHierarchy()) {
      ++showing;
      EXPECT_NEAR(RectOf(label->gameObject()).center().y, shown.center().y - game::Timer::kDeductRowHeight, 1);
    }
  EXPECT_EQ(showing, 1);
  EXPECT_EQ(s.handler->timer->DeductTimerText.size(), 6u);  // the pool is kept
}

TEST_F(HudLayout, TheReviveBalanceShowsItsCoinAndEachCountdownIsATimerOfItsOwn) {
  ShippedLevel s({.cash = 120});
  s.StartPlay();
  s.TimeUp();
  const engine::Text* balance = s.screens->playerCash.get();
  ASSERT_NE(balance, nullptr);
  EXPECT_EQ(balance->text, "120");
  const engine::Rect text = RectOf(balance->gameObject());
  bool coin = false;
  for (const engine::Image* image : s.screens->revive->GetComponentsInChildren<engine::Image>()) {
    if (image->sprite != "Icons/Coin" || !image->isActiveAndEnabled()) continue;
    const engine::Rect r = RectOf(image->gameObject());
    // Beside the number, on its line.
    coin = coin || (r.x + r.width <= text.x + 1 && r.x + r.width >= text.x - r.width &&
                    r.center().y > text.y && r.center().y < text.y + text.height);
  }
  EXPECT_TRUE(coin) << "the balance has no coin beside it";

  // A countdown that drains its button's own picture eats a wedge out of the
  // button: each is a fill of its own, inside its button.
  struct Offer {
    const char* name;
    const engine::Image* fill;
    const engine::CanvasGroup* button;
  } offers[] = {{"cash", s.revive->reviveCashImage.get(), s.revive->reviveCash.get()},
                {"video", s.revive->reviveVideoAdImage.get(), s.revive->reviveVideoAd.get()},
                {"hint video", s.hints->hintVideoAdImage.get(), s.hints->hintVideoAd.get()}};
  for (const Offer& o : offers) {
    SCOPED_TRACE(o.name);
    ASSERT_TRUE(o.fill && o.button);
    EXPECT_NE(&o.fill->gameObject(), &o.button->gameObject());
    EXPECT_EQ(o.fill->gameObject().GetComponent<engine::Button>(), nullptr);
    if (const auto* own = o.button->gameObject().GetComponent<engine::Image>()) {
      EXPECT_EQ(own->fillMethod, engine::FillMethod::None);
    }
    EXPECT_NE(o.fill->fillMethod, engine::FillMethod::None);
    bool inside = false;
    for (const engine::Transform* t = o.fill->transform().parent(); t; t = t->parent())
      inside = inside || &t->gameObject() == &o.button->gameObject();
    EXPECT_TRUE(inside);
  }
  // The cash offer drains its bar, and a second offer starts it full again.
  s.engine.StepSeconds(2.5f);
  EXPECT_NEAR(s.revive->reviveCashImage->fillAmount(), 0.5f, 0.02f);
  ASSERT_TRUE(s.Press(assist_test::kReviveCash));
  s.TimeUp();
  EXPECT_GT(s.revive->reviveCashImage->fillAmount(), 0.98f);
}

}  // namespace
