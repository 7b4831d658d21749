// On any watch-a-video button: ten times a second, while enabled, it turns
// the button on or dims it by whether a rewarded video can be shown.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {
class Button;
class CanvasGroup;
}  // namespace engine

namespace game {

class VideoAdsButton : public engine::Component {
 public:
  static constexpr const char* kTypeName = "VideoAdsButton";
  static void Reflect(engine::Reflector<VideoAdsButton>& r);

  static constexpr float kRefreshPeriod = 0.1f;

  void OnEnable() override;
  void OnDisable() override;

  // The refresh: with isGroup, the group's alpha (1 or 0.5) and
  // interactable flag; without, the button's interactable flag.
  void HasVideoAds();

  engine::Ref<engine::Button> adsButton;
  engine::Ref<engine::CanvasGroup> adsGroup;
  bool isGroup = false;
};

}  // namespace game
