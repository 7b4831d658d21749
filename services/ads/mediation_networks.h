// The three ad networks that the stand-in ads SDK mediates. The game only
// hands them the player's consent (and, for one, an age restriction); each
// records what it was given, in the service events file too. Main thread
// only.
#pragma once

#include <optional>

namespace services::ads {

// Takes the consent as a GDPR consent metadata entry.
class GdprMetadataNetwork {
 public:
  static GdprMetadataNetwork& Instance();
  void SetGdprConsentMetaData(bool consent);
  std::optional<bool> gdprConsent() const { return gdprConsent_; }
  void Reset() { *this = {}; }

 private:
  std::optional<bool> gdprConsent_;
};

// Started by the game itself; takes a user-consent flag and an
// age-restricted-user flag.
class ConsentAgeNetwork {
 public:
  static ConsentAgeNetwork& Instance();
  void Initialize();
  void SetHasUserConsent(bool consent);
  void SetIsAgeRestrictedUser(bool restricted);
  int initializeCalls() const { return initializeCalls_; }
  std::optional<bool> hasUserConsent() const { return hasUserConsent_; }
  std::optional<bool> isAgeRestrictedUser() const { return isAgeRestrictedUser_; }
  void Reset() { *this = {}; }

 private:
  int initializeCalls_ = 0;
  std::optional<bool> hasUserConsent_;
  std::optional<bool> isAgeRestrictedUser_;
};

// Takes a plain consent flag.
class ConsentFlagNetwork {
 public:
  static ConsentFlagNetwork& Instance();
  void UpdateConsentStatus(bool consent);
  std::optional<bool> consent() const { return consent_; }
  void Reset() { *this = {}; }

 private:
  std::optional<bool> consent_;
};

}  // namespace services::ads
