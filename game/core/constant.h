// The saved-progress and settings keys, each with the value a read gives
// while it is absent, and the studio's web links. This is the one table of
// defaults: the game reads and writes the store only through these keys
// (game/core/prefs.h), so no reader can pass a default of its own.
//
// Key names are compile-time text. Keys that carry a number ("LevelVariant"
// + level, "PlayerUnlocked" + skin) are NumberedIntKeys, named with
// NumberedKey(). The four links are plain static strings with the studio's
// built-in values, so a settings file loaded at start-up can replace them.
#pragma once

#include <string>
#include <string_view>

namespace game {

// A saved key and what a read of it gives while it is absent.
struct IntKey {
  std::string_view name;
  int fallback;
};
struct StringKey {
  std::string_view name;
  std::string_view fallback;
};
// A family of keys: the fixed text followed by a number.
struct NumberedIntKey {
  std::string_view prefix;
  int fallback;
};

class Constant {
 public:
  Constant() = delete;

  static constexpr IntKey levelCompleted{"LevelCompleted", 0};
  static constexpr IntKey totalPlayerUnlocked{"TotalPlayerUnlocked", 0};
  static constexpr IntKey levelSelected{"LevelSelected", 1};
  static constexpr IntKey playerSelected{"PlayerSelected", 0};
  static constexpr IntKey lastRandomSelectedEnv{"LastRandomSelectedEnv", 0};  // kept, never used
  static constexpr IntKey playerCash{"PlayerCash", 0};
  static constexpr NumberedIntKey playerUnlocked{"PlayerUnlocked", 0};  // + skin index
  static constexpr IntKey stopButtonPressed{"StopButtonPressed", 0};  // kept, never used
  static constexpr IntKey rateGame{"RateGame", 0};
  static constexpr IntKey enableCount{"EnableCount", 0};
  static constexpr IntKey tutorial{"Tutorial", 0};
  static constexpr StringKey rateURL{"RateURL", ""};
  static constexpr IntKey senstivity{"Senstivity", 0};  // kept, never used
  static constexpr NumberedIntKey levelVariant{"LevelVariant", 0};  // + level number
  static constexpr IntKey levelVariantOldUser{"LevelVariantOldUser", 0};
  static constexpr IntKey Quality{"Quality", 0};         // kept, never used
  static constexpr IntKey isQualitySet{"IsQualitySet", 0};  // kept, never used
  static constexpr IntKey Shadow{"Shadow", 0};           // kept, never used
  static constexpr IntKey SoundVolume{"Sound", 1};
  static constexpr IntKey Vibration{"Vibration", 1};

  // The studio's links (a settings file may replace them before use).
  static inline std::string m_MoreGames = "https://play.google.com/store/apps/developer?id=Knickknack+Studio";
  static inline std::string m_PrivacyPolicy = "https://knickknack.studio/privacy-policy";
  static inline std::string m_FacebookShare = "https://knickknack.studio";
  static inline std::string m_FacebookLike = "https://www.facebook.com/knickknackstudio";

  // Ad unit and mediation ids received from the cross-promotion server.
  static constexpr StringKey AndriodAppId{"AndriodAppId", ""};
  static constexpr StringKey IosAppId{"IosAppId", ""};
  static constexpr StringKey AndriodBanner{"AndriodBanner", ""};
  static constexpr StringKey IosBanner{"IosBanner", ""};
  static constexpr StringKey AndriodInterstitial{"AndriodInterstitial", ""};
  static constexpr StringKey IosInterstitial{"IosInterstitial", ""};
  static constexpr StringKey AndroidRewarded{"AndroidRewarded", ""};
  static constexpr StringKey IosRewarded{"IosRewarded", ""};
  static constexpr StringKey Andriod_UAds{"Andriod_UAds", ""};
  static constexpr StringKey Ios_UAds{"Ios_UAds", ""};
};

// The keys that have no field in Constant: their features use the text.
namespace keys {
inline constexpr IntKey consentPopUp{"ConsentPopUp", 0};
inline constexpr IntKey initialized{"Initiilzed", 0};
inline constexpr IntKey lastAdLoaded{"lastAdLoaded_Jov", 0};
}  // namespace keys

// A key made of a fixed text and a number in plain decimal digits, with no
// separator or leading zeros: NumberedKey(Constant::levelVariant, 12) is
// "LevelVariant12".
inline std::string NumberedKey(std::string_view prefix, int number) {
  std::string key(prefix);
  key += std::to_string(number);
  return key;
}
inline std::string NumberedKey(const NumberedIntKey& family, int number) {
  return NumberedKey(family.prefix, number);
}

}  // namespace game
