// The stand-in ads SDK's foothold in the engine: a component on the SDK's own
// object ("TestAds", kept across scene changes) that ticks the SDK's clock
// every frame, and the builder of the test ads' UI objects.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/component.h"
#include "services/ads/ad_objects.h"

namespace engine {
class Text;
}

namespace services::ads {

class TestAdsHost final : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TestAdsHost";
  static void Reflect(engine::Reflector<TestAdsHost>&);

  void Update() override;
  void OnDestroy() override;

  // A full-screen test ad: a canvas above everything with a backdrop, the
  // words "TEST AD", what kind of ad it is, a countdown and a close button.
  struct Overlay {
    engine::GameObject* root = nullptr;
    engine::Text* countdown = nullptr;
  };
  // Its close button closes the ad with serial `ad`.
  static Overlay BuildFullScreen(AdFormat format, const std::string& unitId, uint64_t ad);
  // A loaded banner: a strip along the bottom (or top) edge, `size` pixels.
  static engine::GameObject* BuildBanner(AdSize size, AdPosition position);
  // The countdown's text for `secondsLeft`: whole seconds, rounded up.
  static std::string CountdownText(double secondsLeft);
};

}  // namespace services::ads
