// The stand-in ads SDK with mediation: initialisation, the run-on-main-thread
// operation, the clock that finishes loads and showings, and the test ads on
// the screen.
//
// Threads, as on the phone: Initialize returns at once and its completion
// is called on a worker thread of the SDK's own, which may do nothing there
// but hand work to the main thread (RunOnMainThread: it runs in the next
// frame the main-thread queue serves). So that runs replay alike, the worker
// completes only when the main thread lets it go and waits for it, at the
// start of the frame after Initialize; what the completion handed over runs
// in the frame after that. Everything else is main-thread only.
//
// Time: loads and showings advance by the engine's unscaled frame time, in
// the update pass of a host component that the SDK keeps on an object of its
// own across scene changes (TestAdsHost). An ad on screen is a canvas of
// ordinary UI objects, "TestAd" (a backdrop Image, the Text "TEST AD", a
// countdown Text and the Button "TestAd/Close"), drawn above the game; a
// loaded banner is "TestBanner" along the bottom edge.
//
// Every request and event is a line of the data folder's service events
// file (service "ads").
//
// Lifetimes: the SDK belongs to its services object (services/services.h),
// which holds it in a shared_ptr; ad objects, the host component and the
// test ads' close buttons hold it weakly, so each of them may outlive it and
// then does nothing. The SDK's workers are joined when it goes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/scene/refs.h"
#include "services/ads/ad_objects.h"
#include "services/ads/ads_behaviour.h"
#include "services/common/main_thread_queue.h"
#include "services/common/service_events.h"

namespace engine {
class Engine;
class Text;
class World;
}  // namespace engine

namespace services::ads {

class TestAdsHost;

struct InitializationStatus {
  std::vector<std::string> readyAdapters;  // the mediation networks' adapters that started
};

class MobileAds : public std::enable_shared_from_this<MobileAds> {
 public:
  using InitComplete = std::function<void(const InitializationStatus&)>;  // runs on a worker thread

  // A load request as the SDK saw it.
  struct LoadRequest {
    AdFormat format;
    std::string unitId;
    uint64_t serial;  // the ad object's
  };

  // Made by its services object, in a shared_ptr (the ad objects' weak
  // hold on it needs one).
  MobileAds(const ServiceEvents& events, MainThreadQueue& queue);
  ~MobileAds();
  MobileAds(const MobileAds&) = delete;
  MobileAds& operator=(const MobileAds&) = delete;

  // iOS only on the phone: pause the app while a full-screen ad shows.
  void SetiOSAppPauseOnBackground(bool pause);
  // Reads the behaviour file of the data folder, then starts initialising;
  // `done` is called on a worker thread.
  void Initialize(InitComplete done);
  // Any thread: `action` runs on the main thread in the next frame.
  void RunOnMainThread(std::function<void()> action);
  // The served screen's safe-area width in pixels (0 with no engine served).
  int DeviceSafeWidth() const;

  const AdsBehaviour& behaviour() const { return behaviour_; }
  void SetBehaviour(const AdsBehaviour& behaviour) { behaviour_ = behaviour; }
  void ChangeBehaviour(const AdsBehaviourChange& change);

  bool pauseAppOnBackground() const { return pauseOnBackground_; }
  int initializeCalls() const { return initializeCalls_; }
  int initializationsCompleted() const { return initsCompleted_.load(); }
  const std::vector<LoadRequest>& loadRequests() const { return loadRequests_; }
  // The full-screen ads on the screen now, oldest first.
  std::vector<std::shared_ptr<FullScreenAd>> adsOnScreen() const;
  // The close button of the newest ad on screen, as the player presses it.
  bool PressClose();
  // The close button of the ad with serial `ad`; false when it is not on screen.
  bool Close(uint64_t ad);

  // Tests: lets the workers of every initialisation started so far complete,
  // and joins them.
  void WaitForInitialization();

 private:
  friend class AdObject;
  friend class BannerView;
  friend class FullScreenAd;
  friend class InterstitialAd;
  friend class RewardedAd;
  friend class TestAdsHost;

  struct PendingLoad {
    std::shared_ptr<AdObject> ad;
    uint64_t generation;
    double remaining;
  };
  struct Showing {
    std::shared_ptr<FullScreenAd> ad;
    double elapsed = 0;
    bool closeRequested = false;
    engine::ObjectRef overlay;
    engine::Ref<engine::Text> countdown;
  };
  struct ShownBanner {
    std::weak_ptr<BannerView> banner;
    engine::ObjectRef overlay;
  };

  uint64_t NextSerial() { return ++serials_; }
  void Record(std::string_view call, const nlohmann::ordered_json& fields) const;
  void StartLoad(AdObject& ad);
  void StartShow(FullScreenAd& ad);
  void Forget(AdObject& ad);
  // Host side: one tick of `dt` unscaled seconds.
  void Tick(double dt);
  void FinishLoad(const std::shared_ptr<AdObject>& ad);
  void Finish(Showing& showing, bool watched);
  // The host's world: the served engine's, while a host lives in it.
  engine::World* HostWorld() const;
  void EnsureHost();
  void HostGone(const TestAdsHost& host);
  void ReadBehaviourFile();
  void JoinWorkers();

  const ServiceEvents& events_;
  MainThreadQueue& queue_;
  AdsBehaviour behaviour_;
  bool pauseOnBackground_ = false;
  int initializeCalls_ = 0;
  uint64_t serials_ = 0;
  std::vector<LoadRequest> loadRequests_;
  std::vector<PendingLoad> loads_;
  std::vector<std::function<void()>> nextTick_;  // events that follow the call that caused them
  std::vector<Showing> showing_;
  std::vector<ShownBanner> banners_;
  engine::Ref<TestAdsHost> host_;
  const TestAdsHost* hostIdentity_ = nullptr;  // compared only, never followed
  engine::Engine* hostEngine_ = nullptr;       // whose world the host and the ads on screen are in

  std::atomic<std::thread::id> mainThread_;
  std::atomic<int> initsCompleted_ = 0;
  std::atomic<uint64_t> generation_ = 0;  // raised when the SDK goes: completions not yet begun are void
  std::mutex workersMutex_;  // guards workers_ and releaseWorkers_
  std::condition_variable released_;
  bool releaseWorkers_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace services::ads
