// The records of the cross-promotion client: the three configuration files
// the maker's server sends (the app remote settings of this game, its
// creative group, the maker's apps list), the record that keeps them
// together in the cache file, the settings asset "JOV_Settings", and a
// creative ready to show.
//
// Each file is one JSON object whose keys are the field names below. A key
// that is missing leaves its field empty and an unknown key is ignored; a
// known key with a value of another type, or a file that is not a JSON
// object, makes the whole file unreadable: nothing of it is taken.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/texture2d.h"
#include "engine/scene/reflection.h"

namespace jov {

// The maker's server when no other is given: a placeholder no one serves
// (".invalid" never resolves), so a shipped build plays offline.
inline constexpr const char* kDefaultServer = "https://promo.knickknack.invalid";

// The designer-made settings asset at the resource path "JOV_Settings".
struct JOV_Settings_Data {
  static constexpr const char* kTypeName = "JOV_Settings_Data";
  static void Reflect(engine::Reflector<JOV_Settings_Data>& r);
  std::string gameName;
  std::string urlRemoteSettings = std::string(kDefaultServer) + "/wp-content/appsremotesettings/";
  std::string urlCreativesGroups = std::string(kDefaultServer) + "/wp-content/creatives/";
  std::string urlllApps = std::string(kDefaultServer) + "/wp-content/AppsList.txt";
};

struct RemoteSettings_JOV {
  std::string unityAdsIOS;
  std::string unityAdsGP;
  std::string admobIOSAppID;
  std::string admobIOSInterstitial;
  std::string admobIOSRewarded;
  std::string admobIOSBanner;
  std::string admobIOSNative;
  std::string admobGPAppID;
  std::string admobGPInterstitial;
  std::string admobGPRewarded;
  std::string admobGPBanner;
  std::string admobGPNative;
  std::string creativeGroup;
  bool operator==(const RemoteSettings_JOV&) const = default;
};

struct CreativeGroup {
  std::vector<std::string> appNames_GP;
  std::vector<std::string> appNames_IOS;
  bool operator==(const CreativeGroup&) const = default;
};

struct AppData_Struct {
  std::string name;
  std::string playStoreLink;
  std::string appStoreLink;
  std::vector<std::string> imageUrls;
  bool operator==(const AppData_Struct&) const = default;
};

struct AppsList {
  std::vector<AppData_Struct> gameList;
  bool operator==(const AppsList&) const = default;
};

struct JOV_Data {
  RemoteSettings_JOV remoteSettings_JOV;
  AppsList appsList;
  CreativeGroup creativeGroup;
  bool operator==(const JOV_Data&) const = default;
};

// A creative ready to show; not saved.
struct Ad_Details_Loaded {
  std::string label;   // the game's name
  std::string appURL;  // its store link for the running platform
  std::shared_ptr<const engine::Texture2D> texture;
};

// The three files. Each gives the record, or none with the reason in `error`.
std::optional<RemoteSettings_JOV> ParseRemoteSettings(std::string_view text, std::string& error);
std::optional<CreativeGroup> ParseCreativeGroup(std::string_view text, std::string& error);
std::optional<AppsList> ParseAppsList(std::string_view text, std::string& error);

// The three files as the server keeps them (the promotion server's tests
// and tools write them).
std::string ToJson(const RemoteSettings_JOV& r);
std::string ToJson(const CreativeGroup& g);
std::string ToJson(const AppsList& a);

}  // namespace jov
