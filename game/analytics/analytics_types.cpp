// The analytics component types, by name for scene files.
#include "engine/scene/reflection.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/fb_analytics.h"
#include "game/analytics/init_firebase.h"

namespace game {

void RegisterAnalyticsTypes() {
  engine::Types().Register<AnalyticsManager>();
  engine::Types().Register<InitFireBase>();
  engine::Types().Register<FBAnalytics>();
}

}  // namespace game
