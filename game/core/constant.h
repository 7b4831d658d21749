// The names of the saved-progress and settings keys, and the studio's web
// links. Every feature reads and writes the preference store directly with
// these names; nothing caches the saved state.
//
// Key names are compile-time text. Keys that carry a number ("LevelVariant"
// + level, "PlayerUnlocked" + skin) are built with NumberedKey(). The four
// links are plain static strings with the studio's built-in values, so a
// settings file loaded at start-up can replace them.
#pragma once

#include <string>
#include <string_view>

namespace game {

class Constant {
 public:
  Constant() = delete;

  static constexpr std::string_view levelCompleted = "LevelCompleted";
  static constexpr std::string_view totalPlayerUnlocked = "TotalPlayerUnlocked";
  static constexpr std::string_view levelSelected = "LevelSelected";
  static constexpr std::string_view playerSelected = "PlayerSelected";
  static constexpr std::string_view lastRandomSelectedEnv = "LastRandomSelectedEnv";  // kept, never used
  static constexpr std::string_view playerCash = "PlayerCash";
  static constexpr std::string_view playerUnlocked = "PlayerUnlocked";  // + skin index
  static constexpr std::string_view stopButtonPressed = "StopButtonPressed";  // kept, never used
  static constexpr std::string_view rateGame = "RateGame";
  static constexpr std::string_view enableCount = "EnableCount";
  static constexpr std::string_view tutorial = "Tutorial";
  static constexpr std::string_view rateURL = "RateURL";
  static constexpr std::string_view senstivity = "Senstivity";  // kept, never used
  static constexpr std::string_view levelVariant = "LevelVariant";  // + level number
  static constexpr std::string_view levelVariantOldUser = "LevelVariantOldUser";
  static constexpr std::string_view Quality = "Quality";         // kept, never used
  static constexpr std::string_view isQualitySet = "IsQualitySet";  // kept, never used
  static constexpr std::string_view Shadow = "Shadow";           // kept, never used
  static constexpr std::string_view SoundVolume = "Sound";
  static constexpr std::string_view Vibration = "Vibration";

  // The studio's links (a settings file may replace them before use).
  static inline std::string m_MoreGames = "https://play.google.com/store/apps/developer?id=Knickknack+Studio";
  static inline std::string m_PrivacyPolicy = "https://knickknack.studio/privacy-policy";
  static inline std::string m_FacebookShare = "https://knickknack.studio";
  static inline std::string m_FacebookLike = "https://www.facebook.com/knickknackstudio";

  // Ad unit and mediation ids received from the cross-promotion server.
  static constexpr std::string_view AndriodAppId = "AndriodAppId";
  static constexpr std::string_view IosAppId = "IosAppId";
  static constexpr std::string_view AndriodBanner = "AndriodBanner";
  static constexpr std::string_view IosBanner = "IosBanner";
  static constexpr std::string_view AndriodInterstitial = "AndriodInterstitial";
  static constexpr std::string_view IosInterstitial = "IosInterstitial";
  static constexpr std::string_view AndroidRewarded = "AndroidRewarded";
  static constexpr std::string_view IosRewarded = "IosRewarded";
  static constexpr std::string_view Andriod_UAds = "Andriod_UAds";
  static constexpr std::string_view Ios_UAds = "Ios_UAds";
  // 1 once a configuration download has finished while the game waited for it.
  static constexpr std::string_view Initiilzed = "Initiilzed";
};

// A key made of a fixed text and a number in plain decimal digits, with no
// separator or leading zeros: NumberedKey(Constant::levelVariant, 12) is
// "LevelVariant12".
inline std::string NumberedKey(std::string_view prefix, int number) {
  std::string key(prefix);
  key += std::to_string(number);
  return key;
}

}  // namespace game
