/*
 * Drives the ads SDK's clock from the engine's frames and builds the UI of test ads from ordinary
 * engine components. The host holds the SDK weakly and locks it at each use, so a frame or a
 * destroy that comes after the SDK is gone does nothing. The builders are static and keep no
 * state: they create objects in the given world and hand back pointers, and the full-screen ad
 * reports its close press to the SDK by serial number.
 */
#include "services/ads/test_ads_host.h"

#include <cmath>
#include <utility>

#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "services/ads/mobile_ads.h"

namespace services::ads {

void TestAdsHost::Reflect(engine::Reflector<TestAdsHost>&) {}
namespace {

constexpr int kAdsSortingOrder = 30000;  // above every canvas of the game

// Anchors are fractions of the parent's rectangle, with y = 0 at the bottom. With both anchors on
// one point, `size` is the element's own size; with anchors {0,0} and {1,1} it follows the parent,
// and a `size` of {0,0} fills it exactly.
engine::GameObject& Element(engine::GameObject& parent, const char* name, engine::Vec2 anchorMin,
                            engine::Vec2 anchorMax, engine::Vec2 position, engine::Vec2 size) {
  engine::GameObject& o = parent.world().CreateObject(name, &parent.transform());
  auto* rect = o.AddComponent<engine::RectTransform>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->anchoredPosition = position;
  rect->size = size;
  return o;
}

// Returns the new text so that a caller can keep it, as the countdown does, or recolour it, as the
// banner does.
engine::Text& Label(engine::GameObject& o, const std::string& text, int fontSize) {
  auto* label = o.AddComponent<engine::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->alignment = engine::TextAnchor::MiddleCenter;
  label->color = engine::Color{1, 1, 1, 1};
  return *label;
}

const char* KindText(AdFormat format) {
  switch (format) {
    case AdFormat::Rewarded: return "Rewarded video";
    case AdFormat::Interstitial: return "Interstitial";
    case AdFormat::Banner: return "Banner";
  }
  return "";
}

}  // namespace

void TestAdsHost::Update() {
  // Unscaled time keeps the ad's clock independent of the game's time scale. The locked pointer
  // also keeps the SDK alive until Tick returns.
  if (std::shared_ptr<MobileAds> sdk = sdk_.lock()) sdk->Tick(engine().time().unscaledDeltaTime);
}

void TestAdsHost::OnDestroy() {
  if (std::shared_ptr<MobileAds> sdk = sdk_.lock()) sdk->HostGone(*this);
}

std::string TestAdsHost::CountdownText(double secondsLeft) {
  // Rounding up shows 0 only once no time is left: 4.2 gives "5", 0.3 gives "1", and a negative
  // rest is clamped to "0". The cast below drops the decimals that to_string would print for a
  // double.
  const double whole = std::ceil(secondsLeft > 0 ? secondsLeft : 0);
  return std::to_string(static_cast<long long>(whole));
}

TestAdsHost::Overlay TestAdsHost::BuildFullScreen(engine::World& world, std::weak_ptr<MobileAds> sdk, AdFormat format,
                                                  const std::string& unitId, uint64_t ad) {
  engine::GameObject& root = world.CreateObject("TestAd");
  world.DontDestroyOnLoad(root);
  root.AddComponent<engine::Canvas>()->sortingOrder = kAdsSortingOrder;

  // The backdrop takes every press, so nothing of the game under it is hit.
  engine::GameObject& backdrop = Element(root, "Backdrop", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  backdrop.AddComponent<engine::Image>()->color = engine::Color{0.08f, 0.08f, 0.1f, 0.96f};
  Label(Element(root, "Title", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 300}, {900, 180}), "TEST AD", 120);
  Label(Element(root, "Kind", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 140}, {900, 100}), KindText(format), 60);
  Label(Element(root, "Unit", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {1000, 80}), unitId, 36);
  Overlay made;
  made.root = &root;
  // Starts empty; the caller fills it through the returned pointer, which is good only as long as
  // the root object exists.
  made.countdown = &Label(Element(root, "Countdown", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -120}, {400, 160}), "", 110);

  engine::GameObject& close = Element(root, "Close", {1, 1}, {1, 1}, {-110, -110}, {160, 160});
  close.AddComponent<engine::Image>()->color = engine::Color{0.85f, 0.2f, 0.2f, 1};
  // Captures the weak pointer and the serial, nothing of a host, so a press after the SDK is gone
  // has no effect. `sdk` is moved from here and must not be used further down.
  close.AddComponent<engine::Button>()->onClick.AddListener([sdk = std::move(sdk), ad] {
    if (std::shared_ptr<MobileAds> alive = sdk.lock()) alive->Close(ad);
  });
  Label(Element(close, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}), "X", 80);
  return made;
}

engine::GameObject* TestAdsHost::BuildBanner(engine::World& world, AdSize size, AdPosition position) {
  engine::GameObject& root = world.CreateObject("TestBanner");
  world.DontDestroyOnLoad(root);
  // One below the full-screen ads, so that such an ad covers a banner showing at the same time.
  root.AddComponent<engine::Canvas>()->sortingOrder = kAdsSortingOrder - 1;
  // Serves as both anchor and pivot height: at 0 the strip's bottom edge lies on the screen's
  // bottom edge, at 1 its top edge lies on the top one. With a centred pivot, a strip 100 high
  // would hang 50 over the edge. Positions other than Bottom go to the top.
  const float y = position == AdPosition::Bottom ? 0.0f : 1.0f;
  engine::GameObject& strip = Element(root, "Strip", {0.5f, y}, {0.5f, y}, {0, 0},
                                      {static_cast<float>(size.width), static_cast<float>(size.height)});
  strip.GetComponent<engine::RectTransform>()->pivot = {0.5f, y};
  strip.AddComponent<engine::Image>()->color = engine::Color{0.95f, 0.95f, 0.9f, 1};
  Label(Element(strip, "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}), "Test banner", 36).color =
      engine::Color{0.1f, 0.1f, 0.1f, 1};
  return &root;
}

}  // namespace services::ads

KNK_REFLECTED(services::ads::TestAdsHost)
