// Stand-in for the install-attribution SDK: cross-promotion impressions, and
// attributed store links that it makes and hands back to the game.
//
// AttributeAndOpenStore returns at once; the store link reaches the callback
// target's onOpenStoreLinkGenerated in the next frame, on the main thread
// (through the main-thread queue). The target is held by a weak reference:
// one destroyed in the meantime (its scene ended) gets nothing, and a line
// says so. Main thread only.
#pragma once

#include <concepts>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/component.h"
#include "services/common/main_thread_queue.h"
#include "services/common/service_events.h"

namespace services {

// What a callback target of AttributeAndOpenStore implements, next to being
// a component.
class StoreLinkReceiver {
 public:
  virtual ~StoreLinkReceiver() = default;
  virtual void onOpenStoreLinkGenerated(const std::string& link) = 0;
};

class AttributionSdk {
 public:
  using Params = std::map<std::string, std::string>;

  struct Impression {
    std::string appId;
    std::string campaign;
    Params params;
    FrameStamp at;
  };
  struct StoreRequest {
    std::string appId;
    std::string campaign;
    Params params;
    std::string link;  // the link made for it
    FrameStamp at;
    bool delivered = false;  // the target received the link
  };

  AttributionSdk(const ServiceEvents& events, MainThreadQueue& queue) : events_(events), queue_(queue) {}

  void RecordCrossPromoteImpression(const std::string& appId, const std::string& campaign, const Params& params);

  template <class T>
    requires std::derived_from<T, engine::Component> && std::derived_from<T, StoreLinkReceiver>
  void AttributeAndOpenStore(const std::string& appId, const std::string& campaign, const Params& params,
                             T& target) {
    AttributeAndOpenStoreFor(appId, campaign, params, static_cast<engine::Component&>(target));
  }

  // The store link made for an app id: the store's details page, with the
  // campaign and the parameters, every piece percent-encoded.
  static std::string StoreLink(const std::string& appId, const std::string& campaign, const Params& params);

  const std::vector<Impression>& impressions() const { return impressions_; }
  const std::vector<StoreRequest>& storeRequests() const { return storeRequests_; }

 private:
  void AttributeAndOpenStoreFor(const std::string& appId, const std::string& campaign, const Params& params,
                                engine::Component& target);

  const ServiceEvents& events_;
  MainThreadQueue& queue_;
  std::vector<Impression> impressions_;
  std::vector<StoreRequest> storeRequests_;
};

}  // namespace services
