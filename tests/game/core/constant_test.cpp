// The saved-progress keys: their exact texts (the saved data outlives any
// build) and what a fresh install reads under them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/runtime/facades.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "tests/support/test_engine.h"

namespace {

using game::Constant;
using Key = std::variant<game::IntKey, game::StringKey>;
using Value = std::variant<int, std::string>;

struct KeyCase {
  Key key;            // as the game's code names it
  const char* text;   // as it is saved
  Value fresh;        // what a fresh install reads
};

// What a fresh install reads: level 1, sound and vibration on, no rating
// link, everything else 0.
const std::vector<KeyCase> kFreshReads = {
    {Constant::levelSelected, "LevelSelected", 1},
    {Constant::levelCompleted, "LevelCompleted", 0},
    {Constant::levelVariantOldUser, "LevelVariantOldUser", 0},
    {Constant::tutorial, "Tutorial", 0},
    {Constant::playerCash, "PlayerCash", 0},
    {Constant::playerSelected, "PlayerSelected", 0},
    {Constant::totalPlayerUnlocked, "TotalPlayerUnlocked", 0},
    {Constant::enableCount, "EnableCount", 0},
    {Constant::rateGame, "RateGame", 0},
    {Constant::SoundVolume, "Sound", 1},
    {Constant::Vibration, "Vibration", 1},
    {game::keys::consentPopUp, "ConsentPopUp", 0},
    {game::keys::initialized, "Initiilzed", 0},
    {game::keys::lastAdLoaded, "lastAdLoaded_Jov", 0},
    {Constant::rateURL, "RateURL", std::string()},
    {Constant::AndriodBanner, "AndriodBanner", std::string()},
    {Constant::IosBanner, "IosBanner", std::string()},
    {Constant::AndriodInterstitial, "AndriodInterstitial", std::string()},
    {Constant::IosInterstitial, "IosInterstitial", std::string()},
    {Constant::AndroidRewarded, "AndroidRewarded", std::string()},
    {Constant::IosRewarded, "IosRewarded", std::string()},
};

std::string_view Name(const Key& key) {
  return std::visit([](const auto& k) { return k.name; }, key);
}

Value Read(const Key& key) {
  if (auto* k = std::get_if<game::IntKey>(&key)) return game::Prefs::Get(*k);
  return game::Prefs::Get(std::get<game::StringKey>(key));
}

TEST(ProgressKeys, AFreshInstallReadsTheDefaultsAndSavedValuesReadBackUnderTheSameText) {
  knk_test::TestEngine eng;
  for (const KeyCase& c : kFreshReads) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Name(c.key), c.text);
    EXPECT_EQ(Read(c.key), c.fresh);
  }
  // A value saved under the stored text is what the game's key reads.
  for (const KeyCase& c : kFreshReads) {
    SCOPED_TRACE(c.text);
    if (std::holds_alternative<int>(c.fresh)) {
      engine::PlayerPrefs::SetInt(c.text, 7);
      EXPECT_EQ(Read(c.key), Value(7));
    } else {
      engine::PlayerPrefs::SetString(c.text, "ca-app-pub-1/2");
      EXPECT_EQ(Read(c.key), Value(std::string("ca-app-pub-1/2")));
    }
  }
}

TEST(ProgressKeys, KeysThatCarryANumberAppendItsPlainDigits) {
  struct Case {
    game::NumberedIntKey prefix;
    int number;
    const char* key;
  };
  for (const Case& c : {Case{Constant::levelVariant, 12, "LevelVariant12"}, Case{Constant::levelVariant, 1, "LevelVariant1"},
                        Case{Constant::playerUnlocked, 0, "PlayerUnlocked0"},
                        Case{Constant::playerUnlocked, 105, "PlayerUnlocked105"}})
    EXPECT_EQ(game::NumberedKey(c.prefix, c.number), c.key);

  // A skin never bought reads 0 (no default given): only its designer flag counts.
  knk_test::TestEngine eng;
  EXPECT_EQ(game::Prefs::Get(Constant::playerUnlocked, 3), 0);
  engine::PlayerPrefs::SetInt("PlayerUnlocked3", 1);
  EXPECT_EQ(game::Prefs::Get(Constant::playerUnlocked, 3), 1);
  EXPECT_EQ(game::Prefs::Get(Constant::playerUnlocked, 30), 0);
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
