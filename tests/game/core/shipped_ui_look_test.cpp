// Every screen of the build list wears the UI theme: each image's sprite is
// an asset with a picture, and each sliced image has borders that slice its
// sprite (a renamed picture or a border left wrong after redrawing one would
// otherwise only show as a plain or stretched box on a phone).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "engine/render/sprite.h"
#include "engine/scene/game_object.h"
#include "engine/ui/graphic.h"
#include "game/shell/shell_types.h"
#include "tests/support/test_engine.h"

namespace {

namespace fs = std::filesystem;

bool PictureExists(const std::string& texture) {
  for (const char* dir : {KNK_CONTENT_DIR, KNK_GENERATED_DIR})
    for (const char* ext : {".png", ".jpg"})
      if (fs::is_regular_file(fs::path(dir) / "resources" / (texture + ext))) return true;
  return false;
}

TEST(ShippedUiLook, EveryScreensImagesHaveTheirPicturesAndSlicedOnesSliceCleanly) {
  knk_test::TestEngineOptions options;
  options.contentDir = KNK_CONTENT_DIR;
  knk_test::TestEngine list(options);
  ASSERT_TRUE(list.engine().scenes().LoadBuildList());
  const int scenes = list.engine().scenes().sceneCountInBuildSettings();
  ASSERT_GT(scenes, 2);
  std::set<std::string> sliced;  // the sprites drawn sliced somewhere
  for (int index = 0; index < scenes; ++index) {
    knk_test::TestEngine eng(options);
    game::RegisterShellTypes();
    ASSERT_TRUE(eng.engine().scenes().LoadBuildList());
    SCOPED_TRACE(eng.engine().scenes().buildList()[static_cast<size_t>(index)]);
    ASSERT_TRUE(eng.engine().scenes().LoadSceneNow(index));
    int slicedHere = 0;
    for (engine::GameObject* root : eng.world().roots()) {
      for (const engine::Image* image : root->GetComponentsInChildren<engine::Image>(true)) {
        if (image->sprite.empty()) continue;
        const std::string where = image->gameObject().name() + " (" + image->sprite + ")";
        const engine::Sprite* sprite = eng.engine().resources().LoadAsset<engine::Sprite>(image->sprite);
        ASSERT_NE(sprite, nullptr) << where;
        EXPECT_TRUE(PictureExists(sprite->texture)) << where << ": no picture " << sprite->texture;
        if (image->imageType != engine::ImageType::Sliced) continue;
        ++slicedHere;
        sliced.insert(image->sprite);
        EXPECT_TRUE(sprite->hasBorder()) << where << " is drawn sliced from a sprite without borders";
        EXPECT_EQ(sprite->BorderProblem(), "") << where;
      }
    }
    EXPECT_GE(slicedHere, 2) << "a rounded panel and button at least";
    for (const engine::LogLine& line : eng.log().lines())
      EXPECT_EQ(line.level, engine::LogLevel::Info) << line.text;
  }
  EXPECT_EQ(sliced, (std::set<std::string>{"UI/Button", "UI/Panel", "UI/Pill"}));
}

}  // namespace
