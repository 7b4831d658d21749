// The showcase scene from the content folder: it loads clean, its effects
// run, and its Tools object writes the visit key.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/render/light.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"
#include "tests/support/test_engine.h"

namespace {

// The scene text is read from disk and loaded into an engine that has the same content folder,
// then one second is played and three animated values must differ from their snapshots. After that
// a message sent by name to Tools must store a preference and log one line. A scene that cannot be
// opened gives an empty string, which the test rejects before loading.
std::string ReadShowcase() {
  std::ifstream in(std::string(KNK_CONTENT_DIR) + "/scenes/Showcase.json");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShowcaseScene, LoadsCleanRunsItsEffectsAndWritesTheVisitKey) {
  knk_test::TestEngineOptions o;
  o.contentDir = KNK_CONTENT_DIR;
  knk_test::TestEngine eng(o);
  const std::string text = ReadShowcase();
  ASSERT_FALSE(text.empty());
  engine::BuildResult built = eng.Load(text, "Showcase.json");
  EXPECT_EQ(built.errors, 0) << testing::PrintToString(eng.log().Texts());

  auto* sun = eng.world().Find("Directional Light")->GetComponent<engine::Light>();
  ASSERT_NE(sun, nullptr);
  // Snapshots taken before any frame runs. They are compared only for change, so the scene's
  // speeds and sizes can be tuned without touching this test.
  const float intensity = sun->intensity;
  const engine::Vec3 bob = eng.world().Find("Bobbing Cube")->transform().position();
  const engine::Quat spin = eng.world().Find("Spinning Cube")->transform().rotation();
  eng.StepSeconds(1);
  EXPECT_NE(sun->intensity, intensity);
  EXPECT_NE(eng.world().Find("Bobbing Cube")->transform().position(), bob);
  EXPECT_NE(eng.world().Find("Spinning Cube")->transform().rotation(), spin);

  engine::GameObject* tools = eng.world().Find("Tools");
  ASSERT_NE(tools, nullptr);
  // Drops what loading and playing logged, because the last check compares the whole log with a
  // single line.
  eng.log().Clear();
  EXPECT_EQ(tools->SendMessage("SetPlayerPref"), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ShowcaseVisited"), 1);
  EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{"The Value of : ShowcaseVisited Is 1"});
}

}  // namespace
