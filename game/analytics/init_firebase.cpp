/*
 * Gates cloud events behind an asynchronous dependency check. Start launches the check, its
 * completion publishes the result in an atomic flag from another thread, and FireBaseEvent
 * consults that flag before it touches the service.
 */
#include "game/analytics/init_firebase.h"

#include <string>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"
#include "services/services.h"

namespace game {

void InitFireBase::Reflect(engine::Reflector<InitFireBase>&) {}

namespace {

// On the service's worker thread: it touches nothing but the flag and the
// (thread-safe) debug console.
void OnDependenciesChecked(services::DependencyStatus status) {
  if (status == services::DependencyStatus::Available) {
    InitFireBase::isFireBaseInitialized.store(true, std::memory_order_release);
  } else {
    engine::Debug::LogError(std::string("Could not resolve all cloud analytics dependencies: ") +
                            services::DependencyStatusName(status));
  }
}

}  // namespace

void InitFireBase::Start() {
  // Cleared before the check is launched: done afterwards, it could wipe out a result that had
  // already arrived.
  isFireBaseInitialized.store(false, std::memory_order_release);
  services::Of(engine()).cloud().CheckAndFixDependenciesAsync(&OnDependenciesChecked);
}

void InitFireBase::FireBaseEvent(const std::string& name, const std::string& parameterName,
                                 const std::string& parameterValue) {
  // The acquire pairs with the release store in the completion, so a thread that sees true also
  // sees what the worker wrote before it.
  if (!isFireBaseInitialized.load(std::memory_order_acquire)) return;
  // Class-wide: the running game's services.
  services::Of(engine::CurrentEngine()).cloud().LogEvent(name, parameterName, parameterValue);
}

}  // namespace game

KNK_REFLECTED(game::InitFireBase)
