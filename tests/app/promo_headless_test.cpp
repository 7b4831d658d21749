// The cross-promotion client in the headless game, as a player meets it:
// a first launch online against `knickknack promo-server`, a second launch
// offline, and a first launch offline.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/binary_test.h"

namespace {

namespace fs = std::filesystem;

// `knickknack promo-server --port 0` for the life of the test.
class PromoServerProcess {
 public:
  // Starts the server with its standard output tied to a pipe and blocks until the first line is
  // complete, because the port is chosen at start and can only be learned from that line. When the
  // pipe fails, the program cannot be run or the line begins differently, url_ stays empty, which
  // the test checks before going on.
  PromoServerProcess() {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      execl(KNK_BINARY, KNK_BINARY, "promo-server", "--port", "0", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and stdio flushing that this
      // forked copy of the test process would otherwise run a second time.
      _exit(127);
    }
    // The parent has to give up its write end before reading: while it holds one, a child that
    // dies without printing a newline would never produce end-of-file, and the read loop would
    // hang.
    close(out[1]);
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);  // later request lines go nowhere
    const std::string prefix = "Serving the promotion files on ";
    if (line.rfind(prefix, 0) == 0) url_ = line.substr(prefix.size());
  }
  ~PromoServerProcess() {
    // The guard matters, since kill with a pid of -1 signals every process the user may signal.
    // Waiting afterwards reaps the child, so the server has ended by the time the enclosing block
    // is left.
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

class KnickknackPromo : public knk_test::BinaryTest {
 protected:
  // Launches that pass the same data name share saved state, which is how a second launch finds
  // the first one's cache. An empty promoUrl leaves the option out altogether.
  std::string Launch(const std::string& data, const std::string& promoUrl) {
    knk_test::Outcome run = Exec("--headless --content '" + std::string(KNK_CONTENT_DIR) + "' --data-dir '" +
                                 (dir_ / data).string() + "'" + (promoUrl.empty() ? "" : " --promo-url " + promoUrl) +
                                 " --script '" + KNK_TEST_FIXTURES + "/promo/menu-install.json'");
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
  }
  // Reads through a separate process, so it sees what the game saved to disk rather than what it
  // held in memory. The output keeps its newline: a stored 1 comes back as "1\n".
  std::string Pref(const std::string& data, const std::string& key) {
    return Exec("prefs --data-dir '" + (dir_ / data).string() + "' get " + key).out;
  }
  // The added newline ties the match to the end of a line but not to its start, so text in front
  // of the expected part is accepted.
  static bool Has(const std::string& out, const std::string& line) {
    return out.find(line + "\n") != std::string::npos;
  }
};

TEST_F(KnickknackPromo, OnlineTheMenuShowsASisterGameAndOfflineTheCacheOrNothingServes) {
  const std::string rate = "https://play.google.com/store/apps/details?id=studio.knickknack.game&hl=en";
  {
    PromoServerProcess server;
    ASSERT_FALSE(server.url().empty()) << "the promotion server did not start";
    const std::string online = Launch("player", server.url());
    EXPECT_TRUE(Has(online, "Rate Link " + rate)) << online;
    EXPECT_TRUE(Has(online, "HandleAdLoaded event received")) << "the menu's banner";
    EXPECT_TRUE(Has(online,
                    "Store link https://play.google.com/store/apps/details?id=studio.knickknack.teapottower"
                    "&c=Native&af_sub1=Main%20Menu&custom_para=Native"))
        << online;
  }
  EXPECT_EQ(Pref("player", "Initiilzed"), "1\n");
  EXPECT_EQ(Pref("player", "AndroidRewarded"), "test-rewarded\n");
  EXPECT_EQ(Pref("player", "RateURL"), rate + "\n");
  EXPECT_TRUE(fs::exists(dir_ / "player" / "JOV_SettingsFile.jov"));

  // The server is gone: the cache of the first launch serves, at once.
  const std::string second = Launch("player", "http://127.0.0.1:1");
  EXPECT_TRUE(Has(second, "Rate Link " + rate)) << second;
  EXPECT_TRUE(Has(second, "Could not download file: AppRemoteSettingsCouldn't connect to server")) << second;
  EXPECT_TRUE(Has(second, "HandleAdLoaded event received")) << second;
  EXPECT_TRUE(Has(second, "Script: no active object at \"Canvas/Menu/NativeAd/AdHolder/Install\" to press"))
      << "no creatives without this launch's download";

  // A first launch that never reaches the server: no ids, no ads.
  const std::string offline = Launch("newcomer", "");
  // Searches for a fragment instead of a whole line, so an event of any name would fail the check.
  EXPECT_EQ(offline.find("event received"), std::string::npos) << offline;
  EXPECT_EQ(offline.find("Rate Link"), std::string::npos) << offline;
  EXPECT_EQ(Pref("newcomer", "Initiilzed"), "");  // never written
  EXPECT_EQ(Pref("newcomer", "AndroidRewarded"), "");
  EXPECT_FALSE(fs::exists(dir_ / "newcomer" / "JOV_SettingsFile.jov"));
}

}  // namespace
