/*
 * Keeps cross-promotion impressions and store requests in memory, writes them to the event record,
 * and builds the store links. A store request is stored at once as undelivered; its link travels
 * through the main-thread queue, and the queued callback marks the request delivered if the
 * receiver still exists.
 */
#include "services/attribution/attribution_sdk.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/scene/refs.h"
#include "services/common/main_thread_queue.h"

namespace services {
namespace {

constexpr const char* kStoreDetails = "https://play.google.com/store/apps/details?id=";

// Percent-encodes everything but the unreserved characters, so that no piece
// taken from downloaded configuration can add to or change the link.
std::string Encode(const std::string& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned, since a byte from 0x80 up could be negative as a plain char and index kHex
  // out of range. '&' is 0x26, so its two halves give "%26".
  for (unsigned char c : text) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace

std::string AttributionSdk::StoreLink(const std::string& appId, const std::string& campaign, const Params& params) {
  std::string link = kStoreDetails + Encode(appId) + "&c=" + Encode(campaign);
  // The map iterates in key order, so equal parameters give the same link. Campaign "a b" with
  // {"k": "1"} ends the link in "&c=a%20b&k=1".
  for (const auto& [key, value] : params) link += "&" + Encode(key) + "=" + Encode(value);
  return link;
}

void AttributionSdk::RecordCrossPromoteImpression(const std::string& appId, const std::string& campaign,
                                                  const Params& params) {
  impressions_.push_back({appId, campaign, params, events_.Stamp()});
  events_.Record("attribution", "RecordCrossPromoteImpression",
                 {{"app_id", appId}, {"campaign", campaign}, {"params", params}});
}

void AttributionSdk::AttributeAndOpenStoreFor(const std::string& appId, const std::string& campaign,
                                              const Params& params, engine::Component& target) {
  const std::string link = StoreLink(appId, campaign, params);
  // An index rather than a pointer, because further requests may make the vector move its elements
  // before the callback runs. It stays right as long as entries are only appended.
  const size_t index = storeRequests_.size();
  storeRequests_.push_back({appId, campaign, params, link, events_.Stamp(), false});
  events_.Record("attribution", "AttributeAndOpenStore",
                 {{"app_id", appId}, {"campaign", campaign}, {"params", params}});
  engine::Ref<engine::Component> receiver(&target);
  // The queue is this SDK's neighbour in its services object: it never runs
  // this once the SDK is gone.
  queue_.Post([this, index, receiver, appId, link] {
    // Casts across from the component to its receiver side. AttributeAndOpenStore accepts only
    // types that are both, so null here means the target is gone.
    auto* r = dynamic_cast<StoreLinkReceiver*>(receiver.get());
    events_.Record("attribution", "StoreLinkGenerated",
                   {{"app_id", appId}, {"link", link}, {"delivered", r != nullptr}});
    if (!r) {
      engine::Debug::Log("Store link not delivered: its receiver is gone");
      return;
    }
    // Marked before the call, so the receiver already sees the request as delivered and may start
    // another one from inside its callback.
    storeRequests_[index].delivered = true;
    r->onOpenStoreLinkGenerated(link);
  });
}

}  // namespace services
