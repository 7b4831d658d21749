// Stand-in for the social network's SDK: initialisation with a completion
// callback, app activation and named app events.
//
// Initialisation completes in the next frame on the main thread (through the
// main-thread queue), as the phone SDK's answer comes through the engine's
// message loop. Like the phone SDK, activating or logging before the SDK is
// initialised throws SocialSdkError; so does logging while a test has set a
// failure. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "services/common/main_thread_queue.h"
#include "services/common/service_events.h"

namespace services {

class SocialSdkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SocialSdk {
 public:
  using Params = std::map<std::string, int>;

  struct AppEvent {
    std::string name;
    std::optional<float> valueToSum;
    Params params;
    FrameStamp at;
  };

  SocialSdk(const ServiceEvents& events, MainThreadQueue& queue) : events_(events), queue_(queue) {}

  // `onInitComplete` runs in the next frame, whether or not it succeeded;
  // IsInitialized then tells.
  void Init(std::function<void()> onInitComplete);
  bool IsInitialized() const { return initialized_; }
  void ActivateApp();
  void LogAppEvent(const std::string& name, std::optional<float> valueToSum, const Params& params);

  // Tests: whether initialisation succeeds (it does unless told otherwise),
  // and a failure that every later LogAppEvent throws (empty: none).
  void SetInitSucceeds(bool succeeds) { initSucceeds_ = succeeds; }
  void SetLogFailure(std::string message) { logFailure_ = std::move(message); }

  int initCalls() const { return initCalls_; }
  const std::vector<FrameStamp>& activations() const { return activations_; }
  const std::vector<AppEvent>& events() const { return received_; }

 private:
  const ServiceEvents& events_;
  MainThreadQueue& queue_;
  bool initialized_ = false;
  bool initSucceeds_ = true;
  std::string logFailure_;
  int initCalls_ = 0;
  std::vector<FrameStamp> activations_;
  std::vector<AppEvent> received_;
};

}  // namespace services
