// The seeded random source: bounds, coverage and replay.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/random.h"
#include "engine/runtime/facades.h"
#include "tests/support/test_engine.h"

namespace {

// Draws many numbers from sources with fixed seeds, so a failure repeats exactly, and checks
// bounds, spread and replay. Integer ranges leave out their upper bound while float ranges may
// reach it.
TEST(Random, IntRangeExcludesTheUpperBoundAndCoversEveryValue) {
  struct Case {
    int lo, hi;
  };
  // Includes a range of a single value and ranges touching both ends of int, where careless
  // arithmetic on the bounds would overflow.
  const Case cases[] = {{0, 3}, {-2, 2}, {5, 6}, {0, 10}, {-7, -3}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
  engine::RandomSource r(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
      int v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      seen.insert(v);
    }
    // Widened before subtracting so that the size of a wide range would not overflow int.
    EXPECT_EQ(seen.size(), static_cast<size_t>(static_cast<long long>(c.hi) - c.lo));
  }
  // The widest range stays inside too; an empty one gives its lower bound.
  for (int i = 0; i < 1000; ++i) ASSERT_LT(r.Range(INT_MIN, INT_MAX), INT_MAX);
  EXPECT_EQ(r.Range(4, 4), 4);
  // Reversed integer bounds count as empty and give the first argument; reversed float bounds, as
  // in {5, 1} below, still span the range between them.
  EXPECT_EQ(r.Range(9, 2), 9);
}

TEST(Random, FloatRangeStaysWithinBothBounds) {
  struct Case {
    float lo, hi;
  };
  const Case cases[] = {{0, 1}, {-5, 5}, {2.5f, 2.75f}, {-1e6f, 1e-3f}, {5, 1}};
  engine::RandomSource r(11);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lo << ".." << c.hi);
    float lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    // Started at the opposite ends so that the first draw replaces both.
    float least = hi, most = lo;
    for (int i = 0; i < 20000; ++i) {
      float v = r.Range(c.lo, c.hi);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      least = std::min(least, v);
      most = std::max(most, v);
    }
    EXPECT_LT(least - lo, (hi - lo) * 0.01f);  // and spread over the whole range
    EXPECT_LT(hi - most, (hi - lo) * 0.01f);
  }
  EXPECT_EQ(r.Range(3.0f, 3.0f), 3.0f);
}

std::vector<float> Draws(engine::RandomSource& r) {
  std::vector<float> out;
  // Alternates integer and float draws, so replay covers both kinds taken from one shared state.
  for (int i = 0; i < 50; ++i) out.push_back(i % 2 ? r.Range(0.0f, 1.0f) : static_cast<float>(r.Range(0, 1000)));
  return out;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  engine::RandomSource a(12345), b(12345), c(54321);
  std::vector<float> first = Draws(a);
  EXPECT_EQ(first, Draws(b));
  EXPECT_NE(first, Draws(c));
  // Source a has already moved on by 50 draws; seeding must take it back to the beginning.
  a.Seed(12345);
  EXPECT_EQ(Draws(a), first);

  // The game's source, through the facade, follows the engine's seed.
  knk_test::TestEngineOptions options;
  options.seed = 99;
  std::vector<int> runs[2];
  for (auto& run : runs) {
    knk_test::TestEngine eng(options);
    for (int i = 0; i < 20; ++i) run.push_back(engine::Random::Range(0, 100));
  }
  EXPECT_EQ(runs[0], runs[1]);
  engine::RandomSource same(99);
  // Equal only while nothing else draws from the engine's source before the first Range call.
  EXPECT_EQ(runs[0].front(), same.Range(0, 100));
}

}  // namespace
