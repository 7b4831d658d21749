// The level author's pile tidier: one active template per name, scattered
// over the floor at the height each had.
#include <gtest/gtest.h>

#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/match/match_objects_handler.h"
#include "tests/support/test_engine.h"

namespace {

// Loads a small pile with a repeated name, runs the utility's two steps in order, listing and then
// scattering, and checks the names kept and the places given.
TEST(MatchObjectsUtility, KeepsOneTemplatePerNameAndScattersThemKeepingTheirHeight) {
  knk_test::TestEngine e;
  ASSERT_EQ(e.Load(R"({"objects": [
    {"id": 1, "name": "Pile", "components": [{"type": "MatchObjectsUtility", "fields": {
      "randomPosMin": [-1, 0, 2], "randomPosMax": [1, 5, 3], "objectsParent": 1}}],
     "children": [{"name": "Apple", "position": [9, 0.5, 9]}, {"name": "Cup", "position": [9, 0.7, 9]},
                  {"name": "Apple", "position": [9, 0.9, 9]}]}]})").errors, 0);
  e.Step(1);
  auto* utility = e.world().FindObjectOfType<game::MatchObjectsUtility>();
  utility->AddObjectsToList();
  EXPECT_EQ(utility->matchableObjects, (std::vector<std::string>{"Apple", "Cup"}));
  engine::Transform& pile = e.world().Find("Pile")->transform();
  EXPECT_FALSE(pile.GetChild(2)->gameObject().activeSelf()) << "the second Apple";
  utility->PlaceObjectsRandomly();
  // The heights the children start with. The configured range spans 0 to 5 in y, so a scatter that
  // used it would change them.
  const float heights[] = {0.5f, 0.7f, 0.9f};
  // The hidden second Apple is scattered too. Children start at x and z of 9, outside both ranges,
  // so one left unmoved fails.
  for (int i = 0; i < 3; ++i) {
    const engine::Vec3 p = pile.GetChild(i)->position();
    EXPECT_GE(p.x, -1);
    EXPECT_LE(p.x, 1);
    EXPECT_GE(p.z, 2);
    EXPECT_LE(p.z, 3);
    EXPECT_FLOAT_EQ(p.y, heights[i]);
  }
}

}  // namespace
