// The size pulse: 1 up to 1 + cubeSize and back over completeTime, again
// while looping, and a clean restart after being switched off and on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/world.h"
#include "game/shell/vibratory_motion.h"
#include "tests/game/shell/shell_test_util.h"

namespace {

using game::VibratoryMotion;

std::string Scene(float cubeSize, float completeTime, bool loop) {
  return R"({"objects": [{"id": 1, "name": "Cube", "scale": [3, 3, 3]},
    {"name": "Pulse", "components": [{"type": "VibratoryMotion", "fields": {"cube": 1, "cubeSize": )" +
         std::to_string(cubeSize) + R"(, "completeTime": )" + std::to_string(completeTime) +
         R"(, "loop": )" + (loop ? "true" : "false") + "}}]}]}";
}

struct Sample {
  double time;
  engine::Vec3 scale;
};

class Pulse : public ::testing::Test {
 protected:
  Pulse() : eng_(shell_test::GameContent()) {}
  void Load(float cubeSize, float completeTime, bool loop) {
    ASSERT_EQ(eng_.Load(Scene(cubeSize, completeTime, loop)).errors, 0) << testing::PrintToString(eng_.log().Texts());
    cube_ = eng_.world().Find("Cube");
    motion_ = eng_.world().Find("Pulse")->GetComponent<VibratoryMotion>();
    start_ = eng_.engine().time().time;
  }
  // The cube's scale after each of `frames` frames, with the time since load.
  std::vector<Sample> Watch(int frames) {
    std::vector<Sample> out;
    for (int i = 0; i < frames; ++i) {
      eng_.Step();
      out.push_back({eng_.engine().time().time - start_, cube_->transform().localScale()});
    }
    return out;
  }

  knk_test::TestEngine eng_;
  engine::GameObject* cube_ = nullptr;
  VibratoryMotion* motion_ = nullptr;
  double start_ = 0;
};

TEST_F(Pulse, GrowsToThePeakInHalfThePulseAndShrinksBackInTheOtherHalf) {
  Load(0.2f, 1, false);
  EXPECT_EQ(motion_->starting, (engine::Vec3{1, 1, 1}));
  EXPECT_NEAR(motion_->ending.x, 1.2f, 1e-6);
  std::vector<Sample> seen = Watch(90);
  size_t peak = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    const engine::Vec3 s = seen[i].scale;
    ASSERT_FLOAT_EQ(s.x, s.y) << "frame " << i;
    ASSERT_FLOAT_EQ(s.x, s.z) << "frame " << i;
    ASSERT_GE(s.x, 1 - 1e-5f) << "frame " << i;
    ASSERT_LE(s.x, 1.2f + 1e-5f) << "frame " << i;
    if (s.x > seen[peak].scale.x + 1e-6f) peak = i;
  }
  const double frame = eng_.dt();
  EXPECT_NEAR(seen[peak].scale.x, 1.2f, 1e-5);
  EXPECT_NEAR(seen[peak].time, 0.5, 2 * frame);
  // Steady growth before the peak, steady shrinking after it.
  for (size_t i = 1; i <= peak; ++i) EXPECT_GE(seen[i].scale.x, seen[i - 1].scale.x) << "frame " << i;
  size_t back = peak;
  while (back < seen.size() && seen[back].scale.x > 1 + 1e-5f) ++back;
  ASSERT_LT(back, seen.size()) << "never shrank back to 1";
  EXPECT_NEAR(seen[back].time, 1.0, 3 * frame);
  // Without loop it stays at rest.
  for (size_t i = back; i < seen.size(); ++i) EXPECT_NEAR(seen[i].scale.x, 1, 1e-5) << "frame " << i;
}

TEST_F(Pulse, LoopsWithAPeakEveryPulse) {
  Load(0.5f, 0.4f, true);
  std::vector<Sample> seen = Watch(130);  // about 2.2 s: five pulses and a half
  std::vector<double> peaks;
  auto atPeak = [&](size_t i) { return seen[i].scale.x > 1.5f - 1e-5f; };
  for (size_t i = 1; i < seen.size(); ++i)
    if (atPeak(i) && !atPeak(i - 1)) peaks.push_back(seen[i].time);
  ASSERT_GE(peaks.size(), 5u);
  EXPECT_NEAR(peaks[0], 0.2, 2 * eng_.dt());
  // Each half ends on the first frame past its target, so a pulse may run a
  // frame long on each half; it never runs short.
  for (size_t i = 1; i < peaks.size(); ++i) {
    EXPECT_GE(peaks[i] - peaks[i - 1], 0.4 - 1e-4) << i;
    EXPECT_LE(peaks[i] - peaks[i - 1], 0.4 + 2 * eng_.dt() + 1e-4) << i;
  }
}

TEST_F(Pulse, SwitchedOffAndOnItStartsAgainFromRestAtTheSamePace) {
  Load(0.2f, 1, true);
  Watch(15);  // a quarter pulse in
  motion_->SetEnabled(false);
  motion_->SetEnabled(true);
  // Back at rest, and the first step of the new pulse taken at once.
  EXPECT_NEAR(cube_->transform().localScale().x, 1, 0.2f * eng_.dt() / 0.5f + 1e-5f);
  std::vector<Sample> seen = Watch(60);
  size_t peak = 0;
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].scale.x > seen[peak].scale.x + 1e-6f) peak = i;
  // One pulse routine, not two: the peak half a second after the restart.
  EXPECT_NEAR(seen[peak].scale.x, 1.2f, 1e-5);
  EXPECT_NEAR(static_cast<double>(peak + 1) * eng_.dt(), 0.5, 2 * eng_.dt());

  // Hiding the pulse's own object ends it where it is.
  eng_.world().Find("Pulse")->SetActive(false);
  const engine::Vec3 frozen = cube_->transform().localScale();
  eng_.Step(30);
  EXPECT_EQ(cube_->transform().localScale(), frozen);
}

TEST_F(Pulse, APulseOfNoLengthJumpsBetweenRestAndPeakWithoutBreaking) {
  Load(0.3f, 0, true);
  std::vector<Sample> seen = Watch(6);
  for (const Sample& s : seen) {
    EXPECT_TRUE(std::isfinite(s.scale.x));
    EXPECT_TRUE(std::abs(s.scale.x - 1) < 1e-5f || std::abs(s.scale.x - 1.3f) < 1e-5f) << s.scale.x;
  }
}

}  // namespace
