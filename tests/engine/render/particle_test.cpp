// Particle effects: playing on creation, running in game time, destroying
// their object when done, emission amounts, and where particles are drawn.
#include <gtest/gtest.h>

#include "engine/render/particle_system.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "tests/engine/render/render_test_util.h"

namespace {

using engine::ParticleSystem;
using engine::Vec3;

// Steps whole frames until game time reaches `t`.
void StepToGameTime(knk_test::TestEngine& eng, float t) {
  while (engine::Time::time() < t - 1e-5f) eng.Step();
}

// An effect made from a template plays at once and destroys its object when
// its emission has ended and its last particle has died, counted in game time
// (slow motion stretches it).
TEST(RenderParticles, EffectDestroysItsObjectWhenDoneInGameTime) {
  struct Case {
    const char* name;
    float timeScale;
    const char* fields;  // over the Pop template's
    float doneAt;        // game seconds after it is made
  };
  const Case cases[] = {
      {"the duration ends it", 1, "{}", 0.5f},
      {"in slow motion", 0.5f, "{}", 0.5f},
      {"the last particles outlive the duration", 1, R"({"duration": 0.2, "startLifetime": 0.6, "emissionRate": 50})",
       0.8f},
      {"outliving it in slow motion", 0.25f, R"({"duration": 0.2, "startLifetime": 0.6, "emissionRate": 50})", 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng(render_test::RenderContent());
    engine::Time::SetTimeScale(c.timeScale);
    eng.Load(std::string(R"({"objects": [{"name": "Pop", "template": "Effects/Pop", "overrides": {"ParticleSystem": )") +
             c.fields + "}}]}");
    auto* effect = engine::GameObject::Find("Pop")->GetComponent<ParticleSystem>();
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->isPlaying()) << "plays once it is made";
    engine::ObjectRef object = &effect->gameObject();

    const float start = engine::Time::time();
    StepToGameTime(eng, start + c.doneAt - 0.05f);
    ASSERT_TRUE(object) << "gone before its time";
    EXPECT_TRUE(effect->isPlaying());
    StepToGameTime(eng, start + c.doneAt + 0.05f);
    EXPECT_FALSE(object) << "still there after its time";
  }
}

// The template itself never plays; each copy plays on its own.
TEST(RenderParticles, TemplateStaysStillAndCopiesPlay) {
  knk_test::TestEngine eng(render_test::RenderContent());
  engine::GameObject* pop = eng.engine().resources().LoadTemplate("Effects/Pop");
  ASSERT_NE(pop, nullptr);
  engine::GameObject& copy = eng.world().Instantiate(*pop);
  eng.Step(3);
  EXPECT_EQ(pop->GetComponent<ParticleSystem>()->particleCount(), 0);
  EXPECT_FALSE(pop->GetComponent<ParticleSystem>()->isPlaying());
  EXPECT_EQ(copy.GetComponent<ParticleSystem>()->particleCount(), 20);
}

// A looping effect keeps its object and keeps emitting; stopped, it lets its
// particles live out and then goes.
TEST(RenderParticles, LoopingGoesOnUntilStopped) {
  knk_test::TestEngine eng(render_test::RenderContent());
  eng.Load(R"({"objects": [{"name": "Fountain", "components": [{"type": "ParticleSystem", "fields": {
    "duration": 0.5, "looping": true, "startLifetime": 0.3, "emissionRate": 0,
    "bursts": [{"time": 0, "count": 5}]}}]}]})");
  auto* fountain = engine::GameObject::Find("Fountain")->GetComponent<ParticleSystem>();
  engine::ObjectRef object = &fountain->gameObject();
  StepToGameTime(eng, 2.1f);  // four cycles, each bursting anew
  ASSERT_TRUE(object);
  EXPECT_TRUE(fountain->isEmitting());
  EXPECT_EQ(fountain->particleCount(), 5);

  fountain->Stop();
  eng.Step();
  EXPECT_TRUE(object) << "its particles still live";
  StepToGameTime(eng, 2.5f);
  EXPECT_FALSE(object);
}

// Particles emitted in one cycle: the rate over the duration plus the bursts
// within it, never more than the cap.
TEST(RenderParticles, EmitsItsRateAndBurstsUpToTheCap) {
  struct Case {
    const char* name;
    const char* fields;
    int expected;
  };
  const Case cases[] = {
      {"a rate", R"({"emissionRate": 30})", 30},
      {"bursts inside the duration only", R"({"emissionRate": 0, "bursts": [{"time": 0, "count": 4},
        {"time": 0.5, "count": 6}, {"time": 1.0, "count": 1}, {"time": 1.5, "count": 100}]})", 11},
      {"rate and bursts", R"({"emissionRate": 10, "bursts": [{"time": 0.25, "count": 5}]})", 15},
      {"capped", R"({"emissionRate": 30, "maxParticles": 12})", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng(render_test::RenderContent());
    eng.Load(std::string(R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", "fields": )") +
             c.fields + "}]}]}");
    auto* fx = engine::GameObject::Find("Fx")->GetComponent<ParticleSystem>();
    // Long lives, so every particle of the cycle is still there when it ends.
    fx->startLifetime = 100;
    fx->duration = 1;
    StepToGameTime(eng, 1.2f);
    EXPECT_FALSE(fx->isEmitting());
    EXPECT_EQ(fx->particleCount(), c.expected);
  }
}

// Particles simulated locally move with their emitter; world ones stay where
// they were emitted. Either way they rise along the emitter's cone, fall with
// gravity, and shrink and fade as set.
TEST(RenderParticles, ParticlesAsTheRendererDrawsThem) {
  struct Case {
    const char* name;
    int space;
    bool followsEmitter;
  };
  const Case cases[] = {{"local", 0, true}, {"world", 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    knk_test::TestEngine eng(render_test::RenderContent());
    eng.Load(R"({"objects": [{"name": "Fx", "rotation": [-90, 0, 0], "components": [{"type": "ParticleSystem",
      "fields": {"emissionRate": 0, "bursts": [{"time": 0, "count": 8}], "shape": 1, "shapeAngle": 0,
      "shapeRadius": 0, "startSpeed": 2, "startSize": 0.4, "sizeOverLifetime": 0.5, "startLifetime": 2,
      "colorOverLifetime": [1, 1, 1, 0], "duration": 3, "simulationSpace": )" +
             std::to_string(c.space) + "}}]}]}");
    auto* fx = engine::GameObject::Find("Fx")->GetComponent<ParticleSystem>();
    eng.Step();  // emitted, not moved yet
    ASSERT_EQ(fx->particleCount(), 8);
    StepToGameTime(eng, 1 + engine::Time::time());  // a second of flight, straight up
    const engine::Particle& p = fx->particles().front();
    EXPECT_NEAR(p.age, 1, 1e-3f);
    render_test::ExpectNear(fx->WorldPosition(p), {0, 2, 0}, 1e-3f);
    EXPECT_NEAR(fx->CurrentSize(p), 0.3f, 1e-3f) << "halfway from 0.4 to 0.2";
    EXPECT_NEAR(fx->CurrentColor(p).a, 0.5f, 1e-3f);
    render_test::ExpectBounds(fx->bounds(), {0, 2, 0}, {0.15f, 0.15f, 0.15f}, 1e-3f);

    fx->transform().SetPosition({5, 0, 0});
    const Vec3 expected = c.followsEmitter ? Vec3{5, 2, 0} : Vec3{0, 2, 0};
    render_test::ExpectNear(fx->WorldPosition(fx->particles().front()), expected, 1e-3f);

    fx->gravityModifier = 1;
    const float y = fx->WorldPosition(fx->particles().front()).y;
    eng.Step(6);
    EXPECT_LT(fx->particles().front().velocity.magnitude(), 2.0f) << "gravity slows the rise";
    EXPECT_GT(fx->WorldPosition(fx->particles().front()).y, y);
  }
}

// The same scene plays the same effect every run, and effects draw nothing
// from the game's random source (levels replay from their seed).
TEST(RenderParticles, DeterministicAndApartFromTheGameRandom) {
  auto run = [](bool withEffect, std::vector<Vec3>& positions) {
    knk_test::TestEngine eng(render_test::RenderContent());
    if (withEffect)
      eng.Load(R"({"objects": [{"name": "Fx", "components": [{"type": "ParticleSystem", "fields": {
        "shape": 0, "emissionRate": 40}}]}]})");
    eng.Step(30);
    if (auto* o = engine::GameObject::Find("Fx"))
      for (const engine::Particle& p : o->GetComponent<ParticleSystem>()->particles()) positions.push_back(p.position);
    return engine::Random::Range(0, 1000000);
  };
  std::vector<Vec3> first, second, none;
  const int drawWith = run(true, first);
  const int drawAgain = run(true, second);
  const int drawWithout = run(false, none);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(drawWith, drawWithout);
  EXPECT_EQ(drawAgain, drawWithout);
}

}  // namespace
