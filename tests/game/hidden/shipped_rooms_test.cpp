// Every hidden-object level of the build list as a player meets it, in each
// of its variants: real props to find (at least nine candidates of one prop,
// in a room of 40 to 120 clutter props), the objective and every HUD icon
// naming that prop by its own icon, and the level won by finding five.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/scene/resources.h"
#include "engine/ui/graphic.h"
#include "game/core/canvas_manager.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "game/shell/shell_types.h"
#include "tests/game/core/spine/spine_scene.h"

namespace {

using game::GameHandler;
using game::GameState;

struct Play {
  int buildIndex;
  int variant;
};

// Reads the list through a short-lived engine. It is returned by value, so it outlives that
// engine.
std::vector<std::string> BuildList() {
  knk_test::TestEngineOptions o;
  o.contentDir = KNK_CONTENT_DIR;
  knk_test::TestEngine eng(o);
  eng.engine().scenes().LoadBuildList();
  return eng.engine().scenes().buildList();
}

class ShippedRooms : public spine_test::SpineTest {};

std::string Upper(std::string s) {
  // The parameter is unsigned char because toupper is undefined for negative values, which a plain
  // char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
  return s;
}

// Each scene and variant pair is played in a new engine from its saved values to the win panel. A
// failed ASSERT ends the whole test, so later variants are then not tried.
TEST_F(ShippedRooms, EveryVariantAsksForOnePropByItsIconAndIsWonByFindingFive) {
  const std::vector<std::string> scenes = BuildList();
  int levels = 0;
  // Indices 0 and 1 are the splash and the menu. Levels begin at 2, which is why the level number
  // below is the index minus one.
  for (int index = 2; index < static_cast<int>(scenes.size()); ++index) {
    // There is no bound here because the number of variants is known only once the level has
    // loaded. The breaks below end the loop.
    for (int variant = 0;; ++variant) {
      SCOPED_TRACE(scenes[index] + " variant " + std::to_string(variant));
      Clean();
      knk_test::TestEngineOptions o;
      o.contentDir = KNK_CONTENT_DIR;
      knk_test::TestEngine eng(o);
      game::RegisterShellTypes();
      const int level = index - 1;
      // These values are set before the scene loads, so the level finds them when it starts. For
      // build index 2 and variant 1 the last key is LevelVariant1 with the value 1.
      for (auto [key, value] : {std::pair<std::string, int>{"Tutorial", 1}, {"LevelCompleted", 1},
                                {"LevelVariantOldUser", 1}, {"LevelSelected", level},
                                {"LevelVariant" + std::to_string(level), variant}})
        eng.engine().prefs().SetInt(key, value);
      ASSERT_TRUE(eng.engine().scenes().LoadBuildList());
      ASSERT_TRUE(eng.engine().scenes().LoadSceneNow(index));
      auto* handler = eng.world().FindObjectOfType<game::Level_Handler>();
      auto* gh = eng.world().FindObjectOfType<game::GameHandler>();
      if (!handler || !gh || gh->levelType != game::LevelType::GenericLevel) break;  // another kind of level
      const int variants = static_cast<int>(handler->multipleObjectsParent.size());
      ASSERT_GE(variants, 2);
      eng.Step(1);
      // Confirms that the level took the variant asked for. Otherwise the checks below would
      // compare the wrong parent and icon.
      ASSERT_EQ(handler->levelVariant, variant);

      // The candidates: one real prop, the one the icon shows.
      engine::GameObject* parent = handler->multipleObjectsParent[variant].get();
      ASSERT_NE(parent, nullptr);
      EXPECT_GE(parent->transform().childCount(), 9);
      const std::string icon = handler->multipleObjectsIcons[variant];
      for (int c = 0; c < parent->transform().childCount(); ++c) {
        auto* mesh = parent->transform().GetChild(c)->gameObject().GetComponent<engine::MeshRenderer>();
        ASSERT_NE(mesh, nullptr);
        // The mesh name and the icon path must agree: a mesh called Cup would need the icon
        // Icons/Cup.
        EXPECT_EQ("Icons/" + mesh->mesh, icon) << "candidate " << c << " is not the prop its icon shows";
      }
      engine::GameObject* clutter = eng.world().Find("Room/Clutter");  // what every variant shares
      ASSERT_NE(clutter, nullptr);
      EXPECT_GE(clutter->transform().childCount(), 40);
      EXPECT_LE(clutter->transform().childCount(), 120);

      const engine::Sprite* sprite = eng.engine().resources().LoadAsset<engine::Sprite>(icon);
      ASSERT_NE(sprite, nullptr);
      game::CanvasManager* screens = eng.world().FindObjectOfType<game::CanvasManager>();
      // The text uses the sprite's name in capitals, so a sprite named cup gives FIND 5 CUP.
      EXPECT_EQ(screens->objectiveText->text, "FIND 5 " + Upper(sprite->name));
      EXPECT_EQ(screens->objectiveIcon->sprite, icon);

      eng.StepSeconds(2.2f);
      ASSERT_EQ(GameHandler::gameState, GameState::GameStart);
      ASSERT_EQ(handler->hiddeenObjectsIconCopy.size(), 5u);
      for (const auto& hud : handler->hiddeenObjectsIconCopy) EXPECT_EQ(hud->sprite, icon);
      // The front is read afresh on each turn, and a frame runs after each find because it takes
      // effect at the frame's end. The loop relies on every find shortening the list.
      while (!handler->objs_Hidden.empty()) {
        handler->objs_Hidden.front()->ObjectFound();
        eng.Step(1);
      }
      eng.StepSeconds(2.1f);
      EXPECT_TRUE(screens->levelComplete->activeSelf());
      std::vector<std::string> problems;
      for (const auto& l : eng.log().lines())
        if (l.level != engine::LogLevel::Info) problems.push_back(l.text);
      // Comparing against an empty list, and not just its size, prints the texts of the offending
      // lines on failure.
      EXPECT_EQ(problems, std::vector<std::string>{});
      // Counted at the first variant only, so a level adds one however many variants it has.
      if (variant == 0) ++levels;
      if (variant + 1 == variants) break;
    }
  }
  // Without this the test would pass having checked nothing if every scene left the loop as
  // another kind of level.
  EXPECT_GE(levels, 1) << "the build list has no hidden-object level";
}

}  // namespace
