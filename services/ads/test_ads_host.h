// The stand-in ads SDK's foothold in the engine: a component on the SDK's own
// object ("TestAds", kept across scene changes) that ticks the SDK's clock
// every frame, and the builder of the test ads' UI objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/scene/component.h"
#include "services/ads/ad_objects.h"

namespace engine {
class Text;
class World;
}  // namespace engine

namespace services::ads {

class MobileAds;

class TestAdsHost final : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TestAdsHost";
  static void Reflect(engine::Reflector<TestAdsHost>&);

  // The SDK it ticks, held weakly: a host whose SDK is gone does nothing.
  void Serve(std::weak_ptr<MobileAds> sdk) { sdk_ = std::move(sdk); }

  void Update() override;
  void OnDestroy() override;

  // A full-screen test ad: a canvas above everything with a backdrop, the
  // words "TEST AD", what kind of ad it is, a countdown and a close button.
  struct Overlay {
    engine::GameObject* root = nullptr;
    engine::Text* countdown = nullptr;
  };
  // Its close button closes the ad with serial `ad` of `sdk`, while there is one.
  static Overlay BuildFullScreen(engine::World& world, std::weak_ptr<MobileAds> sdk, AdFormat format,
                                 const std::string& unitId, uint64_t ad);
  // A loaded banner: a strip along the bottom (or top) edge, `size` pixels.
  static engine::GameObject* BuildBanner(engine::World& world, AdSize size, AdPosition position);
  // The countdown's text for `secondsLeft`: whole seconds, rounded up.
  static std::string CountdownText(double secondsLeft);

 private:
  std::weak_ptr<MobileAds> sdk_;
};

}  // namespace services::ads
