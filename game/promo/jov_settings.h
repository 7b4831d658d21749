// JOV_Settings: the cross-promotion client's configuration chain and its
// creatives.
//
// Each time it is enabled it loads the settings asset "JOV_Settings" and
// downloads, one after the other, the app remote settings of this game, its
// creative group and the maker's apps list; then it saves the three in the
// cache file, reads them back, and from then on caches the creatives of the
// maker's other games in rotation, one every 3 seconds, for the ad panels.
// A failed step ends the chain with its reason in `error_` and the log; the
// next enabling (in practice, the next launch) tries again.
//
// Creative image addresses in the apps list may be relative: they are taken
// from the apps list's own address, as a browser would.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "game/promo/jov_records.h"

namespace jov {

// The server every address goes to instead of the settings asset's host
// (`--promo-url`); empty: the asset's own addresses.
void SetServerOverride(std::string baseUrl);
const std::string& ServerOverride();
// `url` with its scheme, host and port replaced by `base`'s.
std::string OnServer(const std::string& url, const std::string& base);

class JOV_Settings : public engine::Component {
 public:
  static constexpr const char* kTypeName = "JOV_Settings";
  static void Reflect(engine::Reflector<JOV_Settings>& r);

  static constexpr float kCacheTurn = 3;
  static constexpr float kCacheTurnWhenFull = 10;

  void OnEnable() override;

  // This launch's remote settings once the chain has finished; until then
  // those of the cache file (which then becomes file_Data_Loaded); none,
  // logged, without either.
  std::optional<RemoteSettings_JOV> GetRemoteSettings();
  const std::string& GetGameName() const { return jOV_Settings_.gameName; }

  // The oldest creative ready to show, taken from the queue; none when empty.
  std::optional<Ad_Details_Loaded> GetIconGameAd();
  void ShowNewGameAd();
  std::string GetNewGameAdLink() const;
  // This game's own store link for the running platform (the rating link).
  std::string GetRateGameLink() const;
  // The refill loop of the creatives (a timed callback by name).
  void CacheAllAds();

  // The store link of `app` for the running platform.
  static std::string StoreLink(const AppData_Struct& app);

  std::string error_;
  std::string isInitializing = "none";
  JOV_Settings_Data jOV_Settings_;
  bool isInitialized = false;
  std::shared_ptr<const engine::Texture2D> texture_;
  JOV_Data jOV_Data_;
  std::deque<Ad_Details_Loaded> iconCached_Ads;
  int maxLimit_IconCached_Ads = 5;
  // Shared, so that the targeted list (a list inside it) outlives a
  // replacement by a later read of the cache file.
  std::shared_ptr<JOV_Data> file_Data_Loaded;
  std::shared_ptr<std::vector<std::string>> targeted_Apps;  // null until first needed
  std::string newGame;

 private:
  void InitRemoteSettings();
  engine::Routine LoadFile(std::string url, std::string filename);
  std::optional<std::string> ReadDataFiles(const std::string& text, const std::string& filename);
  void InitCreativeGroup();
  void InitAllAppsData();
  std::optional<JOV_Data> GetData_JOV();
  std::optional<std::string> ParseFailed(const std::string& filename, const std::string& why);

  void GetTargetedAdsList();
  bool IsAdValid(int index_);
  void CacheIconAd();
  engine::Routine LoadImage(AppData_Struct gameId);
  const AppData_Struct* FindApp(const std::string& name) const;
};

}  // namespace jov
