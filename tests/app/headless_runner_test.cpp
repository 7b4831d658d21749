// The knickknack executable end to end: the headless runner and the prefs
// command, run as a player or designer would run them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/promo/promo_fixture.h"
#include "tests/support/binary_test.h"

namespace {

namespace fs = std::filesystem;

using knk_test::Outcome;

class Knickknack : public knk_test::BinaryTest {
 protected:
  std::string Fixtures() const { return std::string(KNK_TEST_FIXTURES) + "/runner"; }
  std::string Headless(const std::string& more) {
    return "--headless --content '" + Fixtures() + "' --data-dir '" + (dir_ / "data").string() + "' " + more;
  }
};

TEST_F(Knickknack, ReplaysAScriptTheSameWayEveryTime) {
  std::string script = Fixtures() + "/probe-script.json";
  Outcome first = Exec(Headless("--seed 7 --script '" + script + "'"));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out,
            "start\n"
            "The Value of : RunnerVisited Is 7\n"
            "Script: no active object at \"Nowhere\"\n"
            "end\n");
  fs::remove_all(dir_ / "data");
  Outcome second = Exec(Headless("--seed 7 --script '" + script + "'"));
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(second.out, first.out);

  // The action wrote its key to the preference store, which the prefs command reads.
  Outcome get = Exec("prefs --data-dir '" + (dir_ / "data").string() + "' get RunnerVisited");
  EXPECT_EQ(get.status, 0) << get.err;
  EXPECT_EQ(get.out, "7\n");
}

TEST_F(Knickknack, ANameWithControlCharactersStaysOnOneLoggedLine) {
  // A name carrying a newline would otherwise forge a line of its own.
  std::ofstream(dir_ / "names.json") << R"([{"at": 0, "press": "Cup\nFoundObject\u0000\t!"}, {"at": 0, "log": "end"}])";
  Outcome run = Exec(Headless("--script '" + (dir_ / "names.json").string() + "'"));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Script: no active object at \"Cup\\nFoundObject\\x00\\t!\" to press\nend\n");
}

TEST_F(Knickknack, PlaysTheShippedShowcaseScript) {
  Outcome run = Exec("--headless --content '" + std::string(KNK_CONTENT_DIR) + "' --data-dir '" + (dir_ / "data").string() +
                     "' --scene-file scenes/Showcase.json --script '" + std::string(KNK_CONTENT_DIR) +
                     "/scripts/showcase.json'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("The Value of : ShowcaseVisited Is 1\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("rror"), std::string::npos) << run.out;  // no error lines from the content
}

// The toy sort level at a phone's size: a ball thrown back by the cars'
// recycling bin, a car taken (the bin is then full), the other car thrown back.
TEST_F(Knickknack, TheSortScriptShowsTheThrowBacksOfAWrongKindAndOfAFullContainer) {
  const std::string content = KNK_CONTENT_DIR;
  Outcome run = Exec("--headless --content '" + content + "' --data-dir '" + (dir_ / "data").string() +
                     "' --scene-file scenes/SortToys.json --screen 720x1280 --script '" + content + "/scripts/sort-wrong-kind.json'");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto at = [&](const char* line) { return run.out.find(line); };
  const size_t wrong = at("Recycling (Car) throws back Ball\n"), took = at("Recycling takes Car (1/1)\n"),
               full = at("Recycling (Car) throws back Car: full\n");
  ASSERT_NE(wrong, std::string::npos) << run.out;
  ASSERT_NE(took, std::string::npos) << run.out;
  ASSERT_NE(full, std::string::npos) << run.out;
  EXPECT_LT(wrong, took);
  EXPECT_LT(took, full);
  EXPECT_EQ(run.out.find("takes Ball"), std::string::npos) << "no other container took the ball: " << run.out;
  EXPECT_EQ(run.out.find("rror"), std::string::npos) << run.out;
}

TEST_F(Knickknack, PlaysFromTheSplashIntoTheFirstLevelUntilTimeRunsOut) {
  std::string content = KNK_CONTENT_DIR;
  promo_test::LoopbackServer promo(promo_test::ServeShipped);  // a first launch online
  Outcome run = Exec("--headless --content '" + content + "' --data-dir '" + (dir_ / "data").string() +
                     "' --promo-url " + promo.base() + " --script '" + content + "/scripts/first-level.json'");
  ASSERT_EQ(run.status, 0) << run.err;
  // Consent, the menu's play button, the loading screen, the level with its
  // tutorial hand, the test ads loading, and at the end of its countdown
  // the revive offer: no cash, so only the video offer, which lapses and
  // loses the level, whose interstitial shows a second later.
  // Online, the consent wakes the cross-promotion manager: the three files
  // come down, the ids and the rating link are written, the ads wake, and
  // the menu's and the loss panel's promotion panels show a sister game.
  EXPECT_EQ(run.out,
            "Script: accepting the consent prompt\n"
            "targeted_Apps is null initializing again wait...\n"
            "Rate Link https://play.google.com/store/apps/details?id=studio.knickknack.game&hl=en\n"
            "HandleRewardedAdLoaded event received\n"
            "HandleInterstitialLoaded event received\n"
            "52 - 81\n"
            "Script: pressing Play in the main menu\n"
            "HandleAdLoaded event received\n"
            "Script: orbiting the camera during the tutorial does nothing\n"
            "Script: tapping the object the hand shows\n"
            "FoundObject\n"
            "Script: orbiting, pinching and panning the camera\n"
            "52 - 83\n"
            "Checking whether the interstitial is ready\n"
            "Interstitial is ready, showing it\n"
            "HandleInterstitialOpened event received\n"
            "HandleInterstitialLoaded event received\n"
            "Script: the revive offer has lapsed and the level is lost\n");
  // The ads object passed the consent on when it woke.
  EXPECT_EQ(Exec("prefs --data-dir '" + (dir_ / "data").string() + "' get ConsentPopUp").out, "2\n");
  EXPECT_EQ(Exec("prefs --data-dir '" + (dir_ / "data").string() + "' get Tutorial").out, "1\n");
}

struct ScriptedWin {
  const char* script;
  const char* expected;  // the whole output
};

class KnickknackWins : public Knickknack, public testing::WithParamInterface<ScriptedWin> {};

// Taps by name find the level's objects and win it; tapping at random costs
// time and blocks finds until the red flash has faded, after which the
// remaining objects are found (had the tap during the flash found its
// teacup, the last tap would find none left and log an error).
TEST_P(KnickknackWins, TappingTheTeacupsByNameWinsTheFirstLevel) {
  std::string content = KNK_CONTENT_DIR;
  const std::string data = (dir_ / "data").string();
  promo_test::LoopbackServer promo(promo_test::ServeShipped);  // a first launch online
  Outcome run = Exec("--headless --content '" + content + "' --data-dir '" + data + "' --promo-url " +
                     promo.base() + " --script '" + content + "/scripts/" + GetParam().script + "'");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, GetParam().expected);
  EXPECT_EQ(Exec("prefs --data-dir '" + data + "' get LevelCompleted").out, "1\n");
  EXPECT_EQ(Exec("prefs --data-dir '" + data + "' get PlayerCash").out, "10\n");
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, KnickknackWins,
    testing::Values(ScriptedWin{"win-first-level.json",
                                "targeted_Apps is null initializing again wait...\n"
                                "Rate Link https://play.google.com/store/apps/details?id=studio.knickknack.game&hl=en\n"
                                "HandleRewardedAdLoaded event received\n"
                                "HandleInterstitialLoaded event received\n"
                                "52 - 81\n"
                                "HandleAdLoaded event received\n"
                                "Script: tapping the five teacups\n"
                                "FoundObject\n"
                                "52 - 83\n"
                                "Script: the win panel is up\n"},
                    ScriptedWin{"rapid-taps.json",
                                "targeted_Apps is null initializing again wait...\n"
                                "Rate Link https://play.google.com/store/apps/details?id=studio.knickknack.game&hl=en\n"
                                "HandleRewardedAdLoaded event received\n"
                                "HandleInterstitialLoaded event received\n"
                                "52 - 81\n"
                                "HandleAdLoaded event received\n"
                                "FoundObject\n"
                                "Script: four taps on the floor within a second\n"
                                "Red flash from (0.90, 0.05, 0.05, 0.00)\n"
                                "Rapid taps: 5 seconds off the clock, finds cool down until the red fades\n"
                                "Script: a teacup tapped during the red flash is not found\n"
                                "Script: the flash has faded: the four teacups left\n"
                                "52 - 83\n"
                                "Checking whether the interstitial is ready\n"
                                "Interstitial is ready, showing it\n"
                                "HandleInterstitialOpened event received\n"
                                "Script: won\n"}),
    [](const testing::TestParamInfo<ScriptedWin>& i) { return i.index == 0 ? "Unhurried" : "AfterARapidTapPenalty"; });

TEST_F(Knickknack, RunsTheDemoScenesOutsideTheBuildWithoutErrors) {
  for (const char* scene : {"scenes/Pointers.json", "scenes/Showcase.json"}) {
    Outcome run = Exec("--headless --content '" + std::string(KNK_CONTENT_DIR) + "' --data-dir '" +
                       (dir_ / "data").string() + "' --scene-file " + scene + " --seconds 5");
    EXPECT_EQ(run.status, 0) << scene << "\n" << run.err;
    EXPECT_EQ(run.out, "") << scene;  // the demo effects run silently
  }
}

TEST_F(Knickknack, RefusesMalformedScriptsAndOptionsWithStatus2) {
  std::ofstream(dir_ / "bad.json") << R"({"steps": [{"at": 0, "log": "ok"}, {"at": 1, "touch": {"id": 0}}]})";
  Outcome bad = Exec(Headless("--script '" + (dir_ / "bad.json").string() + "'"));
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("step 2: \"touch\" needs \"phase\""), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "");  // refused before the game starts

  for (const char* args : {"--screen 10by20", "--dt 0", "--scene -1", "--platform Amiga", "--frobnicate",
                           "--safe-area 100,60", "--safe-area 100,60,0,-1", "--safe-area nan,0,0,0",
                           "--safe-area 1000,920,0,0"}) {
    Outcome r = Exec(Headless(args));
    EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
  }
  // Numbers that pass a range check without being numbers would run for
  // ever; the refusal is one short line.
  for (const char* args : {"--dt nan", "--seconds nan", "--at nan", "--seconds inf", "--dt -inf", "--every nan",
                           "--seconds 1e999"}) {
    Outcome r = Exec(Headless(args));
    EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
    EXPECT_LT(r.err.size(), 200u) << r.err;
    EXPECT_EQ(r.out, "") << args;
  }
  // An empty folder name is not the player's own data folder.
  for (const char* args : {"--headless --data-dir '' --seconds 0.1", "prefs --data-dir '' list"}) {
    Outcome r = Exec(args);
    EXPECT_EQ(r.status, 2) << args << "\n" << r.err;
    EXPECT_NE(r.err.find("--data-dir: the folder name is empty"), std::string::npos) << r.err;
  }
}

TEST_F(Knickknack, ASecondCopyOnTheSameDataFolderStepsAsideAndToolsMayStillRead) {
  const std::string data = (dir_ / "data").string();
  ASSERT_EQ(Exec("prefs --data-dir '" + data + "' set PlayerCash int 40").status, 0);
  // The first copy plays until it is stopped; the test waits until it holds
  // the folder's lock.
  const std::string first = std::string("'") + KNK_BINARY + "' " + Headless("--scene 0") + " >'" + (dir_ / "first.log").string() + "' 2>&1 & echo $!";
  Outcome started = Shell(first);
  const std::string pid = started.out.substr(0, started.out.find('\n'));
  ASSERT_FALSE(pid.empty());
  auto stopFirst = [this, pid] { Shell("kill " + pid + "; while kill -0 " + pid + " 2>/dev/null; do sleep 0.05; done"); };
  struct Guard {
    std::function<void()> stop;
    ~Guard() {
      if (stop) stop();
    }
  } guard{stopFirst};
  const std::string held = "flock -n '" + data + "/knickknack.lock' true";
  bool locked = false;
  for (int i = 0; i < 500 && !locked; ++i) {
    locked = Shell(held).status != 0;
    if (!locked) usleep(20'000);  // waiting on another process, not on game time
  }
  ASSERT_TRUE(locked) << "the first copy never took the folder: " << knk_test::Slurp(dir_ / "first.log");

  Outcome second = Exec(Headless("--scene 0 --seconds 0.1"));
  EXPECT_EQ(second.status, 4) << second.err;
  EXPECT_NE(second.err.find("another copy of the game is already running on the data folder " + data),
            std::string::npos)
      << second.err;
  EXPECT_EQ(second.out, "");
  Outcome read = Exec("prefs --data-dir '" + data + "' get PlayerCash");
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "40\n");
  Outcome write = Exec("prefs --data-dir '" + data + "' set PlayerCash int 9000");
  EXPECT_EQ(write.status, 4) << write.err;

  std::exchange(guard.stop, nullptr)();
  EXPECT_EQ(Exec(Headless("--scene 0 --seconds 0.1")).status, 0);  // free again once it has gone
  EXPECT_EQ(Exec("prefs --data-dir '" + data + "' get PlayerCash").out, "40\n");
}

TEST_F(Knickknack, ReportsAScenesThatCannotStart) {
  Outcome broken = Exec(Headless("--scene 1 --seconds 1"));
  EXPECT_EQ(broken.status, 3);
  EXPECT_NE(broken.out.find("Broken.json: not valid JSON"), std::string::npos) << broken.out;
  Outcome missing = Exec(Headless("--scene 5 --seconds 1"));
  EXPECT_EQ(missing.status, 3);
  EXPECT_NE(missing.out.find("the build has 2 scenes"), std::string::npos) << missing.out;
}

// With a sound driver the first level's music comes out (the disk driver
// writes it to the data folder); a driver that cannot open leaves the game
// silent with one line, and it plays on as it would without sound.
TEST_F(Knickknack, PlaysSoundOnTheDriverItIsGiven) {
  auto level = [&](const std::string& data) {
    return "--headless --content '" + std::string(KNK_CONTENT_DIR) + "' --data-dir '" + (dir_ / data).string() +
           "' --scene 2 --seconds 0.3 ";
  };
  Outcome silent = Exec(level("silent"));
  ASSERT_EQ(silent.status, 0) << silent.err;
  EXPECT_FALSE(fs::exists(dir_ / "silent" / "audio-out.raw"));

  Outcome disk = Exec(level("disk") + "--audio disk");
  ASSERT_EQ(disk.status, 0) << disk.err;
  EXPECT_EQ(disk.out, silent.out);
  std::ifstream raw(dir_ / "disk" / "audio-out.raw", std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  EXPECT_GT(bytes.size(), 44100u * 4 / 10) << "about a third of a second of 44.1 kHz stereo";
  EXPECT_NE(std::count(bytes.begin(), bytes.end(), '\0'), static_cast<std::ptrdiff_t>(bytes.size())) << "music";

  Outcome none = Exec(level("none") + "--audio no-such-driver");
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out,
            "Audio: the \"no-such-driver\" sound driver cannot be opened (Audio target 'no-such-driver' not "
            "available); the game plays silent\n" +
                silent.out);
}

TEST_F(Knickknack, PrefsCommandReadsAndWritesTheStore) {
  std::string prefs = "prefs --data-dir '" + (dir_ / "data").string() + "' ";
  EXPECT_EQ(Exec(prefs + "set PlayerCash int 500").status, 0);
  EXPECT_EQ(Exec(prefs + "set Volume float 0.5").status, 0);
  EXPECT_EQ(Exec(prefs + "set RateURL string 'https://example.com/rate me'").status, 0);
  Outcome list = Exec(prefs + "list");
  EXPECT_EQ(list.out, "PlayerCash\tint\t500\nRateURL\tstring\thttps://example.com/rate me\nVolume\tfloat\t0.5\n");

  Outcome missing = Exec(prefs + "get Nothing");
  EXPECT_EQ(missing.status, 5);
  EXPECT_NE(missing.err.find("\"Nothing\" is not set"), std::string::npos);

  for (const char* bad : {"set PlayerCash int 5x", "set PlayerCash int 99999999999", "set Volume float abc",
                          "set PlayerCash long 5", "get", "fly"}) {
    Outcome r = Exec(prefs + bad);
    EXPECT_EQ(r.status, 2) << bad;
  }
  EXPECT_EQ(Exec(prefs + "get PlayerCash").out, "500\n");  // refused sets changed nothing
}

}  // namespace
