// The game's analytics tests start from fresh services, a clear cloud flag,
// no requested frame rate and the default store host, with the analytics
// component types registered.
#pragma once

#include <string>

#include "tests/services/services_fixture.h"

namespace knk_test {

class AnalyticsFixture : public ServicesFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The three analytics components on one object named "Analytics".
inline constexpr const char* kAnalyticsScene = R"({"objects": [{"name": "Analytics", "components": [
    {"type": "AnalyticsManager"}, {"type": "InitFireBase"}, {"type": "FBAnalytics"}]}]})";

}  // namespace knk_test
