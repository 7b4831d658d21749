#include "services/social/social_sdk.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "services/common/main_thread_queue.h"

namespace services {

SocialSdk& SocialSdk::Instance() {
  static SocialSdk sdk;
  return sdk;
}

void SocialSdk::Init(std::function<void()> onInitComplete) {
  ++initCalls_;
  RecordServiceEvent("social", "Init", nullptr);
  MainThreadQueue::Instance().Post([this, generation = generation_, done = std::move(onInitComplete)] {
    if (generation != generation_) return;
    if (initSucceeds_) initialized_ = true;
    RecordServiceEvent("social", "InitCompleted", {{"initialized", initialized_}});
    if (done) done();
  });
}

void SocialSdk::ActivateApp() {
  if (!initialized_) throw SocialSdkError("ActivateApp before the social SDK is initialised");
  activations_.push_back(StampNow());
  RecordServiceEvent("social", "ActivateApp", nullptr);
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum, const Params& params) {
  if (!initialized_) throw SocialSdkError("LogAppEvent before the social SDK is initialised");
  nlohmann::ordered_json fields = {
      {"name", name},
      {"value_to_sum", valueToSum ? nlohmann::ordered_json(*valueToSum) : nlohmann::ordered_json()},
      {"params", params}};
  if (!logFailure_.empty()) {
    fields["error"] = logFailure_;
    RecordServiceEvent("social", "LogAppEvent", fields);
    throw SocialSdkError(logFailure_);
  }
  events_.push_back({name, valueToSum, params, StampNow()});
  RecordServiceEvent("social", "LogAppEvent", fields);
}

void SocialSdk::Reset() {
  ++generation_;
  initialized_ = false;
  initSucceeds_ = true;
  logFailure_.clear();
  initCalls_ = 0;
  activations_.clear();
  events_.clear();
}

}  // namespace services
