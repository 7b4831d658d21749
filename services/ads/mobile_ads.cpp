/*
 * Runs the test ads: calls on ad objects queue work here, and Tick moves it forward and raises the
 * events. A load passes from StartLoad through loads_ to FinishLoad, which sets the loaded flag
 * that StartShow requires; a showing passes through showing_ to Finish. Events that answer Show
 * wait in nextTick_. Initialisation runs apart from this, on worker threads that JoinWorkers
 * releases and joins.
 */
#include "services/ads/mobile_ads.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "services/ads/ads_behaviour_json.h"
#include "services/ads/test_ads_host.h"
#include "services/common/main_thread_queue.h"
#include "services/common/service_events.h"

namespace services::ads {
namespace {

using Fields = nlohmann::ordered_json;

// The JSON type keeps insertion order, so fields that callers add later follow these three.
Fields AdFields(const AdObject& ad) { return {{"format", AdFormatName(ad.format())}, {"unitId", ad.unitId()}, {"ad", ad.serial()}}; }

// A fixed list: the completion reports these as ready whether or not the game has called the
// networks.
const char* const kAdapters[] = {"GdprMetadataNetwork", "ConsentAgeNetwork", "ConsentFlagNetwork"};

}  // namespace

const char* AdFormatName(AdFormat format) {
  switch (format) {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
  }
  return "banner";
}

// Width 1080 gives height 135; 320 gives 40, raised to 50; 1600 gives 200, cut to 150. A negative
// width counts as 0 and gives 0 by 50.
AdSize AdSize::PortraitAnchoredAdaptive(int width) {
  const int w = std::max(width, 0);
  return {w, std::clamp(w / 8, 50, 150)};
}

// --- ad objects -------------------------------------------------------------

AdObject::AdObject(MobileAds& sdk, AdFormat format, std::string unitId)
    : sdk_(sdk.weak_from_this()), format_(format), unitId_(std::move(unitId)), serial_(sdk.NextSerial()) {}

void AdObject::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  if (std::shared_ptr<MobileAds> sdk = sdk_.lock()) sdk->StartLoad(*this);
}

void AdObject::Destroy() {
  if (destroyed_) return;
  destroyed_ = true;
  loaded_ = false;
  // Outdates the generation number that a pending load was queued with.
  ++loadGeneration_;
  if (std::shared_ptr<MobileAds> sdk = sdk_.lock()) {
    sdk->Record("Destroy", AdFields(*this));
    sdk->Forget(*this);
  }
  // A handler may itself call Destroy: Raise loops over a copy of the list, so clearing it here
  // doesn't disturb that loop.
  ClearEvents();
}

void AdObject::ClearEvents() {
  OnAdLoaded.Clear();
  OnAdFailedToLoad.Clear();
  OnAdOpening.Clear();
  OnAdClosed.Clear();
  // The base class has only the events common to all ads, so the casts reach those of the derived
  // types. An event added to a derived type must be cleared here too.
  if (auto* full = dynamic_cast<FullScreenAd*>(this)) full->OnAdFailedToShow.Clear();
  if (auto* rewarded = dynamic_cast<RewardedAd*>(this)) rewarded->OnUserEarnedReward.Clear();
}

BannerView::BannerView(MobileAds& sdk, std::string unitId, AdSize size, AdPosition position)
    : AdObject(sdk, AdFormat::Banner, std::move(unitId)), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::Create(MobileAds& sdk, std::string unitId, AdSize size, AdPosition position) {
  // The constructor is private, which rules out make_shared. The ad must be owned by a shared_ptr
  // from the start, because StartLoad and StartShow call shared_from_this.
  std::shared_ptr<BannerView> banner(new BannerView(sdk, std::move(unitId), size, position));
  Fields f = AdFields(*banner);
  f["width"] = size.width;
  f["height"] = size.height;
  f["position"] = position == AdPosition::Bottom ? "bottom" : "top";
  sdk.Record("CreateBannerView", f);
  return banner;
}

std::shared_ptr<InterstitialAd> InterstitialAd::Create(MobileAds& sdk, std::string unitId) {
  std::shared_ptr<InterstitialAd> ad(new InterstitialAd(sdk, std::move(unitId)));
  sdk.Record("CreateInterstitialAd", AdFields(*ad));
  return ad;
}

std::shared_ptr<RewardedAd> RewardedAd::Create(MobileAds& sdk, std::string unitId) {
  std::shared_ptr<RewardedAd> ad(new RewardedAd(sdk, std::move(unitId)));
  sdk.Record("CreateRewardedAd", AdFields(*ad));
  return ad;
}

void FullScreenAd::Show() {
  if (destroyed()) return;
  if (std::shared_ptr<MobileAds> sdk = this->sdk()) sdk->StartShow(*this);
}

// --- the SDK ----------------------------------------------------------------

MobileAds::MobileAds(const ServiceEvents& events, MainThreadQueue& queue) : events_(events), queue_(queue) {}

void MobileAds::Record(std::string_view call, const Fields& fields) const { events_.Record("ads", call, fields); }

MobileAds::~MobileAds() {
  {
    std::lock_guard lock(workersMutex_);
    // Must come before the join: a worker still waiting then wakes to a changed number and returns
    // without calling its completion.
    ++generation_;
  }
  JoinWorkers();
}

void MobileAds::SetiOSAppPauseOnBackground(bool pause) {
  pauseOnBackground_ = pause;
  Record("SetiOSAppPauseOnBackground", {{"pause", pause}});
}

void MobileAds::ReadBehaviourFile() {
  const std::string folder = events_.dataFolder();
  if (folder.empty()) return;
  const std::filesystem::path path = std::filesystem::path(folder) / kAdsBehaviourFile;
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (!std::filesystem::exists(status)) return;  // no file: the behaviour stays as it is
  std::string error;
  std::optional<AdsBehaviourChange> change;
  // Something else under this name, such as a folder, is reported like a file that fails to parse,
  // and the settings stay untouched.
  if (!std::filesystem::is_regular_file(status)) error = path.string() + ": is not a file";
  else change = ReadAdsBehaviourFile(path, error);
  if (!change) {
    engine::Debug::LogError(error + "; the test ads keep their settings");
    return;
  }
  ChangeBehaviour(*change);
}

// A new loadSeconds reaches only loads started later, because StartLoad copies it. The values
// failLoads, watchToEnd and videoSeconds are read as a load or showing ends, so they also affect
// those under way.
void MobileAds::ChangeBehaviour(const AdsBehaviourChange& change) {
  change.ApplyTo(behaviour_);
  Record("Behaviour", {{"loadSeconds", behaviour_.loadSeconds},
                       {"failLoads", behaviour_.failLoads},
                       {"failShows", behaviour_.failShows},
                       {"watchToEnd", behaviour_.watchToEnd},
                       {"videoSeconds", behaviour_.videoSeconds}});
}

void MobileAds::Initialize(InitComplete done) {
  ++initializeCalls_;
  mainThread_ = std::this_thread::get_id();
  ReadBehaviourFile();
  Record("Initialize", nullptr);
  queue_.EnsureAttached();                    // the completion's posts are served from the next frame
  std::string folder = events_.dataFolder();  // the worker must not reach into the engine
  const uint64_t generation = generation_;
  // Held to the end of the function, so the new worker blocks on its first lock until its thread
  // is stored in workers_.
  std::lock_guard lock(workersMutex_);
  workers_.emplace_back([this, done = std::move(done), folder = std::move(folder), generation] {
    {
      std::unique_lock wait(workersMutex_);
      released_.wait(wait, [&] { return releaseWorkers_ || generation != generation_; });
    }
    // The destructor releases the workers as well, so being let go is not enough to go on: a
    // changed generation means the SDK is going.
    if (generation != generation_) return;
    InitializationStatus status;
    for (const char* adapter : kAdapters) status.readyAdapters.emplace_back(adapter);
    RecordServiceEventIn(folder, {}, "ads", "InitializationComplete", {{"adapters", status.readyAdapters}});
    ++initsCompleted_;
    // The main thread is blocked in join while this runs. A completion that waited for the main
    // thread would hang both, so it has to post its work and return.
    if (done) done(status);
  });
  // The phone's SDK answers within moments; here the worker waits for the
  // start of the next frame, when the main thread lets it go and waits for
  // it, so a run replays the same way however the threads are scheduled:
  // what the completion hands to the main thread runs in the frame after.
  // The queue is the SDK's neighbour in its services object: it never runs
  // this once the SDK is gone.
  queue_.Post([this, generation] {
    if (generation == generation_) JoinWorkers();
  });
}

void MobileAds::RunOnMainThread(std::function<void()> action) {
  // Before Initialize, mainThread_ holds the default id, which matches no running thread, so calls
  // made then take the worker path.
  if (std::this_thread::get_id() == mainThread_.load()) queue_.Post(std::move(action));
  else queue_.PostFromWorker(std::move(action));
}

int MobileAds::DeviceSafeWidth() const {
  engine::Engine* e = events_.engine();
  return e ? static_cast<int>(e->platform().safeAreaWidth()) : 0;
}

void MobileAds::StartLoad(AdObject& ad) {
  EnsureHost();
  ad.loaded_ = false;
  // An older load of this ad stays in loads_ with its old number. After two calls the entries
  // carry 1 and 2, the ad holds 2, and Tick drops the first without an event.
  const uint64_t generation = ++ad.loadGeneration_;
  loadRequests_.push_back({ad.format(), ad.unitId(), ad.serial()});
  Record("LoadAd", AdFields(ad));
  loads_.push_back({ad.shared_from_this(), generation, behaviour_.loadSeconds});
}

void MobileAds::StartShow(FullScreenAd& ad) {
  EnsureHost();
  Record("Show", AdFields(ad));
  std::shared_ptr<FullScreenAd> held = std::static_pointer_cast<FullScreenAd>(ad.shared_from_this());
  engine::World* world = HostWorld();
  // The message below tests these in the same order, so an unloaded ad is reported as not ready
  // even when shows are set to fail. This branch leaves the loaded flag alone, so a loaded ad can
  // be shown later.
  if (!ad.IsLoaded() || behaviour_.failShows || !world) {
    const std::string message = !ad.IsLoaded()         ? "The ad is not ready to be shown"
                                : behaviour_.failShows ? "The test ad was set to fail to show"
                                                       : "No screen to show the ad on";
    // The SDK runs what it queued for its next tick itself.
    nextTick_.push_back([this, held, message] {
      // Destroy doesn't empty nextTick_, so an ad destroyed since the call is caught here, before
      // the event is recorded.
      if (held->destroyed()) return;
      Fields f = AdFields(*held);
      f["message"] = message;
      Record("AdFailedToShow", f);
      held->OnAdFailedToShow.Raise(AdError{message});
    });
    return;
  }
  // Cleared at once, so a second Show in the same frame fails as not ready.
  ad.loaded_ = false;
  Showing showing;
  showing.ad = held;
  const TestAdsHost::Overlay overlay =
      TestAdsHost::BuildFullScreen(*world, weak_from_this(), ad.format(), ad.unitId(), ad.serial());
  showing.overlay = overlay.root;
  showing.countdown = overlay.countdown;
  overlay.countdown->text = TestAdsHost::CountdownText(behaviour_.videoSeconds);
  showing_.push_back(std::move(showing));
  nextTick_.push_back([this, held] {
    if (held->destroyed()) return;
    Record("AdOpening", AdFields(*held));
    held->OnAdOpening.Raise();
  });
}

// Leaves showing_ alone: an ad destroyed on screen stays there until Tick ends it, and Finish then
// raises nothing.
void MobileAds::Forget(AdObject& ad) {
  std::erase_if(loads_, [&](const PendingLoad& p) { return p.ad.get() == &ad; });
  engine::World* world = HostWorld();
  for (auto it = banners_.begin(); it != banners_.end();) {
    std::shared_ptr<BannerView> b = it->banner.lock();
    // Banners whose object the game dropped without Destroy are swept out here too, whichever ad
    // is being forgotten.
    if (!b || b.get() == &ad) {
      if (engine::GameObject* overlay = world ? world->Get(it->overlay) : nullptr) world->Destroy(*overlay);
      it = banners_.erase(it);
    } else {
      ++it;
    }
  }
}

// Queued events run first, then loads, then showings. The queue is swapped out before it runs, so
// whatever a handler queues waits for the next tick.
void MobileAds::Tick(double dt) {
  // Events caused by calls of the last frame.
  for (auto& fn : std::exchange(nextTick_, {})) fn();

  for (PendingLoad& p : loads_) p.remaining -= dt;
  // Collected first and finished after the erase, because handlers run by FinishLoad may call
  // LoadAd or Destroy, which change loads_.
  std::vector<std::shared_ptr<AdObject>> due;
  std::erase_if(loads_, [&](const PendingLoad& p) {
    if (p.generation != p.ad->loadGeneration_) return true;  // replaced by a newer load of the same object
    // The tolerance absorbs rounding: taking 0.1 from 1 ten times leaves about 1e-16, and without
    // it the load would need an eleventh tick.
    if (p.remaining > 1e-9) return false;
    due.push_back(p.ad);
    return true;
  });
  for (const auto& ad : due) FinishLoad(ad);

  // The simulated viewer closes an ad at its end, or halfway through.
  for (Showing& s : showing_) s.elapsed += dt;
  // A copy, so a handler that changes the behaviour doesn't alter how the other showings ending in
  // this tick are judged.
  const AdsBehaviour b = behaviour_;
  // Moved out of showing_ before Finish raises events, since a handler may show another ad and
  // grow that list.
  std::vector<Showing> ending;
  std::erase_if(showing_, [&](Showing& s) {
    // With videoSeconds 3 the ad closes at 3 seconds, or at 1.5 when not watched to the end. A
    // close request ends it at once.
    const double closeAt = b.watchToEnd ? b.videoSeconds : b.videoSeconds / 2;
    if (!s.closeRequested && s.elapsed + 1e-9 < closeAt) return false;
    ending.push_back(std::move(s));
    return true;
  });
  engine::World* world = HostWorld();
  for (Showing& s : showing_)
    if (engine::Text* t = world ? world->Get(s.countdown) : nullptr)
      t->text = TestAdsHost::CountdownText(b.videoSeconds - s.elapsed);
  // A video closed by its button counts as watched only once it has run out.
  for (Showing& s : ending) Finish(s, s.closeRequested ? s.elapsed + 1e-9 >= b.videoSeconds : b.watchToEnd);
}

void MobileAds::FinishLoad(const std::shared_ptr<AdObject>& ad) {
  // A handler run earlier in this tick may have destroyed an ad that was already collected as due.
  if (ad->destroyed()) return;
  if (behaviour_.failLoads) {
    Fields f = AdFields(*ad);
    f["message"] = "No fill (test ads set to fail)";
    Record("AdFailedToLoad", f);
    ad->OnAdFailedToLoad.Raise(AdError{"No fill (test ads set to fail)"});
    return;
  }
  // Set before the event is raised, so a loaded handler can call Show directly.
  ad->loaded_ = true;
  Record("AdLoaded", AdFields(*ad));
  if (ad->format() == AdFormat::Banner) {
    auto banner = std::static_pointer_cast<BannerView>(ad);
    if (engine::World* world = HostWorld())
      banners_.push_back({banner, TestAdsHost::BuildBanner(*world, banner->size(), banner->position())});
  }
  ad->OnAdLoaded.Raise();
}

void MobileAds::Finish(Showing& showing, bool watched) {
  // The overlay goes before any event is raised, so a closed handler that shows another ad doesn't
  // have the old one still on screen.
  if (engine::World* world = HostWorld())
    if (engine::GameObject* overlay = world->Get(showing.overlay)) world->Destroy(*overlay);
  FullScreenAd& ad = *showing.ad;
  if (ad.destroyed()) {
    // Destroyed while on screen: it leaves the screen, but nobody hears of it.
    Fields f = AdFields(ad);
    f["watched"] = watched;
    f["seconds"] = showing.elapsed;
    f["destroyed"] = true;
    Record("AdClosed", f);
    return;
  }
  if (watched && ad.format() == AdFormat::Rewarded) {
    const Reward reward{"Reward", 1};
    Fields f = AdFields(ad);
    f["type"] = reward.type;
    f["amount"] = reward.amount;
    Record("UserEarnedReward", f);
    static_cast<RewardedAd&>(ad).OnUserEarnedReward.Raise(reward);
  }
  Fields f = AdFields(ad);
  f["watched"] = watched;
  f["seconds"] = showing.elapsed;
  Record("AdClosed", f);
  // If the reward handler destroyed the ad, its handlers are gone and this raise reaches nobody,
  // though the closing is still recorded.
  ad.OnAdClosed.Raise();
}

bool MobileAds::PressClose() {
  // Newest first, skipping ads already asked to close, so two presses in one frame close two
  // different ads.
  for (auto it = showing_.rbegin(); it != showing_.rend(); ++it)
    if (!it->closeRequested) return Close(it->ad->serial());
  return false;
}

// Also false for an ad whose close was already requested, although it stays in showing_ until the
// next tick.
bool MobileAds::Close(uint64_t ad) {
  for (Showing& s : showing_)
    if (s.ad->serial() == ad && !s.closeRequested) {
      s.closeRequested = true;  // closed in the next tick
      return true;
    }
  return false;
}

std::vector<std::shared_ptr<FullScreenAd>> MobileAds::adsOnScreen() const {
  std::vector<std::shared_ptr<FullScreenAd>> out;
  for (const Showing& s : showing_) out.push_back(s.ad);
  return out;
}

engine::World* MobileAds::HostWorld() const {
  engine::Engine* e = events_.engine();
  // Null unless the engine served now is the one the host was made in and the host still exists.
  // References kept from one engine are therefore never looked up in another's world.
  return e && e == hostEngine_ && e->world().Get(host_) ? &e->world() : nullptr;
}

void MobileAds::EnsureHost() {
  engine::Engine* e = events_.engine();
  // With no engine the request is still queued, but it gets no ticks until a later load or show
  // finds an engine and makes the host.
  if (!e) return;
  if (HostWorld()) return;
  engine::GameObject& object = e->world().CreateObject("TestAds");
  e->world().DontDestroyOnLoad(object);
  TestAdsHost* host = object.AddComponent<TestAdsHost>();
  host->Serve(weak_from_this());
  hostIdentity_ = host;
  host_ = host;
  hostEngine_ = e;
}

void MobileAds::HostGone(const TestAdsHost& host) {
  // A host that has been replaced may end after its successor was made; its notice must not wipe
  // the loads and showings of the new one.
  if (hostIdentity_ != &host) return;
  hostIdentity_ = nullptr;
  host_ = {};
  hostEngine_ = nullptr;
  // The engine's world is ending: its UI goes with it, and nothing is left to
  // tick what was loading or on screen.
  loads_.clear();
  nextTick_.clear();
  showing_.clear();
  banners_.clear();
}

void MobileAds::JoinWorkers() {
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(workersMutex_);
    // Taken out under the lock but joined without it: a worker needs this mutex to leave its wait,
    // so joining while holding it would deadlock. After two Initialize calls in one frame, the
    // first posted join takes both workers and the second finds none.
    workers.swap(workers_);
    releaseWorkers_ = true;
  }
  released_.notify_all();
  for (std::thread& w : workers) w.join();
  std::lock_guard lock(workersMutex_);
  releaseWorkers_ = false;  // later workers wait for their own release
}

// The join that Initialize posted for the next frame then finds no workers left from before this
// call.
void MobileAds::WaitForInitialization() { JoinWorkers(); }

}  // namespace services::ads
