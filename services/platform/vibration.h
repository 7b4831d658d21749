// Stand-in for the device vibrator: vibrates for a number of milliseconds.
//
// Records each vibration with the frame it was asked for in; a duration of
// zero or less makes no vibration and is not recorded. Main thread only.
#pragma once

#include <vector>

#include "services/common/service_events.h"

namespace services {

class Vibration {
 public:
  struct Call {
    int milliseconds;
    FrameStamp at;
  };

  explicit Vibration(const ServiceEvents& events) : events_(events) {}

  void Vibrate(int milliseconds);

  const std::vector<Call>& calls() const { return calls_; }

 private:
  const ServiceEvents& events_;
  std::vector<Call> calls_;
};

}  // namespace services
