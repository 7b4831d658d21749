// The saved-progress keys: their exact texts (the saved data outlives any
// build) and what a fresh install reads under them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/runtime/facades.h"
#include "game/core/constant.h"
#include "tests/support/test_engine.h"

namespace {

using game::Constant;
using Value = std::variant<int, std::string>;

struct KeyCase {
  std::string_view key;   // as the game's code names it
  const char* text;       // as it is saved
  Value defaultOnRead;    // what the readers pass
  Value fresh;            // what a fresh install reads
};

// Each read the way its feature makes it: "LevelSelected" with default 1,
// "Sound" and "Vibration" with 1, "RateURL" with no default, the others 0.
const std::vector<KeyCase> kFreshReads = {
    {Constant::levelSelected, "LevelSelected", 1, 1},
    {Constant::levelCompleted, "LevelCompleted", 0, 0},
    {Constant::levelVariantOldUser, "LevelVariantOldUser", 0, 0},
    {Constant::tutorial, "Tutorial", 0, 0},
    {Constant::playerCash, "PlayerCash", 0, 0},
    {Constant::playerSelected, "PlayerSelected", 0, 0},
    {Constant::totalPlayerUnlocked, "TotalPlayerUnlocked", 0, 0},
    {Constant::enableCount, "EnableCount", 0, 0},
    {Constant::rateGame, "RateGame", 0, 0},
    {Constant::SoundVolume, "Sound", 1, 1},
    {Constant::Vibration, "Vibration", 1, 1},
    {"ConsentPopUp", "ConsentPopUp", 0, 0},
    {"Initiilzed", "Initiilzed", 0, 0},
    {"lastAdLoaded_Jov", "lastAdLoaded_Jov", 0, 0},
    {Constant::rateURL, "RateURL", std::string(), std::string()},
    {Constant::AndriodBanner, "AndriodBanner", std::string(), std::string()},
    {Constant::IosBanner, "IosBanner", std::string(), std::string()},
    {Constant::AndriodInterstitial, "AndriodInterstitial", std::string(), std::string()},
    {Constant::IosInterstitial, "IosInterstitial", std::string(), std::string()},
    {Constant::AndroidRewarded, "AndroidRewarded", std::string(), std::string()},
    {Constant::IosRewarded, "IosRewarded", std::string(), std::string()},
};

Value Read(std::string_view key, const Value& defaultOnRead) {
  if (auto* i = std::get_if<int>(&defaultOnRead)) return engine::PlayerPrefs::GetInt(key, *i);
  return engine::PlayerPrefs::GetString(key, std::get<std::string>(defaultOnRead));
}

TEST(ProgressKeys, AFreshInstallReadsTheDefaultsAndSavedValuesReadBackUnderTheSameText) {
  knk_test::TestEngine eng;
  for (const KeyCase& c : kFreshReads) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.key, c.text);
    EXPECT_EQ(Read(c.key, c.defaultOnRead), c.fresh);
  }
  // A value saved under the stored text is what the game's key reads.
  for (const KeyCase& c : kFreshReads) {
    SCOPED_TRACE(c.text);
    if (std::holds_alternative<int>(c.fresh)) {
      engine::PlayerPrefs::SetInt(c.text, 7);
      EXPECT_EQ(Read(c.key, c.defaultOnRead), Value(7));
    } else {
      engine::PlayerPrefs::SetString(c.text, "ca-app-pub-1/2");
      EXPECT_EQ(Read(c.key, c.defaultOnRead), Value(std::string("ca-app-pub-1/2")));
    }
  }
}

TEST(ProgressKeys, KeysThatCarryANumberAppendItsPlainDigits) {
  struct Case {
    std::string_view prefix;
    int number;
    const char* key;
  };
  for (const Case& c : {Case{Constant::levelVariant, 12, "LevelVariant12"}, Case{Constant::levelVariant, 1, "LevelVariant1"},
                        Case{Constant::playerUnlocked, 0, "PlayerUnlocked0"},
                        Case{Constant::playerUnlocked, 105, "PlayerUnlocked105"}})
    EXPECT_EQ(game::NumberedKey(c.prefix, c.number), c.key);

  // A skin never bought reads 0 (no default given): only its designer flag counts.
  knk_test::TestEngine eng;
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::NumberedKey(Constant::playerUnlocked, 3)), 0);
  engine::PlayerPrefs::SetInt("PlayerUnlocked3", 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::NumberedKey(Constant::playerUnlocked, 3)), 1);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(game::NumberedKey(Constant::playerUnlocked, 30)), 0);
}

TEST(ProgressKeys, TheStudioLinksAreSecureAndCanBeReplaced) {
  for (std::string* link :
       {&Constant::m_MoreGames, &Constant::m_PrivacyPolicy, &Constant::m_FacebookShare, &Constant::m_FacebookLike})
    EXPECT_EQ(link->rfind("https://", 0), 0u) << *link;
  const std::string builtIn = Constant::m_PrivacyPolicy;
  Constant::m_PrivacyPolicy = "https://example.org/privacy";
  EXPECT_EQ(Constant::m_PrivacyPolicy, "https://example.org/privacy");
  Constant::m_PrivacyPolicy = builtIn;
}

}  // namespace
