// GameId: app ids from Android store links (including the forms that do not
// fit the store's address), the logged lengths, iOS ids, and the store host
// as a setting.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/analytics/game_id.h"
#include "tests/game/analytics/analytics_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using AnalyticsGameId = knk_test::AnalyticsFixture;
using game::GameId;

TEST_F(AnalyticsGameId, AndroidIdsComeFromTheCharactersThatDoNotMatchTheStoreAddress) {
  struct Case {
    const char* host;
    std::string link;
    const char* id;
    const char* logged;  // address length - link length
  };
  const std::string store = "https://play.google.com/store/apps/details?id=";
  const Case cases[] = {
      {"play.google.com", store + "com.maker.puzzle&hl=en", "com.maker.puzzle", "52 - 68"},
      {"play.google.com", store + "com.maker.puzzle", "com.maker.puzzle", "52 - 62"},
      // Past the whole address every character is compared with its last
      // one ('n'): the ones that differ are kept.
      {"play.google.com", store + "com.maker.puzzle&hl=en&gl=nz", "com.maker.puzzle&gl=z", "52 - 74"},
      // Another form keeps whatever fails to match in order: here all of it.
      {"play.google.com", "market://details?id=com.maker.puzzle", "market://details?id=com.maker.puzzle", "52 - 36"},
      {"play.google.com", "", "", "52 - 0"},
      // The host is a setting: the apps list's store links decide it.
      {"store.example", "https://store.example/store/apps/details?id=com.maker.puzzle&hl=en", "com.maker.puzzle",
       "50 - 66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    GameId::SetStoreHost(c.host);
    engine::LogCapture log;
    EXPECT_EQ(GameId::AndroidID(c.link), c.id);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{c.logged});
  }
}

TEST_F(AnalyticsGameId, IosIdsAreTheLastPieceWithoutId) {
  struct Case {
    const char* link;
    const char* id;
  };
  const Case cases[] = {
      {"https://apps.apple.com/us/app/knickknack/id1234567890", "1234567890"},
      {"itms-apps://itunes.apple.com/app/id987654", "987654"},
      {"https://apps.apple.com/us/app/", ""},
      {"id12id34", "1234"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    EXPECT_EQ(GameId::IOS_ID(c.link), c.id);
  }
}

TEST_F(AnalyticsGameId, TheAttributionIdIsTheAndroidIdOnEveryPlatform) {
  for (engine::RuntimePlatform platform : {engine::RuntimePlatform::Android, engine::RuntimePlatform::IPhonePlayer}) {
    knk_test::TestEngine eng;
    eng.engine().platform().platform = platform;
    EXPECT_EQ(GameId::ID("https://play.google.com/store/apps/details?id=com.maker.puzzle&hl=en"), "com.maker.puzzle");
    EXPECT_EQ(eng.log().Texts(), std::vector<std::string>{"52 - 68"});
  }
}

}  // namespace
