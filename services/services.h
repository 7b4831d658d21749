// The stand-ins for the phone's SDKs and devices, one of each, for one run
// of the game: the ads SDK and its mediation networks, the progression and
// cloud analytics, the social SDK, the install attribution, the vibrator
// and the link opener, with the main-thread queue their answers come
// through.
//
// Who owns it: the app makes one for each run (the window, headless and bot
// runners) and a test makes its own (tests/support/test_engine.h), before
// the engine, and hands it to the engine (AttachTo). Game code reaches it
// through its component's engine: services::Of(engine()).vibration().
//
// The services serve one engine at a time: its clock stamps their events,
// its data folder holds the events file, its frame delivers their answers.
// When the engine's world ends they stop serving it (lines are no longer
// written, answers still queued are dropped) and may be handed to another.
// Dropping the services before their engine is allowed too: they leave it
// first. The workers of the ads SDK and the cloud analytics are joined when
// the services go; ad objects the game still holds then turn inert.
#pragma once

#include <memory>

#include "services/ads/mediation_networks.h"
#include "services/ads/mobile_ads.h"
#include "services/analytics/cloud_analytics.h"
#include "services/analytics/progression_analytics.h"
#include "services/attribution/attribution_sdk.h"
#include "services/common/main_thread_queue.h"
#include "services/common/service_events.h"
#include "services/platform/link_opener.h"
#include "services/platform/vibration.h"
#include "services/social/social_sdk.h"

namespace engine {
class Engine;
}

namespace services {

class Services {
 public:
  Services();
  ~Services();
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;

  // From now until its world ends (or these services go), `engine` is
  // served, and its components find these through services::Of. Main thread.
  void AttachTo(engine::Engine& engine);
  engine::Engine* engine() const { return events_.engine(); }
  const ServiceEvents& events() const { return events_; }

  MainThreadQueue& queue() { return queue_; }
  ads::MobileAds& ads() { return *ads_; }
  ads::GdprMetadataNetwork& gdprNetwork() { return gdprNetwork_; }
  ads::ConsentAgeNetwork& ageNetwork() { return ageNetwork_; }
  ads::ConsentFlagNetwork& flagNetwork() { return flagNetwork_; }
  ProgressionAnalytics& progression() { return progression_; }
  CloudAnalytics& cloud() { return cloud_; }
  SocialSdk& social() { return social_; }
  AttributionSdk& attribution() { return attribution_; }
  Vibration& vibration() { return vibration_; }
  LinkOpener& links() { return links_; }

 private:
  // Hears the served engine's world end.
  class Presence;
  void Leave();

  // First made, last gone: everything below records through it, and the
  // workers of the SDKs below post to the queue until they are joined.
  ServiceEvents events_;
  MainThreadQueue queue_;
  // Shared so that ad objects and the SDK's own objects in the engine's
  // world can hold it weakly: they outlive it as no-ops.
  std::shared_ptr<ads::MobileAds> ads_;
  ads::GdprMetadataNetwork gdprNetwork_;
  ads::ConsentAgeNetwork ageNetwork_;
  ads::ConsentFlagNetwork flagNetwork_;
  ProgressionAnalytics progression_;
  CloudAnalytics cloud_;
  SocialSdk social_;
  AttributionSdk attribution_;
  Vibration vibration_;
  LinkOpener links_;
  std::unique_ptr<Presence> presence_;
};

// The services handed to `engine`. An engine running the game always has
// them; one without is a fault of whoever made it, and this throws
// std::logic_error saying so.
Services& Of(engine::Engine& engine);

}  // namespace services
