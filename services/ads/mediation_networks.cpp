#include "services/ads/mediation_networks.h"

#include <nlohmann/json.hpp>

#include "services/common/service_events.h"

namespace services::ads {

GdprMetadataNetwork& GdprMetadataNetwork::Instance() {
  static GdprMetadataNetwork network;
  return network;
}

void GdprMetadataNetwork::SetGdprConsentMetaData(bool consent) {
  gdprConsent_ = consent;
  RecordServiceEvent("ads-network-gdpr", "SetGdprConsentMetaData", {{"consent", consent}});
}

ConsentAgeNetwork& ConsentAgeNetwork::Instance() {
  static ConsentAgeNetwork network;
  return network;
}

void ConsentAgeNetwork::Initialize() {
  ++initializeCalls_;
  RecordServiceEvent("ads-network-age", "Initialize", nullptr);
}

void ConsentAgeNetwork::SetHasUserConsent(bool consent) {
  hasUserConsent_ = consent;
  RecordServiceEvent("ads-network-age", "SetHasUserConsent", {{"consent", consent}});
}

void ConsentAgeNetwork::SetIsAgeRestrictedUser(bool restricted) {
  isAgeRestrictedUser_ = restricted;
  RecordServiceEvent("ads-network-age", "SetIsAgeRestrictedUser", {{"restricted", restricted}});
}

ConsentFlagNetwork& ConsentFlagNetwork::Instance() {
  static ConsentFlagNetwork network;
  return network;
}

void ConsentFlagNetwork::UpdateConsentStatus(bool consent) {
  consent_ = consent;
  RecordServiceEvent("ads-network-flag", "UpdateConsentStatus", {{"consent", consent}});
}

}  // namespace services::ads
