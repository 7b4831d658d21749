// CountUpText: a number counting on a Text each time it is shown, reaching
// exactly its target at the end and never before.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/count_up_text.h"
#include "engine/ui/graphic.h"
#include "tests/engine/ui/ui_test_util.h"

namespace {

// Steps a canvas with one counting Text frame by frame and follows the number from start to
// target. Each case builds its own engine and runs two showings; the second relies on the object
// being switched off and on again at the end of the first.
TEST(CountUpText, CountsFromItsStartToExactlyItsTargetEachTimeItIsShown) {
  struct Case {
    const char* name;
    int from, to;
    float delay, duration;
  } cases[] = {
      {"the win's reward", 0, 10, 0.35f, 0.8f},
      {"a reward of nothing", 0, 0, 0.35f, 0.8f},
      {"counting down", 5, 0, 0, 0.5f},
      {"no time to count", 0, 10, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng(ui_test::UiContent());
    eng.Load((R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Reward", "components": [{"type": "RectTransform"}, {"type": "Text", "fields": {"text": "+10"}},
        {"type": "CountUpText", "fields": {"prefix": "+", "suffix": " cash", "from": )" +
              std::to_string(c.from) + R"(, "to": )" + std::to_string(c.to) + R"(, "delay": )" + std::to_string(c.delay) +
              R"(, "duration": )" + std::to_string(c.duration) + "}}]}]}]}")
                 .c_str());
    engine::GameObject& reward = ui_test::Find(eng.world(), "Canvas/Reward");
    auto* text = reward.GetComponent<engine::Text>();
    auto* count = reward.GetComponent<engine::CountUpText>();
    for (int shown = 1; shown <= 2; ++shown) {
      SCOPED_TRACE(shown);
      // With no delay and no duration the target stands at once, so the last case reads "+10 cash"
      // where the first reads "+0 cash". No frame is stepped before this check.
      const bool instant = c.delay + c.duration <= 0;
      EXPECT_EQ(text->text, "+" + std::to_string(instant ? c.to : c.from) + " cash") << "the start, as soon as shown";
      const float total = c.delay + c.duration;
      int last = count->shown();
      // Ends short of the total so the target must not show yet: 1.15 s gives 68 steps, about
      // 1.133 s, and the three steps after the loop pass the end. A total of 0 skips the loop.
      for (float t = 0; t < total - 0.02f; t += 1 / 60.0f) {
        eng.Step();
        if (!count->counting()) break;
        // With equal ends the target shows from the start.
        if (c.to != c.from) {
          EXPECT_NE(count->shown(), c.to) << "only at the end";
        }
        EXPECT_TRUE(c.to >= c.from ? count->shown() >= last : count->shown() <= last) << "one way only";
        last = count->shown();
      }
      eng.Step(3);
      EXPECT_FALSE(count->counting());
      EXPECT_EQ(text->text, "+" + std::to_string(c.to) + " cash");
      eng.Step(30);
      EXPECT_EQ(count->shown(), c.to) << "and stays";
      reward.SetActive(false);
      eng.Step();
      reward.SetActive(true);
    }
  }
}

}  // namespace
