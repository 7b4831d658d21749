/*
 * Init only queues its completion; initialized_ can be set when that runs, and until it is,
 * ActivateApp and LogAppEvent throw without recording anything. Accepted calls are kept in memory
 * with a stamp and also written as event lines.
 */
#include "services/social/social_sdk.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "services/common/main_thread_queue.h"

namespace services {

void SocialSdk::Init(std::function<void()> onInitComplete) {
  ++initCalls_;
  events_.Record("social", "Init", nullptr);
  // The queue is this SDK's neighbour in its services object: it never runs
  // the completion once the SDK is gone.
  queue_.Post([this, done = std::move(onInitComplete)] {
    // A failed completion leaves the flag as it was, so an earlier success stands. The flag is set
    // before done() so that the callback can call ActivateApp at once.
    if (initSucceeds_) initialized_ = true;
    events_.Record("social", "InitCompleted", {{"initialized", initialized_}});
    if (done) done();
  });
}

void SocialSdk::ActivateApp() {
  if (!initialized_) throw SocialSdkError("ActivateApp before the social SDK is initialised");
  activations_.push_back(events_.Stamp());
  events_.Record("social", "ActivateApp", nullptr);
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum, const Params& params) {
  if (!initialized_) throw SocialSdkError("LogAppEvent before the social SDK is initialised");
  nlohmann::ordered_json fields = {
      {"name", name},
      {"value_to_sum", valueToSum ? nlohmann::ordered_json(*valueToSum) : nlohmann::ordered_json()},
      {"params", params}};
  // A set failure is still written, with its "error" field, but throws before the event reaches
  // received_.
  if (!logFailure_.empty()) {
    fields["error"] = logFailure_;
    events_.Record("social", "LogAppEvent", fields);
    throw SocialSdkError(logFailure_);
  }
  received_.push_back({name, valueToSum, params, events_.Stamp()});
  events_.Record("social", "LogAppEvent", fields);
}

}  // namespace services
