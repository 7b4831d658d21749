// The first level in the headless runner with its test ads: a hint paid by
// a video, an interstitial closed by its button, a revive paid with cash and
// a declined one, each seen by when the level's end comes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "game/promo/jov_cache.h"
#include "tests/game/promo/promo_fixture.h"
#include "tests/support/binary_test.h"

namespace {

namespace fs = std::filesystem;

class KnickknackAds : public knk_test::BinaryTest {
 protected:
  // Runs the game with `args`; its standard output, or the failure.
  std::string Run(const std::string& args) {
    const knk_test::Outcome run = Exec(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  std::string Data() const { return "--data-dir '" + (dir_ / "data").string() + "'"; }
};

TEST_F(KnickknackAds, AHintAndARevivePaidInTheFirstLevelPutOffItsEndByFifteenAndTwentyFiveSeconds) {
  Run("prefs " + Data() + " set PlayerCash int 50");
  Run("prefs " + Data() + " set Tutorial int 1");  // a returning player: the countdown starts with play
  // The ads come from the splash: a returning player whose earlier launch
  // cached the promotion files, offline now; the script presses Play.
  Run("prefs " + Data() + " set ConsentPopUp int 2");
  Run("prefs " + Data() + " set Initiilzed int 1");
  std::string error;
  ASSERT_TRUE(jov::WriteCacheFile(dir_ / "data" / "JOV_SettingsFile.jov", promo_test::ShippedData(), error)) << error;
  const std::string out = Run("--headless --content '" + std::string(KNK_CONTENT_DIR) + "' " + Data() + " --promo-url " +
                        promo_test::RefusingServer() + " --script '" + KNK_TEST_FIXTURES + "/ads/hint-and-revive.json'");
  // Had the hint or the revive given no time, the level would have ended,
  // with its interstitial, before the line that says the time is not over.
  // The splash reads the cache, and the download of this launch fails; the
  // ads wake there, so the banner loads in the menu's time, before the hint.
  EXPECT_EQ(out,
            "Rate Link https://play.google.com/store/apps/details?id=studio.knickknack.game&hl=en\n"
            "Could not download file: AppRemoteSettingsCouldn't connect to server\n"
            "HandleRewardedAdLoaded event received\n"
            "HandleInterstitialLoaded event received\n"
            "HandleAdLoaded event received\n"
            "Script: asking for a hint\n"
            "HandleRewardedAdOpening event received\n"
            "HandleRewardedAdRewarded event received for 1 Reward\n"
            "HandleRewardedAdClosed event received\n"
            "HandleRewardedAdLoaded event received\n"
            "Script: pausing, which shows an interstitial\n"
            "Checking whether the interstitial is ready\n"
            "Interstitial is ready, showing it\n"
            "HandleInterstitialOpened event received\n"
            "HandleInterstitialClosed event received\n"
            "HandleInterstitialLoaded event received\n"
            "Script: the hint's 15 seconds are not over yet\n"
            "Script: paying for the revive\n"
            "Script: the revive's 25 seconds are not over yet\n"
            "Script: declining the second revive\n"
            "Checking whether the interstitial is ready\n"
            "Interstitial is ready, showing it\n"
            "HandleInterstitialOpened event received\n"
            "Script: end\n");
  EXPECT_EQ(Run("prefs " + Data() + " get PlayerCash"), "0\n");

  // The SDK's log: the hint video watched to its end, the interstitial
  // closed early by its button.
  std::ifstream events(dir_ / "data" / "service-events.jsonl");
  std::string line;
  int watched = 0, closedEarly = 0;
  while (std::getline(events, line)) {
    const auto j = nlohmann::json::parse(line);
    if (j["service"] != "ads" || j["call"] != "AdClosed") continue;
    (j["watched"].get<bool>() ? watched : closedEarly)++;
  }
  EXPECT_EQ(watched, 1);
  EXPECT_EQ(closedEarly, 1);
}

}  // namespace
