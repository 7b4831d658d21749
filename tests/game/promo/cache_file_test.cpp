// The promotion cache file: every field comes back as written; a file that
// is cut off, damaged, of a later version or of another kind reads as no
// cache at all, with one logged line; and a kill during a write leaves the
// old cache or the new one, never a mix.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "game/promo/jov_cache.h"
#include "tests/game/promo/promo_fixture.h"

namespace {

using namespace promo_test;

// Starts from the shipped record and adds the values most easily lost in a byte format: an empty
// text, a zero byte inside a text, non-ASCII characters and empty lists.
jov::JOV_Data Odd() {
  jov::JOV_Data d = ShippedData();
  d.remoteSettings_JOV.admobGPBanner = "";  // an empty id stays empty
  // The explicit length keeps the zero byte: 4 + 1 + 4 = 9 characters. Built from the literal
  // alone, the string would end after "with".
  d.remoteSettings_JOV.unityAdsIOS = std::string("with\0zero", 9);
  d.appsList.gameList.push_back({"Teapot Tower \xE2\x98\x95", "", "https://apps.apple.com/app/x/id1", {}});
  d.creativeGroup.appNames_IOS.clear();
  return d;
}

TEST(PromoCache, EveryFieldComesBackAsWritten) {
  ScratchFolder dir;
  const auto file = dir.path() / "JOV_SettingsFile.jov";
  // All three records go to the same path, so the second and third writes also replace an existing
  // file. The default record covers the case with nothing filled in.
  for (const jov::JOV_Data& d : {jov::JOV_Data{}, ShippedData(), Odd()}) {
    std::string error;
    ASSERT_TRUE(jov::WriteCacheFile(file, d, error)) << error;
    EXPECT_EQ(jov::ReadCacheFile(file), d);
  }
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
  EXPECT_EQ(jov::ReadCacheFile(dir.path() / "missing.jov"), std::nullopt);
}

// One way to spoil a good file. `why` is a fragment looked for inside the logged line, so the rest
// of the wording may change freely.
struct Damage {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture. The text comes by value,
  // and each row damages its own copy.
  std::string (*apply)(std::string);
  const char* why;
};

std::string SetByte(std::string s, size_t at, char v) {
  s[at] = v;
  return s;
}

// The rows depend on the layout: byte 0 belongs to the magic, byte 4 to the version and byte 15 to
// the length. A change of the header must move these offsets too.
const Damage kDamages[] = {
    {"empty", [](std::string) { return std::string(); }, "shorter than its header"},
    {"header cut", [](std::string s) { return s.substr(0, 11); }, "shorter than its header"},
    {"one byte short", [](std::string s) { return s.substr(0, s.size() - 1); }, "cut off"},
    {"half", [](std::string s) { return s.substr(0, s.size() / 2); }, "cut off"},
    {"one byte more", [](std::string s) { return s + "x"; }, "length does not match"},
    {"flipped payload byte", [](std::string s) { return SetByte(s, s.size() - 3, s[s.size() - 3] ^ 0x20); },
     "checksum"},
    {"later version", [](std::string s) { return SetByte(s, 4, 2); }, "later version (2)"},
    {"version zero", [](std::string s) { return SetByte(s, 4, 0); }, "version is damaged"},
    {"other magic", [](std::string s) { return SetByte(s, 0, 'X'); }, "not a cache file"},
    {"huge length", [](std::string s) { return SetByte(s, 15, 0x7f); }, "cut off"},
};

TEST(PromoCache, ADamagedFileIsLoggedAndReadsAsNoCache) {
  ScratchFolder dir;
  const std::string good = jov::EncodeJOV_Data(ShippedData());
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    const auto file = dir.path() / "JOV_SettingsFile.jov";
    // The unnamed stream closes at the end of this statement, so the bytes are in the file before
    // it is read.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << d.apply(good);
    engine::LogCapture log;
    EXPECT_EQ(jov::ReadCacheFile(file), std::nullopt);
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find(d.why), std::string::npos) << log.Texts()[0];
  }
}

// A record whose every text is its round number, so that a mix of two
// rounds shows.
jov::JOV_Data Round(int n) {
  jov::JOV_Data d = ShippedData();
  const std::string tag = std::to_string(n);
  d.remoteSettings_JOV.admobGPBanner = tag;
  d.remoteSettings_JOV.creativeGroup = tag;
  for (auto& app : d.appsList.gameList) app.playStoreLink = tag;
  // The list holds 0 to 6 entries (round 7 has none, round 13 has six), so successive records
  // differ in size as well as in text.
  d.creativeGroup.appNames_GP.assign(static_cast<size_t>(n % 7), tag);
  return d;
}

// Runs in the forked child and leaves through _exit, which skips the exit handlers and stream
// buffers inherited from the test process. A number is sent after its write has succeeded, so an
// acknowledged round is already in place.
[[noreturn]] void RunWriter(const std::filesystem::path& file, int ackFd) {
  for (int n = 1; n < 10'000'000; ++n) {
    std::string error;
    if (!jov::WriteCacheFile(file, Round(n), error)) _exit(2);
    if (write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
  }
  _exit(4);
}

// False at the end of the pipe, where `value` keeps the last number received.
bool ReadAck(int fd, int& value) {
  ssize_t n = read(fd, &value, sizeof value);
  return n == static_cast<ssize_t>(sizeof value);
}

TEST(PromoCacheKill, AKillDuringAWriteLeavesTheOldCacheOrTheNewOne) {
  for (int round = 0; round < 12; ++round) {
    // Spreads the kills over the writer's run: rounds 0, 1 and 6 wait for 1, 8 and 3
    // acknowledgements.
    const int killAfter = 1 + (round * 7) % 40;
    SCOPED_TRACE("round " + std::to_string(round));
    ScratchFolder dir;
    const auto file = dir.path() / "JOV_SettingsFile.jov";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      RunWriter(file, fds[1]);
    }
    // The parent must drop its own write end, or the draining loop after the kill would never see
    // the end of the pipe.
    close(fds[1]);
    int acked = 0, received = 0;
    while (received < killAfter && ReadAck(fds[0], acked)) ++received;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    while (ReadAck(fds[0], acked)) ++received;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with status " << status;

    engine::LogCapture log;
    std::optional<jov::JOV_Data> back = jov::ReadCacheFile(file);
    ASSERT_TRUE(back.has_value()) << (log.Texts().empty() ? "" : log.Texts()[0]);
    const int n = std::stoi(back->remoteSettings_JOV.admobGPBanner);
    // The kill can fall between a finished write and its acknowledgement: with 8 acknowledged, the
    // file may already hold round 9.
    EXPECT_TRUE(n == acked || n == acked + 1) << n << " after " << acked << " acknowledged";
    EXPECT_EQ(*back, Round(n));  // one whole round, never a mix
  }
}

}  // namespace
