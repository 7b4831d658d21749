// Stand-in for the progression analytics service: level start, completion
// and failure, each with a status and two progression texts.
//
// It takes every event it is given; one that arrives before Initialize is
// kept with `afterInitialize` false, so a test can see that the game sent it
// too early. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "services/common/service_events.h"

namespace services {

enum class ProgressionStatus { Start, Complete, Fail };
const char* ProgressionStatusName(ProgressionStatus status);

class ProgressionAnalytics {
 public:
  struct Event {
    ProgressionStatus status;
    std::string progression01;
    std::string progression02;
    bool afterInitialize;
    FrameStamp at;
  };

  explicit ProgressionAnalytics(const ServiceEvents& events) : events_(events) {}

  void Initialize();
  bool initialized() const { return initializeCalls_ > 0; }
  void NewProgressionEvent(ProgressionStatus status, const std::string& progression01,
                           const std::string& progression02);

  int initializeCalls() const { return initializeCalls_; }
  const std::vector<Event>& events() const { return received_; }

 private:
  const ServiceEvents& events_;
  int initializeCalls_ = 0;
  std::vector<Event> received_;
};

}  // namespace services
