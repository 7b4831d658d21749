/*
 * Puts the services back to their first state one after another. Cloud analytics comes first
 * because its reset joins the check threads: a completion already running on one of them ends
 * before the queue and the other services are reset, so it cannot leave anything behind in them.
 */
#include "services/common/reset_for_tests.h"

#include "services/ads/mediation_networks.h"
#include "services/ads/mobile_ads.h"
#include "services/analytics/cloud_analytics.h"
#include "services/analytics/progression_analytics.h"
#include "services/attribution/attribution_sdk.h"
#include "services/common/main_thread_queue.h"
#include "services/platform/link_opener.h"
#include "services/platform/vibration.h"
#include "services/social/social_sdk.h"

namespace services {

void ResetAllForTests() {
  CloudAnalytics::Instance().Reset();
  ads::MobileAds::Instance().Reset();
  ads::GdprMetadataNetwork::Instance().Reset();
  ads::ConsentAgeNetwork::Instance().Reset();
  ads::ConsentFlagNetwork::Instance().Reset();
  MainThreadQueue::Instance().Reset();
  ProgressionAnalytics::Instance().Reset();
  SocialSdk::Instance().Reset();
  AttributionSdk::Instance().Reset();
  Vibration::Instance().Reset();
  LinkOpener::Instance().Reset();
}

}  // namespace services
