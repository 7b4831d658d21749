// The cross-promotion client end to end against a loopback server with a
// small catalogue of its own: the addresses the chain asks for, empty ids,
// the rotation, which images are chosen, and the promotion panels.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/ads/ads_manager.h"
#include "game/analytics/game_id.h"
#include "game/analytics/init_firebase.h"
#include "game/crosspromo/set_native_ad.h"
#include "game/promo/jov_settings.h"
#include "services/analytics/cloud_analytics.h"
#include "services/attribution/attribution_sdk.h"
#include "services/platform/link_opener.h"
#include "tests/game/ads/ads_fixture.h"
#include "tests/game/promo/promo_fixture.h"

namespace {

using namespace promo_test;

// Files by path; every request is noted.
class Catalogue {
 public:
  Catalogue() {
    // The file name is the game's name, "Tiny Shelf", with an underscore for the space. Its
    // creativeGroup names the next file, and unknownKey checks that an extra key does no harm.
    files_["/wp-content/appsremotesettings/Tiny_Shelf.txt"] =
        R"({"admobGPBanner": "shelf-banner", "admobGPInterstitial": "shelf-interstitial",
            "admobGPRewarded": "shelf-rewarded", "creativeGroup": "shelf", "unknownKey": 3})";
    // The group lists this game too, so the rotation has to leave it out: four names give three
    // targets.
    files_["/wp-content/creatives/shelf.txt"] =
        R"({"appNames_GP": ["Game A", "Tiny Shelf", "Game B", "Game C"], "appNames_IOS": []})";
    // The games have three, one and two images, which the image choice test relies on. Game B's
    // address has no leading slash, so it resolves beside AppsList.txt, under /wp-content/.
    files_["/wp-content/AppsList.txt"] = R"({"gameList": [
      {"name": "Tiny Shelf", "playStoreLink": "https://play.google.com/store/apps/details?id=shelf&hl=en"},
      {"name": "Game A", "playStoreLink": "https://play.google.com/store/apps/details?id=game.a&hl=en",
       "imageUrls": ["/img/a1.png", "/img/a2.png", "/img/a3.png"]},
      {"name": "Game B", "playStoreLink": "https://play.google.com/store/apps/details?id=game.b&hl=en",
       "imageUrls": ["img/b1.png"]},
      {"name": "Game C", "playStoreLink": "https://play.google.com/store/apps/details?id=game.c&hl=en",
       "imageUrls": ["/img/c1.png", "/img/c2.png"]}]})";
    // One real picture answers for all image addresses; the tests tell images apart by the path
    // asked for.
    picture_ = ReadText(std::string(KNK_PROMO_GENERATED_DIR) + "/wp-content/creatives/images/teapot_tower_a.png");
  }
  // Takes no lock, so call it before Launch starts the server thread.
  void Set(const std::string& path, std::string body) { files_[path] = std::move(body); }
  void SetPicture(std::string bytes) { picture_ = std::move(bytes); }
  // The handler keeps a pointer to this catalogue, which must therefore outlive the server.
  void Routes(httplib::Server& s) {
    s.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::string body;
      bool found = false;
      {
        // Handlers run on the server's threads while the test reads the list. The path is noted
        // before the lookup, so requests that end in 404 are listed as well.
        std::lock_guard lock(mutex_);
        asked_.push_back(req.path);
        if (auto it = files_.find(req.path); it != files_.end()) body = it->second, found = true;
        else if (req.path.find("/img/") != std::string::npos) body = picture_, found = true;
      }
      if (!found) res.status = 404;
      else res.set_content(body, "application/octet-stream");
    });
  }
  // Returns a copy, so callers can walk the list while requests still arrive.
  std::vector<std::string> asked() {
    std::lock_guard lock(mutex_);
    return asked_;
  }
  int Count(const std::string& path) {
    int n = 0;
    for (const std::string& p : asked()) n += p == path;
    return n;
  }

 private:
  std::map<std::string, std::string> files_;
  std::string picture_;
  std::mutex mutex_;
  std::vector<std::string> asked_;
};

// Uses four ids in a row: the panel, its holder, the icon and the name. Panels 30 and 40 take 30
// to 33 and 40 to 43, so starting ids must lie at least four apart.
std::string PanelJson(int id, const char* name) {
  const std::string i = std::to_string(id);
  auto n = [id](int k) { return std::to_string(id + k); };
  return R"({"id": )" + i + R"(, "name": ")" + name + R"(", "active": false, "components": [
      {"type": "RectTransform", "fields": {"size": [900, 260]}},
      {"type": "SetNativeAd", "fields": {"adHolder": )" + n(1) + R"(, "productIcon": )" + n(2) +
         R"(, "productName": )" + n(3) + R"(}}],
    "children": [{"id": )" + n(1) + R"(, "name": "AdHolder", "active": false, "components": [{"type": "RectTransform"}],
      "children": [
        {"id": )" + n(2) + R"(, "name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
        {"id": )" + n(3) + R"(, "name": "Name", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}]})";
}

// The manager with its two components, the ads object, and two panels
// that the cases switch on.
std::string Scene() {
  // Fields refer to other objects and components by id, such as adsManager 10 for the ads object.
  // That object starts inactive, so finding it awake later shows that the manager woke it.
  return R"({"objects": [
    {"id": 1, "name": "JOV Manager", "components": [
      {"type": "JOV_Settings", "id": 2},
      {"type": "JOV_Ads", "id": 3, "fields": {"JOV_Settings_instance": 2, "adsManager": 10}}]},
    {"id": 10, "name": "AdsObject", "active": false, "components": [
      {"type": "GoogleMobileAdsMediationScript", "id": 11},
      {"type": "AdsManager", "id": 12, "fields": {"admobscript": 11, "jOV_Ads": 3}}]},
    {"id": 20, "name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         PanelJson(30, "PanelOne") + ", " + PanelJson(40, "PanelTwo") + "]}]}";
}

class Promotion : public ads_test::AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    game::InitFireBase::isFireBaseInitialized = true;
  }
  // The flag is static and would carry over into later tests if it stayed set.
  void TearDown() override {
    game::InitFireBase::isFireBaseInitialized = false;
    AdsTest::TearDown();
  }
  // Launches the scene against the catalogue; `prefs` before it wakes.
  void Launch(const std::function<void(engine::Engine&)>& prefs = {}) {
    server.emplace([this](httplib::Server& s) { catalogue->Routes(s); });
    eng.emplace(knk_test::FixtureContent("promo"));
    engine::Engine& e = eng->engine();
    e.platform().persistentDataPath = data.path().string();
    e.prefs().SetInt("ConsentPopUp", 2);
    if (prefs) prefs(e);
    // Must come before the scene loads, since the manager wakes there and starts asking for its
    // files.
    jov::SetServerOverride(server->base());
    EXPECT_EQ(eng->Load(Scene()).errors, 0);
    eng->Step(6);  // three downloads, one a frame, and the first creative
    settings = eng->world().FindObjectOfType<jov::JOV_Settings>();
  }
  // The override is shared by the whole process. The body runs before the members are destroyed,
  // so it is cleared while the server still stands.
  ~Promotion() override { jov::SetServerOverride(""); }
  std::vector<std::string> Images() {
    std::vector<std::string> out;
    for (const std::string& p : catalogue->asked())
      if (p.find("/img/") != std::string::npos) out.push_back(p);
    return out;
  }
  // Walks the canvas by hand because the world's Find sees active objects only, and the panels
  // start switched off. Null when no child has the name.
  engine::GameObject* Panel(const char* name) {
    for (engine::GameObject* root : eng->world().roots())
      if (root->name() == "Canvas")
        for (engine::Transform* child : root->transform().children())
          if (child->gameObject().name() == name) return &child->gameObject();
    return nullptr;
  }
  // Reads the holder's own flag, which tells whether the panel has a creative to show, whatever
  // the state of its parents. The panel must exist.
  std::string Shown(const char* panel) {
    engine::GameObject* p = Panel(panel);
    auto* ad = p->GetComponent<game::SetNativeAd>();
    return ad->adHolder->activeSelf() ? ad->productName->text : std::string("(hidden)");
  }

  // The order matters: members are destroyed from the last to the first, so the engine goes before
  // the server, and the server before the catalogue its handler points to.
  ScratchFolder data;
  std::unique_ptr<Catalogue> catalogue = std::make_unique<Catalogue>();
  std::optional<LoopbackServer> server;
  std::optional<knk_test::TestEngine> eng;
  jov::JOV_Settings* settings = nullptr;
};

TEST_F(Promotion, TheAddressesFollowTheGameNameAndTheCreativeGroup) {
  struct Case {
    const char* name;
    const char* remoteSettings;  // null: the catalogue's own
    const char* groupPath;
  };
  for (const Case& c : {Case{"a name with a space asks for its underscored file", nullptr,
                             "/wp-content/creatives/shelf.txt"},
                        Case{"no creativeGroup asks for \".txt\"", R"({"admobGPBanner": "b"})",
                             "/wp-content/creatives/.txt"}}) {
    SCOPED_TRACE(c.name);
    // A new catalogue starts with an empty request list, so the indices below count from this
    // case's first request.
    catalogue = std::make_unique<Catalogue>();
    if (c.remoteSettings) catalogue->Set("/wp-content/appsremotesettings/Tiny_Shelf.txt", c.remoteSettings);
    // Served so that the case without a group can still finish the chain and reach isInitialized.
    catalogue->Set("/wp-content/creatives/.txt", R"({"appNames_GP": []})");
    Launch();
    const std::vector<std::string> asked = catalogue->asked();
    ASSERT_GE(asked.size(), 3u);
    EXPECT_EQ(asked[0], "/wp-content/appsremotesettings/Tiny_Shelf.txt");
    EXPECT_EQ(asked[1], c.groupPath);
    EXPECT_EQ(asked[2], "/wp-content/AppsList.txt");
    EXPECT_TRUE(settings->isInitialized);
    // The engine stops before the server it talks to, and the server before the next round
    // replaces its catalogue.
    eng.reset();
    server.reset();
    ads_test::AdsTest::Clean();
  }
}

TEST_F(Promotion, EmptyAdUnitIdsAreWrittenEmptyAndTheAdsRequestNothing) {
  // The banner id is present but empty, while the interstitial and rewarded ids are absent; both
  // kinds must end up as empty ids.
  catalogue->Set("/wp-content/appsremotesettings/Tiny_Shelf.txt", R"({"admobGPBanner": "", "creativeGroup": "shelf"})");
  Launch();
  eng->StepSeconds(12);  // past the banner's 10 seconds and two reload polls
  EXPECT_TRUE(eng->engine().prefs().HasKey("AndroidRewarded"));
  // The fallback "unset" tells a key stored empty from one never written.
  EXPECT_EQ(eng->engine().prefs().GetString("AndroidRewarded", "unset"), "");
  EXPECT_NE(eng->world().Find("AdsObject"), nullptr);  // awake, yet silent
  EXPECT_TRUE(knk_test::CurrentServices().ads().loadRequests().empty());
}

TEST_F(Promotion, TheRotationStartsOverFromASavedSevenAndIsSavedForTheNextLaunch) {
  // Seven lies past the end of the three targets, so the saved position cannot be used as it is.
  Launch([](engine::Engine& e) { e.prefs().SetInt("lastAdLoaded_Jov", 7); });
  // This game left out: A, B, C; the first turn starts over at A.
  ASSERT_TRUE(settings->targeted_Apps);
  EXPECT_EQ(*settings->targeted_Apps, (std::vector<std::string>{"Game A", "Game B", "Game C"}));
  EXPECT_EQ(settings->newGame, "Game A");
  // Just over one 3 second interval, enough for one more turn and too short for two.
  eng->StepSeconds(3.05f);  // a second turn
  const std::vector<std::string> first = Images();
  ASSERT_EQ(first.size(), 2u);
  // Game A may show either of its first two images, so only the common start of the path is
  // checked.
  EXPECT_EQ(first[0].substr(0, 6), "/img/a");
  EXPECT_EQ(first[1], "/wp-content/img/b1.png");  // relative to the apps list's own address
  // Positions 0 and 1 are used, so the next launch would go on at position 2, Game C.
  EXPECT_EQ(eng->engine().prefs().GetInt("lastAdLoaded_Jov"), 2);
  EXPECT_EQ(settings->iconCached_Ads.size(), 2u);
  EXPECT_EQ(settings->iconCached_Ads[0].label, "Game A");
  EXPECT_EQ(settings->iconCached_Ads[0].appURL, "https://play.google.com/store/apps/details?id=game.a&hl=en");
  // The rating link is the store link of this game's own entry in the apps list.
  EXPECT_EQ(settings->GetRateGameLink(), "https://play.google.com/store/apps/details?id=shelf&hl=en");
  EXPECT_EQ(eng->engine().prefs().GetString("RateURL"), settings->GetRateGameLink());
}

TEST_F(Promotion, OfImagesABAndCOnlyAAndBAreShownAndASingleImageIsShown) {
  Launch();
  settings->maxLimit_IconCached_Ads = 1000;  // no slowing down: a turn every 3 seconds
  // Launch has already given Game A one turn, so A comes to 16 turns and B and C to 15 each.
  eng->StepSeconds(3.0f * 45);  // 45 more turns: 15 of each game
  int a1 = 0, a2 = 0, a3 = 0, b1 = 0, c1 = 0, c2 = 0;
  for (const std::string& image : Images()) {
    a1 += image == "/img/a1.png", a2 += image == "/img/a2.png", a3 += image == "/img/a3.png";
    b1 += image == "/wp-content/img/b1.png", c1 += image == "/img/c1.png", c2 += image == "/img/c2.png";
  }
  EXPECT_GT(a1, 0);
  EXPECT_GT(a2, 0);
  EXPECT_EQ(a3, 0);
  // A lone image is exempt from leaving out the last one, or Game B would have nothing to show.
  EXPECT_GE(b1, 15);
  EXPECT_GE(c1, 15);  // of two images, the last is never chosen
  EXPECT_EQ(c2, 0);
}

TEST_F(Promotion, TwoPanelsShowTwoCreativesAndATapOpensTheStoreAndShowsTheNext) {
  Launch();
  eng->StepSeconds(3.0f * 3);  // A, B, C, A queued
  ASSERT_GE(settings->iconCached_Ads.size(), 4u);
  // The panels take creatives from the queue in the order they are switched on, so PanelOne gets
  // Game A.
  Panel("PanelOne")->SetActive(true);
  Panel("PanelTwo")->SetActive(true);
  eng->Step(2);
  EXPECT_EQ(Shown("PanelOne"), "Game A");
  EXPECT_EQ(Shown("PanelTwo"), "Game B");
  auto& attribution = knk_test::CurrentServices().attribution();
  ASSERT_EQ(attribution.impressions().size(), 2u);
  // The app id is the id parameter of the store link, without the "&hl=en" that follows it.
  EXPECT_EQ(attribution.impressions()[0].appId, "game.a");
  EXPECT_EQ(attribution.impressions()[0].campaign, "Native");
  EXPECT_EQ(attribution.impressions()[0].params.at("custom_param"), "val2");

  // A tap on the first while Game C waits in the queue.
  Panel("PanelOne")->GetComponent<game::SetNativeAd>()->OpenLink();
  // Checked before the engine steps, so the change has to happen within OpenLink itself.
  EXPECT_EQ(Shown("PanelOne"), "Game C");  // the next creative at once
  eng->Step(2);
  ASSERT_EQ(attribution.storeRequests().size(), 1u);
  EXPECT_EQ(attribution.storeRequests()[0].appId, "game.a");
  EXPECT_EQ(attribution.storeRequests()[0].params.at("custom_para"), "Native");
  EXPECT_TRUE(attribution.storeRequests()[0].delivered);
  ASSERT_EQ(knk_test::CurrentServices().links().opened().size(), 1u);
  // The address opened must be the very link the attribution service handed back.
  EXPECT_EQ(knk_test::CurrentServices().links().opened()[0].url, attribution.storeRequests()[0].link);

  std::vector<std::string> events;
  for (const auto& ev : knk_test::CurrentServices().cloud().events())
    if (ev.name == "Native") events.push_back(ev.parameterName + "=" + ev.parameterValue);
  // Spaces in game names become underscores. The click comes last because the next creative is
  // shown, and logged, before the click is.
  EXPECT_EQ(events, (std::vector<std::string>{"Game_A=Show", "Game_B=Show", "Game_C=Show", "Game_A=Click"}));
}

TEST_F(Promotion, APictureThatDoesNotDecodeQueuesNothingAndTheRotationGoesOn) {
  // The download itself succeeds, so the failure comes from decoding: the text opens like a GIF
  // but holds no image.
  catalogue->SetPicture("GIF89a, but not really a picture at all");
  Launch();
  eng->StepSeconds(3.05f);
  EXPECT_EQ(Images().size(), 2u);
  EXPECT_TRUE(settings->iconCached_Ads.empty());
  EXPECT_EQ(settings->error_, "Texture is null");
  // The position moves on although both pictures failed, so a bad picture cannot hold the rotation
  // at one game.
  EXPECT_EQ(eng->engine().prefs().GetInt("lastAdLoaded_Jov"), 2);
  // With nothing queued, switching the panel on must leave its holder hidden.
  Panel("PanelOne")->SetActive(true);
  eng->Step(2);
  EXPECT_EQ(Shown("PanelOne"), "(hidden)");
}

}  // namespace
