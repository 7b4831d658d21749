/*
 * Each call stores the value it was given, then writes one service event under its network's own
 * name, so a repeated call overwrites the value but adds another event.
 */
#include "services/ads/mediation_networks.h"

#include <nlohmann/json.hpp>

#include "services/common/service_events.h"

namespace services::ads {

void GdprMetadataNetwork::SetGdprConsentMetaData(bool consent) {
  gdprConsent_ = consent;
  events_.Record("ads-network-gdpr", "SetGdprConsentMetaData", {{"consent", consent}});
}

void ConsentAgeNetwork::Initialize() {
  // Repeats are counted, not blocked: a second Initialize makes this 2 and records a second event.
  ++initializeCalls_;
  events_.Record("ads-network-age", "Initialize", nullptr);
}

void ConsentAgeNetwork::SetHasUserConsent(bool consent) {
  hasUserConsent_ = consent;
  events_.Record("ads-network-age", "SetHasUserConsent", {{"consent", consent}});
}

void ConsentAgeNetwork::SetIsAgeRestrictedUser(bool restricted) {
  isAgeRestrictedUser_ = restricted;
  events_.Record("ads-network-age", "SetIsAgeRestrictedUser", {{"restricted", restricted}});
}

void ConsentFlagNetwork::UpdateConsentStatus(bool consent) {
  consent_ = consent;
  events_.Record("ads-network-flag", "UpdateConsentStatus", {{"consent", consent}});
}

}  // namespace services::ads
