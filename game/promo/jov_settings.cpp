/*
 * Fetches the promotion configuration in a chain and keeps a small queue of creatives ready to
 * show. OnEnable starts the remote settings download; each file, once parsed, starts the next, and
 * a failure ends the chain. After the apps list the record is saved and read back into
 * file_Data_Loaded, the source for store links and the list of advertised apps. CacheAllAds then
 * reschedules itself to download images, which GetIconGameAd hands out.
 */
#include "game/promo/jov_settings.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/net/web_request.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "game/promo/jov_cache.h"
#include "services/services.h"

namespace jov {
namespace {

// These three are tags, not file names: LoadFile carries one through the download and
// ReadDataFiles picks the parser by it.
constexpr const char* kAppRemoteSettings = "AppRemoteSettings";
constexpr const char* kCreativeGroup = "CreativeGroup";
constexpr const char* kAppsList = "AppsList";
// Pref key for the index of the advertised app whose turn is next; it carries over between runs.
constexpr const char* kLastAdLoaded = "lastAdLoaded_Jov";

// A local static is made on first use, so it is ready even if it is asked for during start-up of
// other statics.
std::string& Override() {
  static std::string base;
  return base;
}

// Makes a game name fit its file name on the server: "My Game" becomes "My_Game".
std::string Underscored(std::string s) {
  std::replace(s.begin(), s.end(), ' ', '_');
  return s;
}

bool OnIos() { return engine::Application::platform() == engine::RuntimePlatform::IPhonePlayer; }

}  // namespace

void SetServerOverride(std::string baseUrl) {
  while (!baseUrl.empty() && baseUrl.back() == '/') baseUrl.pop_back();
  // A base of only slashes has been trimmed to nothing by now, which OnEnable takes as no
  // override.
  Override() = std::move(baseUrl);
}

const std::string& ServerOverride() { return Override(); }

// Keeps the path of url and puts it behind base. A url without a scheme is taken as all path, and
// one with a host but no path becomes "/".
std::string OnServer(const std::string& url, const std::string& base) {
  size_t scheme = url.find("://");
  // The search starts after the three characters of "://", or it would stop at the slashes of the
  // scheme itself.
  size_t path = scheme == std::string::npos ? 0 : url.find('/', scheme + 3);
  std::string out = base;
  while (!out.empty() && out.back() == '/') out.pop_back();
  return out + (path == std::string::npos ? "/" : url.substr(path));
}

void JOV_Settings::Reflect(engine::Reflector<JOV_Settings>& r) {
  r.Field("error_", &JOV_Settings::error_)
      .Field("isInitializing", &JOV_Settings::isInitializing)
      .Field("isInitialized", &JOV_Settings::isInitialized)
      .Field("maxLimit_IconCached_Ads", &JOV_Settings::maxLimit_IconCached_Ads)
      .Field("newGame", &JOV_Settings::newGame)
      .Action("CacheAllAds", &JOV_Settings::CacheAllAds)
      .Action("ShowNewGameAd", &JOV_Settings::ShowNewGameAd);
}

void JOV_Settings::OnEnable() {
  if (const JOV_Settings_Data* asset = engine::CurrentEngine().resources().LoadAsset<JOV_Settings_Data>("JOV_Settings"))
    jOV_Settings_ = *asset;
  // Works on this component's copy of the settings, so the asset keeps its own addresses. It must
  // come before InitRemoteSettings, which builds the first address from them.
  if (const std::string& base = ServerOverride(); !base.empty()) {
    jOV_Settings_.urlRemoteSettings = OnServer(jOV_Settings_.urlRemoteSettings, base);
    jOV_Settings_.urlCreativesGroups = OnServer(jOV_Settings_.urlCreativesGroups, base);
    jOV_Settings_.urlllApps = OnServer(jOV_Settings_.urlllApps, base);
  }
  InitRemoteSettings();
}

void JOV_Settings::InitRemoteSettings() {
  // Until the chain has finished again, GetRemoteSettings answers from the cache file.
  isInitialized = false;
  // The name is part of the settings file's address, so nothing can be fetched without it.
  if (jOV_Settings_.gameName.empty()) {
    engine::Debug::LogError("Game Name Is missing");
    return;
  }
  StartCoroutine(
      LoadFile(jOV_Settings_.urlRemoteSettings + Underscored(jOV_Settings_.gameName) + ".txt", kAppRemoteSettings));
}

// The texts are taken by value because the coroutine goes on long after the caller's strings are
// gone. A failed download is recorded in error_ and ends the chain; nothing here retries.
engine::Routine JOV_Settings::LoadFile(std::string url, std::string filename) {
  std::shared_ptr<engine::WebRequest> request = engine::CurrentEngine().net().Get(url);
  const engine::WebRequest* pending = request.get();  // the frame keeps `request`
  co_await engine::WaitUntil([pending] { return pending->isDone(); });
  if (request->result() != engine::WebRequest::Result::Success) {
    error_ = "Could not download file: " + filename + request->error();
    // A text and an outcome more than a progress flag: "false" after a failed download or parse,
    // "true" once the whole chain has succeeded.
    isInitializing = "false";
    engine::Debug::Log(error_);
    co_return;
  }
  ReadDataFiles(request->text(), filename);
}

// Returns none so that ReadDataFiles can fail in one statement. The exact reason goes only to the
// log; error_ gets a general text.
std::optional<std::string> JOV_Settings::ParseFailed(const std::string& filename, const std::string& why) {
  engine::Debug::Log(filename + ": " + why);
  error_ = "Could not parse config file";
  engine::Debug::Log("Could not parse config file");
  isInitializing = "false";
  return std::nullopt;
}

// Handles one finished file and starts the next step. None means failure; the text returned
// otherwise is not used by LoadFile.
std::optional<std::string> JOV_Settings::ReadDataFiles(const std::string& text, const std::string& filename) {
  if (filename.empty()) return std::string();
  std::string why;
  if (filename == kAppRemoteSettings) {
    std::optional<RemoteSettings_JOV> r = ParseRemoteSettings(text, why);
    if (!r) return ParseFailed(filename, why);
    // Stored before the next call, which builds its address from the creativeGroup name in these
    // settings.
    jOV_Data_.remoteSettings_JOV = std::move(*r);
    InitCreativeGroup();
    return std::string(kAppRemoteSettings);
  }
  if (filename == kCreativeGroup) {
    std::optional<CreativeGroup> g = ParseCreativeGroup(text, why);
    if (!g) return ParseFailed(filename, why);
    jOV_Data_.creativeGroup = std::move(*g);
    // error_ also marks progress: it holds this text after a good creative group and "AppsList"
    // after a good apps list.
    error_ = "CreativeGroups";
    InitAllAppsData();
    return std::string();
  }
  if (filename == kAppsList) {
    std::optional<AppsList> a = ParseAppsList(text, why);
    if (!a) return ParseFailed(filename, why);
    jOV_Data_.appsList = std::move(*a);
    error_ = "AppsList";
    if (!JOV_Ads::SaveJOV_DataFile(jOV_Data_)) return ParseFailed(filename, "the cache file cannot be written");
    // The record used from here on is the one read from the file, which also proves that the cache
    // can be loaded again.
    std::optional<JOV_Data> back = GetData_JOV();
    if (!back) return ParseFailed(filename, "the cache file cannot be read back");
    // Must be set before CacheAllAds, whose first turn looks up the target list and the apps in
    // it.
    file_Data_Loaded = std::make_shared<JOV_Data>(std::move(*back));
    CacheAllAds();
    isInitialized = true;
    isInitializing = "true";
    return std::string();
  }
  return std::string();
}

void JOV_Settings::InitCreativeGroup() {
  StartCoroutine(LoadFile(jOV_Settings_.urlCreativesGroups + jOV_Data_.remoteSettings_JOV.creativeGroup + ".txt",
                          kCreativeGroup));
}

void JOV_Settings::InitAllAppsData() { StartCoroutine(LoadFile(jOV_Settings_.urlllApps, kAppsList)); }

std::optional<JOV_Data> JOV_Settings::GetData_JOV() { return JOV_Ads::GetData(); }

std::optional<RemoteSettings_JOV> JOV_Settings::GetRemoteSettings() {
  if (isInitialized && file_Data_Loaded) return file_Data_Loaded->remoteSettings_JOV;
  std::optional<JOV_Data> cached = GetData_JOV();
  if (!cached) {
    engine::Debug::Log("JOV SDK not initialize");
    return std::nullopt;
  }
  // Besides answering the call, this gives FindApp and GetTargetedAdsList a record from an earlier
  // run while the downloads are still going.
  file_Data_Loaded = std::make_shared<JOV_Data>(std::move(*cached));
  return file_Data_Loaded->remoteSettings_JOV;
}

std::string JOV_Settings::StoreLink(const AppData_Struct& app) {
  // Every platform except the iPhone player gets the Play Store link.
  return OnIos() ? app.appStoreLink : app.playStoreLink;
}

// The match is exact and the first of two equal names wins. The pointer leads into
// file_Data_Loaded, so do not keep it past a replacement of that record.
const AppData_Struct* JOV_Settings::FindApp(const std::string& name) const {
  if (!file_Data_Loaded) return nullptr;
  for (const AppData_Struct& app : file_Data_Loaded->appsList.gameList)
    if (app.name == name) return &app;
  return nullptr;
}

void JOV_Settings::GetTargetedAdsList() {
  if (!file_Data_Loaded) return;
  CreativeGroup& group = file_Data_Loaded->creativeGroup;
  // The pointer aims at the list inside the record but shares ownership of the whole record, so
  // the list stays alive even after file_Data_Loaded moves on to another one.
  targeted_Apps = std::shared_ptr<std::vector<std::string>>(file_Data_Loaded,
                                                            OnIos() ? &group.appNames_IOS : &group.appNames_GP);
  auto self = std::find(targeted_Apps->begin(), targeted_Apps->end(), jOV_Settings_.gameName);
  // Takes this game out so that it does not advertise itself. With "A", "Mine", "B" in game
  // "Mine", the list becomes "A", "B" and newGame "A". The erase changes the loaded record, not
  // the cache file.
  if (self != targeted_Apps->end()) targeted_Apps->erase(self);
  if (!targeted_Apps->empty()) newGame = targeted_Apps->front();
}

// Builds the target list on the first call that finds a record; its argument has no effect.
bool JOV_Settings::IsAdValid(int /*index_*/) {
  if (!targeted_Apps) {
    engine::Debug::Log("targeted_Apps is null initializing again wait...");
    GetTargetedAdsList();
  }
  if (!targeted_Apps || targeted_Apps->empty()) return false;
  // The saved index may come from a run with a longer list: 5 saved with 3 apps now goes back to
  // 0.
  if (engine::PlayerPrefs::GetInt(kLastAdLoaded, 0) >= static_cast<int>(targeted_Apps->size()))
    engine::PlayerPrefs::SetInt(kLastAdLoaded, 0);
  return true;
}

// Takes the apps in turn: with 3 of them the index runs 0, 1, 2, 0. It moves on even when the app
// is not in the apps list or its download fails later, so one bad entry cannot hold up the rest.
void JOV_Settings::CacheIconAd() {
  if (!IsAdValid(0)) return;
  // A negative saved value would become a huge index in the cast to size_t below.
  const int index = std::max(engine::PlayerPrefs::GetInt(kLastAdLoaded, 0), 0);
  const std::vector<std::string>& apps = *targeted_Apps;
  if (const AppData_Struct* app = FindApp(apps[static_cast<size_t>(index)])) StartCoroutine(LoadImage(*app));
  int next = index + 1;
  if (next >= static_cast<int>(apps.size())) next = 0;
  engine::PlayerPrefs::SetInt(kLastAdLoaded, next);
}

void JOV_Settings::CacheAllAds() {
  // Equality still fetches: with a limit of 3, a new download starts at 3 waiting icons, and only
  // 4 leads to the other delay. Both branches reschedule, so the turns go on and the queue refills
  // after icons are taken.
  if (maxLimit_IconCached_Ads >= static_cast<int>(iconCached_Ads.size())) {
    CacheIconAd();
    Invoke("CacheAllAds", kCacheTurn);
  } else {
    Invoke("CacheAllAds", kCacheTurnWhenFull);
  }
}

// Takes the app by value, since the record it came from may be replaced while the image downloads.
engine::Routine JOV_Settings::LoadImage(AppData_Struct gameId) {
  const size_t count = gameId.imageUrls.size();
  if (count == 0) co_return;
  // The last image of two or more is never chosen.
  const int pick = count >= 2 ? engine::Random::Range(0, static_cast<int>(count) - 1) : 0;
  // An image address may be relative to the apps list's own address. If resolving gives nothing,
  // the text is requested as it stands.
  const std::string url = engine::Net::Resolve(jOV_Settings_.urlllApps, gameId.imageUrls[static_cast<size_t>(pick)]);
  std::shared_ptr<engine::WebRequest> request =
      engine::CurrentEngine().net().Get(url.empty() ? gameId.imageUrls[static_cast<size_t>(pick)] : url);
  const engine::WebRequest* pending = request.get();  // the frame keeps `request`
  co_await engine::WaitUntil([pending] { return pending->isDone(); });
  if (request->result() != engine::WebRequest::Result::Success) {
    error_ = "Could not download creative " + request->error();
    co_return;
  }
  std::string why;
  std::shared_ptr<engine::Texture2D> texture = engine::Texture2D::Decode(request->text(), why);
  if (!texture) {
    error_ = "Texture is null";
    co_return;
  }
  texture_ = texture;
  // Queued only after a successful decode, so each icon added here has its texture. Downloads that
  // overlap are queued in the order they finish.
  iconCached_Ads.push_back({gameId.name, StoreLink(gameId), texture});
}

// Hands each icon out once, oldest first; taking one makes room for CacheAllAds to fetch another.
std::optional<Ad_Details_Loaded> JOV_Settings::GetIconGameAd() {
  if (iconCached_Ads.empty()) return std::nullopt;
  Ad_Details_Loaded first = std::move(iconCached_Ads.front());
  iconCached_Ads.pop_front();
  return first;
}

std::string JOV_Settings::GetNewGameAdLink() const {
  if (newGame.empty()) return {};
  const AppData_Struct* app = FindApp(newGame);
  return app ? StoreLink(*app) : std::string();
}

void JOV_Settings::ShowNewGameAd() {
  if (!newGame.empty()) services::Of(engine()).links().OpenURL(GetNewGameAdLink());
}

// Searches the full apps list, so it still finds this game after GetTargetedAdsList has removed it
// from the advertised names.
std::string JOV_Settings::GetRateGameLink() const {
  const AppData_Struct* app = FindApp(jOV_Settings_.gameName);
  return app ? StoreLink(*app) : std::string();
}

}  // namespace jov

KNK_REFLECTED(jov::JOV_Settings)
