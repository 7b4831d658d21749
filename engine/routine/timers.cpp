/*
 * Keeps delayed and repeating callbacks and calls those whose time has come. Each timer sits in a
 * slot table, in its owner's list and in a heap ordered by due time, then sequence. Cancelling
 * clears the first two and leaves the heap entry behind, which RunDue drops once its id or
 * sequence no longer matches. SetClock must set time and frame before RunDue, since both decide
 * what may run.
 */
#include "engine/routine/timers.h"

#include <algorithm>

namespace engine {
namespace {
constexpr double kClockSlack = 1e-6;
// Generation fills the high 32 bits and index the low, so a reused slot gets a new key: generation
// 2, index 3 gives 2 * 2^32 + 3.
uint64_t OwnerKey(HandleId id) { return (uint64_t{id.generation} << 32) | id.index; }
}  // namespace

TimerHandle Timers::Schedule(HandleId owner, double delay, double interval, std::string method,
                             std::function<void()> fn) {
  auto timer = std::make_unique<Timer>();
  Timer& t = *timer;
  t.id = table_.Insert(&t);
  if (storage_.size() <= t.id.index) storage_.resize(t.id.index + 1);
  t.owner = owner;
  t.due = time_ + std::max(0.0, delay);
  t.interval = interval;
  t.method = std::move(method);
  t.fn = std::move(fn);
  t.createdFrame = frame_;
  t.seq = ++seq_;
  queue_.push({t.due, t.seq, t.id});
  byOwner_[OwnerKey(owner)].push_back(&t);
  HandleId id = t.id;
  storage_[id.index] = std::move(timer);
  return {id};
}

void Timers::Erase(HandleId id) {
  Timer* t = table_.Get(id);
  if (!t) return;
  auto it = byOwner_.find(OwnerKey(t->owner));
  if (it != byOwner_.end()) {
    it->second.erase(t);
    if (it->second.empty()) byOwner_.erase(it);
  }
  table_.Erase(id);
  // This destroys the timer, so t must not be used after it.
  storage_[id.index].reset();
}

void Timers::Cancel(TimerHandle timer) { Erase(timer.id); }

// Returns a copy of the ids, because Erase changes the list the callers would otherwise be
// walking.
std::vector<HandleId> Timers::OwnedBy(HandleId owner) const {
  std::vector<HandleId> ids;
  auto it = byOwner_.find(OwnerKey(owner));
  if (it == byOwner_.end()) return ids;
  ids.reserve(it->second.size());
  for (const Timer* t : it->second) ids.push_back(t->id);
  return ids;
}

void Timers::CancelAll(HandleId owner) {
  for (HandleId id : OwnedBy(owner)) Erase(id);
}

void Timers::Cancel(HandleId owner, std::string_view method) {
  // A timer with a closure is passed over even when its method text matches.
  for (HandleId id : OwnedBy(owner))
    if (Timer* t = table_.Get(id); t && !t->fn && t->method == method) Erase(id);
}

bool Timers::IsPending(HandleId owner, std::string_view method) const {
  auto it = byOwner_.find(OwnerKey(owner));
  if (it == byOwner_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const Timer* t) { return !t->fn && t->method == method; });
}

bool Timers::IsPending(HandleId owner) const { return byOwner_.count(OwnerKey(owner)) > 0; }

bool Timers::IsPending(TimerHandle timer) const { return table_.Get(timer.id) != nullptr; }

void Timers::RunDue() {
  std::vector<Queued> heldBack;  // made this frame with no delay: they run next frame
  while (!queue_.empty() && queue_.top().due <= time_ + kClockSlack) {
    Queued q = queue_.top();
    queue_.pop();
    Timer* t = table_.Get(q.id);
    if (!t || t->seq != q.seq) continue;  // cancelled, or rescheduled under a new sequence
    if (t->createdFrame == frame_) {
      heldBack.push_back(q);
      continue;
    }
    HandleId id = t->id;
    HandleId owner = t->owner;
    if (t->interval > 0) {
      // Counts from the old due time, not the clock, so lateness does not add up: due 1.0,
      // interval 0.5, run at 1.02, next due 1.5.
      t->due += t->interval;
      t->seq = ++seq_;
      t->createdFrame = frame_;  // at most one call per frame; a timer behind catches up frame by frame
      queue_.push({t->due, t->seq, id});
    }
    // Copy what the call needs: the callee may cancel or add timers.
    std::function<void()> fn = t->fn;
    std::string method = t->method;
    bool once = t->interval <= 0;
    // Erased before the call, so the callee sees it as no longer pending and may schedule the same
    // method again.
    if (once) Erase(id);
    if (fn) {
      fn();
    } else {
      call_(owner, method);
    }
  }
  // Put back only after the loop; pushed inside it, they would still be due and the loop would
  // never end.
  for (const Queued& q : heldBack) queue_.push(q);
}

}  // namespace engine
