// InitFireBase: starts the cloud analytics service and sends its events.
//
// Before its first frame the component clears `isFireBaseInitialized` and
// asks the service to check its dependencies. The check completes on the
// service's worker thread, where the completion does one thing: it sets the
// flag when the dependencies are available, or logs an error with the status
// name and leaves the flag clear for the rest of the run. FireBaseEvent reads
// the flag on the main thread; events sent before the check has passed are
// dropped, not queued.
#pragma once

#include <atomic>
#include <string>

#include "engine/scene/component.h"

namespace game {

class InitFireBase : public engine::Component {
 public:
  static constexpr const char* kTypeName = "InitFireBase";
  static void Reflect(engine::Reflector<InitFireBase>&);

  // Written once by the check's worker thread, read on the main thread.
  static inline std::atomic<bool> isFireBaseInitialized{false};

  void Start() override;

  // A cloud event `name` with the one text parameter `parameterName` =
  // `parameterValue`; dropped unless the dependency check has passed.
  static void FireBaseEvent(const std::string& name, const std::string& parameterName,
                            const std::string& parameterValue);
};

}  // namespace game
