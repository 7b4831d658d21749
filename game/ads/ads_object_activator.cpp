/*
 * Prepares the scene's ads object and wakes it once per run. Awake checks the object, fills in
 * missing ad unit ids, marks the object to survive scene changes and activates it last. A failed
 * check returns before kept is set, so a later scene's activator can still try.
 */
#include "game/ads/ads_object_activator.h"

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"

namespace game {
namespace {

void StoreIfEmpty(const StringKey& key, const std::string& id) {
  // A stored id wins: with "a" stored and "b" in the scene, "a" stays. An empty scene id writes
  // nothing.
  if (!id.empty() && Prefs::Get(key).empty()) Prefs::Set(key, id);
}

}  // namespace

void AdsObjectActivator::Reflect(engine::Reflector<AdsObjectActivator>& r) {
  r.Field("adsObject", &AdsObjectActivator::adsObject)
      .Field("androidBanner", &AdsObjectActivator::androidBanner)
      .Field("androidInterstitial", &AdsObjectActivator::androidInterstitial)
      .Field("androidRewarded", &AdsObjectActivator::androidRewarded);
}

void AdsObjectActivator::Awake() {
  if (kept) return;  // an earlier scene's ads object serves the run
  engine::GameObject* ads = adsObject.get();
  if (!ads) {
    engine::Debug::Log("Ads object is Null");
    return;
  }
  if (ads->transform().parent()) {
    engine::Debug::Log("The ads object must be a root object to be kept across scenes");
    return;
  }
  // The ids go in before SetActive, because the ads service copies them from the preferences once,
  // in its Start.
  StoreIfEmpty(Constant::AndriodBanner, androidBanner);
  StoreIfEmpty(Constant::AndriodInterstitial, androidInterstitial);
  StoreIfEmpty(Constant::AndroidRewarded, androidRewarded);
  engine::DontDestroyOnLoad(*ads);
  kept = adsObject;
  ads->SetActive(true);
}

}  // namespace game
