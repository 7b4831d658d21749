// What the cross-promotion tests share: a scratch data folder, the shipped
// promotion files as records, a launch of the splash that wakes the kept ads
// object from a cache, and a web server on the loopback interface with
// handlers of the test's own (cpp-httplib).
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/runtime/engine.h"
#include "game/promo/jov_cache.h"
#include "game/promo/jov_settings.h"

namespace promo_test {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    static int made = 0;
    path_ = fs::path(::testing::TempDir()) / ("knk_promo_" + std::to_string(getpid()) + "_" + std::to_string(++made));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline fs::path ShippedPromo() { return fs::path(KNK_CONTENT_DIR) / "promo" / "wp-content"; }

// The three files this game downloads, as the shipped promotion server has them.
inline jov::JOV_Data ShippedData() {
  std::string why;
  jov::JOV_Data d;
  d.remoteSettings_JOV = *jov::ParseRemoteSettings(ReadText(ShippedPromo() / "appsremotesettings/Knickknack.txt"), why);
  d.creativeGroup = *jov::ParseCreativeGroup(
      ReadText(ShippedPromo() / "creatives" / (d.remoteSettings_JOV.creativeGroup + ".txt")), why);
  d.appsList = *jov::ParseAppsList(ReadText(ShippedPromo() / "AppsList.txt"), why);
  return d;
}

// A port on 127.0.0.1 that nothing listens on: connections are refused.
inline std::string RefusingServer() { return "http://127.0.0.1:1"; }

// Points the game's promotion client at `base` while it lives.
class ServerOverride {
 public:
  explicit ServerOverride(const std::string& base) { jov::SetServerOverride(base); }
  ~ServerOverride() { jov::SetServerOverride(""); }
};

// A returning player's launch whose earlier launch cached the shipped
// promotion files: the splash wakes the cross-promotion manager, which
// writes the ad unit ids and activates the ads object it keeps for the run.
// The server is unreachable, as offline. `dataFolder` becomes the data folder.
inline void LaunchAdsFromSplash(engine::Engine& e, const fs::path& dataFolder) {
  e.platform().persistentDataPath = dataFolder.string();
  std::string error;
  EXPECT_TRUE(jov::WriteCacheFile(dataFolder / "JOV_SettingsFile.jov", ShippedData(), error)) << error;
  if (e.prefs().GetInt("ConsentPopUp", 0) == 0) e.prefs().SetInt("ConsentPopUp", 2);
  e.prefs().SetInt("Initiilzed", 1);
  jov::SetServerOverride(RefusingServer());
  EXPECT_TRUE(e.scenes().LoadSceneNow(0));
  e.Step(1.0f / 60.0f);  // the consent is known: the manager wakes, and with it the ads object
  jov::SetServerOverride("");
}

// A web server on a free loopback port for the test's handlers.
class LoopbackServer {
 public:
  explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
    routes(server_);
    port_ = server_.bind_to_any_port("127.0.0.1");
    EXPECT_GT(port_, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// The shipped promotion content (files and the creatives drawn at build time).
inline void ServeShipped(httplib::Server& s) {
  s.set_mount_point("/", (fs::path(KNK_CONTENT_DIR) / "promo").string());
  s.set_mount_point("/", KNK_PROMO_GENERATED_DIR);
}

}  // namespace promo_test
