// SetNativeAd: the native-looking promotion panel of the main menu and the
// in-game screens. Each time it is enabled it hides its ad and waits, frame
// by frame, for a creative from the cross-promotion client's queue; then it
// shows the game's image and name, and reports the impression. Its install
// button (OpenLink) opens the game's store page through the attribution
// SDK, reports the click, and takes the next creative in the queue.
#pragma once

#include <string>

#include "engine/routine/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "services/attribution/attribution_sdk.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class JOV_Ads;

class SetNativeAd : public engine::Component, public services::StoreLinkReceiver {
 public:
  static constexpr const char* kTypeName = "SetNativeAd";
  static void Reflect(engine::Reflector<SetNativeAd>& r);

  void OnEnable() override;

  // The install button.
  void OpenLink();
  // The attribution SDK's answer: the store link to open.
  void onOpenStoreLinkGenerated(const std::string& link) override;

  std::string screenName;
  engine::Ref<JOV_Ads> jov_Ads;
  engine::ObjectRef adHolder;  // what shows the ad; hidden until one is there
  engine::Ref<engine::Image> productIcon;
  engine::Ref<engine::Text> productName;
  std::string productLink;

 private:
  engine::Routine CheckAdAvailability();
  engine::RoutineHandle availability_{};
};

}  // namespace game
