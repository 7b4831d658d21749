/*
 * Converts the three configuration files between JSON text and records. The parsers share
 * ObjectReader, which remembers the first failure and ignores reads after it, so each parser can
 * ask for its fields in a row and test ok() once at the end. They fill a local record and return
 * it only if nothing failed. The ToJson functions write the same keys, so a key changed on one
 * side must change on the other.
 */
#include "game/promo/jov_records.h"

#include <nlohmann/json.hpp>

#include "engine/scene/reflector.h"

namespace jov {

void JOV_Settings_Data::Reflect(engine::Reflector<JOV_Settings_Data>& r) {
  r.Field("gameName", &JOV_Settings_Data::gameName)
      .Field("urlRemoteSettings", &JOV_Settings_Data::urlRemoteSettings)
      .Field("urlCreativesGroups", &JOV_Settings_Data::urlCreativesGroups)
      .Field("urlllApps", &JOV_Settings_Data::urlllApps);
}
namespace {

using nlohmann::json;

// Reads one JSON object, refusing any known key of the wrong type. A
// record is filled in a copy, so a refused file leaves nothing behind.
class ObjectReader {
 public:
  // Parsing with exceptions turned off gives a discarded value for bad JSON instead of throwing.
  // The parsed document is the reader's own, but error_ is the caller's string and must outlive
  // the reader.
  ObjectReader(std::string_view text, std::string& error) : error_(error) {
    doc_ = json::parse(text, nullptr, false);
    if (doc_.is_discarded()) Fail("not valid JSON");
    else if (!doc_.is_object()) Fail("not a JSON object");
  }
  bool ok() const { return ok_; }
  void Text(const char* key, std::string& out) { TextOf(doc_, key, out); }
  void Texts(const char* key, std::vector<std::string>& out) { TextsOf(doc_, key, out); }
  const json& doc() const { return doc_; }

  // A missing key and an explicit null are treated alike: out keeps what it held. The object is a
  // parameter so that the same checks, and the same failure state, serve the entries nested in the
  // apps list.
  void TextOf(const json& o, const char* key, std::string& out) {
    if (!ok_) return;
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return;
    if (!it->is_string()) return Fail(std::string("\"") + key + "\" is not a text");
    out = it->get<std::string>();
  }
  // Appends to out and does not clear it, so callers pass an empty list. When the third item is
  // not a text, the first two are already in out; the caller drops the record then.
  void TextsOf(const json& o, const char* key, std::vector<std::string>& out) {
    if (!ok_) return;
    auto it = o.find(key);
    if (it == o.end() || it->is_null()) return;
    if (!it->is_array()) return Fail(std::string("\"") + key + "\" is not a list");
    for (const json& v : *it) {
      if (!v.is_string()) return Fail(std::string("\"") + key + "\" holds something that is not a text");
      out.push_back(v.get<std::string>());
    }
  }
  // Only the first reason is kept, and ok_ never returns to true.
  void Fail(std::string why) {
    if (ok_) error_ = std::move(why);
    ok_ = false;
  }

 private:
  std::string& error_;
  json doc_;
  bool ok_ = true;
};

}  // namespace

// error is written only on failure; an empty object is valid and gives a record of empty texts.
std::optional<RemoteSettings_JOV> ParseRemoteSettings(std::string_view text, std::string& error) {
  ObjectReader in(text, error);
  RemoteSettings_JOV r;
  in.Text("unityAdsIOS", r.unityAdsIOS);
  in.Text("unityAdsGP", r.unityAdsGP);
  in.Text("admobIOSAppID", r.admobIOSAppID);
  in.Text("admobIOSInterstitial", r.admobIOSInterstitial);
  in.Text("admobIOSRewarded", r.admobIOSRewarded);
  in.Text("admobIOSBanner", r.admobIOSBanner);
  in.Text("admobIOSNative", r.admobIOSNative);
  in.Text("admobGPAppID", r.admobGPAppID);
  in.Text("admobGPInterstitial", r.admobGPInterstitial);
  in.Text("admobGPRewarded", r.admobGPRewarded);
  in.Text("admobGPBanner", r.admobGPBanner);
  in.Text("admobGPNative", r.admobGPNative);
  in.Text("creativeGroup", r.creativeGroup);
  if (!in.ok()) return std::nullopt;
  return r;
}

std::optional<CreativeGroup> ParseCreativeGroup(std::string_view text, std::string& error) {
  ObjectReader in(text, error);
  CreativeGroup g;
  in.Texts("appNames_GP", g.appNames_GP);
  in.Texts("appNames_IOS", g.appNames_IOS);
  if (!in.ok()) return std::nullopt;
  return g;
}

// Walks the list by hand because its items are objects, which Texts would refuse. A document
// without "gameList", or with null there, gives an empty list and not a failure.
std::optional<AppsList> ParseAppsList(std::string_view text, std::string& error) {
  ObjectReader in(text, error);
  AppsList a;
  if (in.ok()) {
    auto it = in.doc().find("gameList");
    if (it != in.doc().end() && !it->is_null()) {
      if (!it->is_array()) in.Fail("\"gameList\" is not a list");
      else
        for (const json& entry : *it) {
          // One bad entry refuses the whole list; the good ones before it are not returned.
          if (!entry.is_object()) {
            in.Fail("\"gameList\" holds something that is not an object");
            break;
          }
          // A new record for each entry: a key missing here must not inherit the previous entry's
          // value, and TextsOf needs an empty imageUrls to append to.
          AppData_Struct app;
          in.TextOf(entry, "name", app.name);
          in.TextOf(entry, "playStoreLink", app.playStoreLink);
          in.TextOf(entry, "appStoreLink", app.appStoreLink);
          in.TextsOf(entry, "imageUrls", app.imageUrls);
          // Leaves before the push, and the ok() test after the loop then returns none.
          if (!in.ok()) break;
          a.gameList.push_back(std::move(app));
        }
    }
  }
  if (!in.ok()) return std::nullopt;
  return a;
}

// The keys repeat those in ParseRemoteSettings, so its output parses back to an equal record. The
// texts must be valid UTF-8, since dump throws on anything else; the 2 is the indent.
std::string ToJson(const RemoteSettings_JOV& r) {
  json j = {{"unityAdsIOS", r.unityAdsIOS},
            {"unityAdsGP", r.unityAdsGP},
            {"admobIOSAppID", r.admobIOSAppID},
            {"admobIOSInterstitial", r.admobIOSInterstitial},
            {"admobIOSRewarded", r.admobIOSRewarded},
            {"admobIOSBanner", r.admobIOSBanner},
            {"admobIOSNative", r.admobIOSNative},
            {"admobGPAppID", r.admobGPAppID},
            {"admobGPInterstitial", r.admobGPInterstitial},
            {"admobGPRewarded", r.admobGPRewarded},
            {"admobGPBanner", r.admobGPBanner},
            {"admobGPNative", r.admobGPNative},
            {"creativeGroup", r.creativeGroup}};
  return j.dump(2);
}

std::string ToJson(const CreativeGroup& g) {
  // nlohmann reads a braced list of pairs that each begin with a string as an object, so this
  // gives two keys and not nested arrays.
  return json{{"appNames_GP", g.appNames_GP}, {"appNames_IOS", g.appNames_IOS}}.dump(2);
}

std::string ToJson(const AppsList& a) {
  // Starts as an explicit array so that no games gives []; a default json value would be written
  // as null.
  json list = json::array();
  for (const AppData_Struct& app : a.gameList)
    list.push_back({{"name", app.name},
                    {"playStoreLink", app.playStoreLink},
                    {"appStoreLink", app.appStoreLink},
                    {"imageUrls", app.imageUrls}});
  return json{{"gameList", list}}.dump(2);
}

}  // namespace jov

KNK_REFLECTED(jov::JOV_Settings_Data)
