// The three ad networks that the stand-in ads SDK mediates. The game only
// hands them the player's consent (and, for one, an age restriction); each
// records what it was given, in the service events file too. Main thread
// only.
#pragma once

#include <optional>

#include "services/common/service_events.h"

namespace services::ads {

// Takes the consent as a GDPR consent metadata entry.
class GdprMetadataNetwork {
 public:
  explicit GdprMetadataNetwork(const ServiceEvents& events) : events_(events) {}
  void SetGdprConsentMetaData(bool consent);
  std::optional<bool> gdprConsent() const { return gdprConsent_; }

 private:
  const ServiceEvents& events_;
  std::optional<bool> gdprConsent_;
};

// Started by the game itself; takes a user-consent flag and an
// age-restricted-user flag.
class ConsentAgeNetwork {
 public:
  explicit ConsentAgeNetwork(const ServiceEvents& events) : events_(events) {}
  void Initialize();
  void SetHasUserConsent(bool consent);
  void SetIsAgeRestrictedUser(bool restricted);
  int initializeCalls() const { return initializeCalls_; }
  std::optional<bool> hasUserConsent() const { return hasUserConsent_; }
  std::optional<bool> isAgeRestrictedUser() const { return isAgeRestrictedUser_; }

 private:
  const ServiceEvents& events_;
  int initializeCalls_ = 0;
  std::optional<bool> hasUserConsent_;
  std::optional<bool> isAgeRestrictedUser_;
};

// Takes a plain consent flag.
class ConsentFlagNetwork {
 public:
  explicit ConsentFlagNetwork(const ServiceEvents& events) : events_(events) {}
  void UpdateConsentStatus(bool consent);
  std::optional<bool> consent() const { return consent_; }

 private:
  const ServiceEvents& events_;
  std::optional<bool> consent_;
};

}  // namespace services::ads
