// The attribution stand-in: impressions are kept as sent; a store opening
// answers its target with a link in the next frame, never inside the call,
// with every piece of the link encoded; a target gone by then gets nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "services/attribution/attribution_sdk.h"
#include "tests/services/services_fixture.h"
#include "tests/support/test_engine.h"

namespace {

using ServicesAttribution = knk_test::ServicesFixture;
using services::AttributionSdk;

// Stands in for a game component that receives store links, and keeps those it is handed. The
// tests put it on an object, pass it to the SDK as the target and step the engine; being a
// component, it goes away with its object, which is how the last test loses a target between
// request and answer. Keeping a list instead of the last link lets a test see a missing or doubled
// delivery.
class LinkCatcher : public engine::Component, public services::StoreLinkReceiver {
 public:
  static constexpr const char* kTypeName = "LinkCatcher";
  static void Reflect(engine::Reflector<LinkCatcher>&) {}
  void onOpenStoreLinkGenerated(const std::string& link) override { links.push_back(link); }
  std::vector<std::string> links;
};

TEST_F(ServicesAttribution, ImpressionsAreKeptAsSent) {
  knk_test::TestEngine eng;
  // Two frames run first, so the frame expected below, 2, differs from that of an engine that has
  // not stepped.
  eng.Step(2);
  AttributionSdk& sdk = knk_test::CurrentServices().attribution();
  sdk.RecordCrossPromoteImpression("com.maker.blocks", "Native", {{"af_sub1", "Game Play"}, {"custom_param", "val2"}});
  ASSERT_EQ(sdk.impressions().size(), 1u);
  const AttributionSdk::Impression& seen = sdk.impressions()[0];
  EXPECT_EQ(seen.appId, "com.maker.blocks");
  EXPECT_EQ(seen.campaign, "Native");
  EXPECT_EQ(seen.params, (AttributionSdk::Params{{"af_sub1", "Game Play"}, {"custom_param", "val2"}}));
  EXPECT_EQ(seen.at.frame, 2u);
}

TEST_F(ServicesAttribution, TheStoreLinkReachesItsTargetInTheNextFrame) {
  struct Case {
    const char* appId;
    AttributionSdk::Params params;
    const char* link;
  };
  // The link is the app id, then the campaign as c, then the parameters in the order shown. In the
  // last row an unencoded & would end the id and add a second c, and # would turn the rest into a
  // fragment; encoded as %26, %3D and %23 they stay part of the id.
  const Case cases[] = {
      {"com.maker.blocks", {{"af_sub1", "Main Menu"}, {"custom_para", "Native"}},
       "https://play.google.com/store/apps/details?id=com.maker.blocks&c=Native&af_sub1=Main%20Menu&custom_para=Native"},
      // The new-game button of a game with nothing to promote.
      {"", {{"af_sub1", "MainMenu"}, {"custom_para", "Native"}},
       "https://play.google.com/store/apps/details?id=&c=Native&af_sub1=MainMenu&custom_para=Native"},
      // Pieces from downloaded configuration cannot add to the link.
      {"x&c=other#top", {{"af_sub1", "a=b&c"}},
       "https://play.google.com/store/apps/details?id=x%26c%3Dother%23top&c=Native&af_sub1=a%3Db%26c"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.appId);
    knk_test::TestEngine eng;
    AttributionSdk& sdk = knk_test::CurrentServices().attribution();
    auto* catcher = eng.world().CreateObject("Panel").AddComponent<LinkCatcher>();
    sdk.AttributeAndOpenStore(c.appId, "Native", c.params, *catcher);
    EXPECT_TRUE(catcher->links.empty());
    // The request is recorded at once, before its answer; delivered turns true only when the link
    // has reached the target.
    ASSERT_EQ(sdk.storeRequests().size(), 1u);
    EXPECT_EQ(sdk.storeRequests()[0].params, c.params);
    EXPECT_FALSE(sdk.storeRequests()[0].delivered);
    eng.Step(1);
    // Comparing the whole list also checks that the link came exactly once.
    EXPECT_EQ(catcher->links, std::vector<std::string>{c.link});
    EXPECT_TRUE(sdk.storeRequests()[0].delivered);
  }
}

TEST_F(ServicesAttribution, ATargetDestroyedBeforeTheAnswerGetsNothing) {
  knk_test::TestEngine eng;
  engine::GameObject& panel = eng.world().CreateObject("Panel");
  auto* catcher = panel.AddComponent<LinkCatcher>();
  knk_test::CurrentServices().attribution().AttributeAndOpenStore("com.maker.blocks", "Native", {}, *catcher);
  // Destroyed after the request but before a frame has run, while the answer is still pending. The
  // catcher goes with its panel and must not be read from here on, so the test looks at the log
  // and the delivered flag instead.
  eng.world().DestroyImmediate(panel);
  // One frame more than a delivery takes.
  eng.Step(2);
  EXPECT_TRUE(eng.log().Contains("Store link not delivered: its receiver is gone"));
  EXPECT_FALSE(knk_test::CurrentServices().attribution().storeRequests()[0].delivered);
}

}  // namespace
