// The flicker: fixed and random timing, the first switch 0.1 s after start,
// and switches that go on while the object or its parent is inactive.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "game/effects/blink_obj.h"
#include "tests/support/test_engine.h"

namespace {

struct Switch {
  double time;  // game time of the frame it happened in
  bool shown;   // the object's own flag after it
};

// Steps `frames` frames, noting each change of the object's own active flag.
std::vector<Switch> Watch(knk_test::TestEngine& eng, engine::GameObject& object, int frames) {
  std::vector<Switch> out;
  bool shown = object.activeSelf();
  for (int i = 0; i < frames; ++i) {
    eng.Step(1);
    if (object.activeSelf() != shown) {
      shown = object.activeSelf();
      out.push_back({eng.engine().time().time, shown});
    }
  }
  return out;
}

TEST(BlinkObj, AFixedTimerSwitchesEveryTimerSecondsWhateverTheState) {
  knk_test::TestEngine eng;
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Lamp", "components": [
      {"type": "MeshRenderer"}, {"type": "BlinkObj", "fields": {"timer": 0.5}}]}]})")
                .errors,
            0);
  engine::GameObject& lamp = *eng.world().Find("Lamp");
  eng.Step(1);  // frame 1: Start schedules the first switch
  std::vector<Switch> seen = Watch(eng, lamp, 4 * 60);  // to frame 241
  // 0.1 s after start (frame 7), then every 0.5 s (30 frames): off, on, off...
  ASSERT_EQ(seen.size(), 8u);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_NEAR(seen[i].time, (7 + 30 * static_cast<double>(i)) / 60.0, 1e-4) << "switch " << i;
    EXPECT_EQ(seen[i].shown, i % 2 == 1) << "switch " << i;
  }
  EXPECT_TRUE(lamp.GetComponent<game::BlinkObj>()->IsInvoking("BlinkObject"));
}

TEST(BlinkObj, TheSwitchIsTheNamedTimedCallback) {
  knk_test::TestEngine eng;
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Lamp", "components": [{"type": "BlinkObj"}]}]})").errors, 0);
  engine::GameObject& lamp = *eng.world().Find("Lamp");
  auto* blink = lamp.GetComponent<game::BlinkObj>();
  EXPECT_EQ(blink->timer, -1.0f);
  eng.Step(1);
  EXPECT_TRUE(blink->IsInvoking("BlinkObject"));
  blink->CancelInvoke("BlinkObject");
  eng.Step(60);
  EXPECT_TRUE(lamp.activeSelf());  // nothing else drives it
  // Called by name, as a button or an animation event would.
  ASSERT_TRUE(eng.world().CallAction(*blink, "BlinkObject", {}));
  EXPECT_FALSE(lamp.activeSelf());
  EXPECT_TRUE(blink->IsInvoking("BlinkObject"));
}

// The default timing: hidden for 0.1 s, shown for a random 0 to 3 s; and it
// goes on while the parent is inactive (the object's own flag still flips).
TEST(BlinkObj, TheRandomTimingStaysInItsBoundsAndGoesOnUnderAnInactiveParent) {
  knk_test::TestEngine eng;
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Shelf", "children": [
      {"name": "Candle", "components": [{"type": "BlinkObj"}]}]}]})")
                .errors,
            0);
  engine::GameObject& shelf = *eng.world().Find("Shelf");
  engine::GameObject& candle = *eng.world().Find("Shelf/Candle");
  const double dt = eng.dt();
  eng.Step(1);
  const double started = eng.engine().time().time;

  std::vector<Switch> seen = Watch(eng, candle, 40 * 60);
  shelf.SetActive(false);
  std::vector<Switch> underInactive = Watch(eng, candle, 40 * 60);
  EXPECT_FALSE(candle.activeInHierarchy());
  seen.insert(seen.end(), underInactive.begin(), underInactive.end());

  ASSERT_GT(underInactive.size(), 10u) << "switches stopped with the parent inactive";
  ASSERT_GT(seen.size(), 20u);
  EXPECT_NEAR(seen[0].time - started, 0.1, dt + 1e-6);
  EXPECT_FALSE(seen[0].shown);
  int shownSpells = 0, fractionalSpells = 0;
  for (size_t i = 1; i < seen.size(); ++i) {
    SCOPED_TRACE("switch " + std::to_string(i));
    ASSERT_NE(seen[i].shown, seen[i - 1].shown);
    const double spell = seen[i].time - seen[i - 1].time;  // how long the previous state lasted
    if (seen[i - 1].shown) {
      ++shownSpells;
      EXPECT_GE(spell, dt - 1e-6);  // a zero delay still waits for the next frame
      EXPECT_LE(spell, 3.0 + dt + 1e-6);
      const double fraction = spell - std::floor(spell);
      if (fraction > 0.1 && fraction < 0.9) ++fractionalSpells;
    } else {
      EXPECT_GE(spell, 0.1 - 1e-6);
      EXPECT_LE(spell, 0.1 + dt + 1e-6);
    }
  }
  EXPECT_GT(shownSpells, 10);
  // Real seconds, not whole ones: the delay is drawn as a float.
  EXPECT_GT(fractionalSpells, shownSpells / 2);
}

}  // namespace
