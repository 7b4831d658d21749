#include "tests/game/analytics/analytics_fixture.h"

#include "game/analytics/fb_analytics.h"
#include "game/analytics/game_id.h"
#include "game/analytics/init_firebase.h"

namespace game {
void RegisterAnalyticsTypes();
}

namespace knk_test {
namespace {
void Clean() {
  game::InitFireBase::isFireBaseInitialized = false;
  game::SetApplicationTargetFrameRate(-1);
  game::GameId::SetStoreHost(game::GameId::kDefaultStoreHost);
}
}  // namespace

void AnalyticsFixture::SetUp() {
  ServicesFixture::SetUp();  // joins any cloud check left running before the flag is cleared
  Clean();
  game::RegisterAnalyticsTypes();
}

void AnalyticsFixture::TearDown() {
  ServicesFixture::TearDown();
  Clean();
}

}  // namespace knk_test
