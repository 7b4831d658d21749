// The ad objects of the stand-in ads SDK: a banner view, an interstitial and
// a rewarded ad, each made for one ad unit id.
//
// An ad object is made for one SDK (MobileAds) and holds it weakly: once
// the SDK is gone (its services object dropped) the object does nothing
// and raises nothing more.
//
// An ad object is shared: the game holds it, and the SDK holds it too while
// a load is in flight or the ad is on screen, so an object the game has
// dropped still finishes its load and its showing and raises its events to
// whoever subscribed. Destroy() ends that: no more events, the load is
// cancelled, the loaded flag is cleared.
//
// The loaded flag is set when a load succeeds and cleared when the ad is
// shown. Events are raised on the main thread, from the SDK's per-frame
// tick, never from inside the call that caused them. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services::ads {

struct AdRequest {};  // nothing set: no keywords, extras or targeting
struct AdError {
  std::string message;
};
struct Reward {
  std::string type;
  double amount = 0;
};

// Handlers run in subscription order; one subscribed during a raise waits
// for the next.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(const Args&...)>;
  void Subscribe(Handler handler) { handlers_.push_back(std::move(handler)); }
  size_t subscribers() const { return handlers_.size(); }
  void Raise(const Args&... args) const {
    const std::vector<Handler> now = handlers_;
    for (const Handler& h : now) h(args...);
  }
  void Clear() { handlers_.clear(); }

 private:
  std::vector<Handler> handlers_;
};

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* AdFormatName(AdFormat format);

enum class AdPosition { Top, Bottom };

struct AdSize {
  int width = 0;   // pixels
  int height = 0;  // pixels
  // The banner size for a portrait screen `width` pixels wide: the full
  // width, and a height of an eighth of it kept within 50 and 150 pixels.
  static AdSize PortraitAnchoredAdaptive(int width);
  bool operator==(const AdSize&) const = default;
};

class MobileAds;

class AdObject : public std::enable_shared_from_this<AdObject> {
 public:
  virtual ~AdObject() = default;
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  AdFormat format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  uint64_t serial() const { return serial_; }  // which object of the session, from 1
  bool IsLoaded() const { return loaded_; }
  bool destroyed() const { return destroyed_; }

  // Starts a load; its loaded or failed event follows after the SDK's load
  // time. A new load replaces one still in flight.
  void LoadAd(const AdRequest& request);
  void Destroy();

  AdEvent<> OnAdLoaded;
  AdEvent<AdError> OnAdFailedToLoad;
  AdEvent<> OnAdOpening;
  AdEvent<> OnAdClosed;

 protected:
  AdObject(MobileAds& sdk, AdFormat format, std::string unitId);
  std::shared_ptr<MobileAds> sdk() const { return sdk_.lock(); }  // null once the SDK is gone

 private:
  friend class MobileAds;
  void ClearEvents();

  std::weak_ptr<MobileAds> sdk_;
  AdFormat format_;
  std::string unitId_;
  uint64_t serial_ = 0;
  uint64_t loadGeneration_ = 0;  // raised by each load and by Destroy: an older load is void
  bool loaded_ = false;
  bool destroyed_ = false;
};

class BannerView final : public AdObject {
 public:
  static std::shared_ptr<BannerView> Create(MobileAds& sdk, std::string unitId, AdSize size, AdPosition position);
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }

 private:
  BannerView(MobileAds& sdk, std::string unitId, AdSize size, AdPosition position);
  AdSize size_;
  AdPosition position_;
};

// An interstitial or a rewarded ad: shown over the whole screen.
class FullScreenAd : public AdObject {
 public:
  // Shows the ad when loaded: the loaded flag clears at once, the opening
  // event follows in the next tick. Not loaded (or shows set to fail): the
  // failed-to-show event follows instead and nothing is shown.
  void Show();
  AdEvent<AdError> OnAdFailedToShow;

 protected:
  using AdObject::AdObject;
};

class InterstitialAd final : public FullScreenAd {
 public:
  static std::shared_ptr<InterstitialAd> Create(MobileAds& sdk, std::string unitId);

 private:
  InterstitialAd(MobileAds& sdk, std::string unitId) : FullScreenAd(sdk, AdFormat::Interstitial, std::move(unitId)) {}
};

// Raises the earned-reward event before the closed event of the same
// showing, and only when the video ran to its end.
class RewardedAd final : public FullScreenAd {
 public:
  static std::shared_ptr<RewardedAd> Create(MobileAds& sdk, std::string unitId);
  AdEvent<Reward> OnUserEarnedReward;

 private:
  RewardedAd(MobileAds& sdk, std::string unitId) : FullScreenAd(sdk, AdFormat::Rewarded, std::move(unitId)) {}
};

}  // namespace services::ads
