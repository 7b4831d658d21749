// JOV_Ads: the start-up hand-over on the cross-promotion manager object.
// Before its first frame it keeps its own object and the ads object across
// scene changes; then, with the configuration of this launch (first launch:
// once the download chain has finished) or of the cache file (later
// launches, at once), it copies the ad unit ids and the rating link into the
// preferences and only then activates the ads object, whose ads service
// starts with its ids in place. Without either (no download, no readable
// cache) the ads object stays asleep for the launch.
#pragma once

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/promo/jov_records.h"

namespace jov {
class JOV_Settings;
}

namespace game {

class JOV_Ads : public engine::Component {
 public:
  static constexpr const char* kTypeName = "JOV_Ads";
  static void Reflect(engine::Reflector<JOV_Ads>& r);

  void Start() override;

  // Writes the ids and "RateURL"; false (nothing written) without settings.
  bool GetRemoteSettings();
  // This game's next promoted game: its store link, and opening it.
  std::string NewGameLink();
  void ShowNewGameAd();

  engine::Ref<jov::JOV_Settings> JOV_Settings_instance;
  jov::RemoteSettings_JOV remote_set_;
  engine::ObjectRef adsManager;  // the ads object: a root object, inactive in the scene

 private:
  engine::Routine LoadData();
  bool GetRemoteValues();
  void ActivateAds();
};

}  // namespace game
