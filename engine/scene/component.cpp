/*
 * Gives components their access to the world and its services, by forwarding through the object
 * they are attached to. Routines and timers are not stored in the component: they go to the
 * world's schedulers under the component's handle, and the calls that stop, cancel or query them
 * by owner pass that same handle. All of it needs object_, which is still null while a component
 * is being constructed, so such calls belong in Awake or later.
 */
#include "engine/scene/component.h"

#include "engine/core/log.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace engine {

// The base has no designer fields to describe.
void Component::Reflect(Reflector<Component>&) {}

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }
Engine& Component::engine() const { return object_->world().engine(); }
const std::string& Component::name() const { return object_->name(); }
// The flag is not written here but left to the world, because enabled_ alone does not decide
// whether a component is live: its object must be active too.
void Component::SetEnabled(bool enabled) { object_->world().SetEnabled(*this, enabled); }

RoutineHandle Component::StartCoroutine(Routine routine) {
  if (!object_->activeInHierarchy()) {
    Debug::LogError("Coroutine couldn't be started because the the game object '" + object_->name() +
                    "' is inactive!");
    // An empty handle tells the caller that nothing was started; the routine is discarded, not
    // held until the object becomes active.
    return {};
  }
  return object_->world().routines().Start(handle_, std::move(routine));
}

void Component::StopCoroutine(RoutineHandle routine) { object_->world().routines().Stop(routine); }
void Component::StopAllCoroutines() { object_->world().routines().StopAll(handle_); }
bool Component::IsRunning(RoutineHandle routine) const { return object_->world().routines().IsRunning(routine); }

void Component::Invoke(std::string_view method, float delay) {
  // The 0 is the repeat rate and means one call only. The name is copied, so the view need not
  // outlive this call.
  object_->world().timers().Schedule(handle_, delay, 0, std::string(method));
}

void Component::InvokeRepeating(std::string_view method, float delay, float rate) {
  // A rate of 0 would reach Schedule() looking just like the single call that Invoke() makes, so
  // it is refused here, along with negative rates, and nothing is scheduled.
  if (rate <= 0) {
    Debug::LogError("InvokeRepeating of " + std::string(method) + " needs a rate above zero");
    return;
  }
  object_->world().timers().Schedule(handle_, delay, rate, std::string(method));
}

void Component::CancelInvoke() { object_->world().timers().CancelAll(handle_); }
void Component::CancelInvoke(std::string_view method) { object_->world().timers().Cancel(handle_, method); }
bool Component::IsInvoking() const { return object_->world().timers().IsPending(handle_); }
bool Component::IsInvoking(std::string_view method) const {
  return object_->world().timers().IsPending(handle_, method);
}

TimerHandle Component::InvokeAfter(float delay, std::function<void()> fn) {
  // Scheduled under the component's handle like the named timers but without a method name, so the
  // returned handle is the way to cancel this one alone.
  return object_->world().timers().Schedule(handle_, delay, 0, {}, std::move(fn));
}

void Component::CancelTimer(TimerHandle timer) { object_->world().timers().Cancel(timer); }

}  // namespace engine

KNK_REFLECTED(engine::Component)
