#include "engine/routine/scheduler.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {
// A wait shorter than this is a wait for the next frame: it must not resume
// at the point where it began.
constexpr double kMinWait = 1e-6;
// Frame times are sums of float steps: a wake within this of the clock is due.
constexpr double kClockSlack = 1e-6;
uint64_t OwnerKey(HandleId id) { return (uint64_t{id.generation} << 32) | id.index; }
}  // namespace

struct Scheduler::Entry {
  HandleId id;
  HandleId owner;
  Routine root;
  std::coroutine_handle<> resumeAt;
  uint64_t parkSeq = 0;
  int activeDepth = 0;  // >0 while its code is on the call stack
  bool cancelled = false;
  mutable size_t placeInOwner = 0;
};

size_t& Scheduler::PlaceInOwner::operator()(const Entry& e) const { return e.placeInOwner; }

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Routine stopped by an error: ") + e.what());
  } catch (...) {
    Debug::LogError("Routine stopped by an unknown error");
  }
}

void detail::ParkRunningRoutine(Scheduler* s, std::coroutine_handle<> resumeAt, WaitRequest wait) {
  if (!s) {
    Debug::LogError("A routine waited outside the scheduler; start it with StartCoroutine");
    return;
  }
  s->ParkRunning(resumeAt, std::move(wait));
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  // Frames may run destructors of game objects' locals: destroy in order.
  for (auto& e : storage_)
    if (e) e->root = Routine();
}

void Scheduler::SetClock(double time, double unscaledTime, uint64_t frame) {
  time_ = time;
  unscaledTime_ = unscaledTime;
  frame_ = frame;
}

RoutineHandle Scheduler::Start(HandleId owner, Routine routine) {
  if (!routine.valid() || routine.done()) return {};
  auto entry = std::make_unique<Entry>();
  Entry& e = *entry;
  e.id = table_.Insert(&e);
  if (storage_.size() <= e.id.index) storage_.resize(e.id.index + 1);
  e.owner = owner;
  e.resumeAt = routine.handle();
  routine.handle().promise().scheduler = this;
  e.root = std::move(routine);
  storage_[e.id.index] = std::move(entry);
  byOwner_[OwnerKey(owner)].push_back(&e);
  HandleId id = e.id;
  Resume(e);
  return {table_.Get(id) ? id : HandleId{}};
}

void Scheduler::Resume(Entry& e) {
  Entry* prevRunning = running_;
  running_ = &e;
  ++e.activeDepth;
  uint64_t seqBefore = e.parkSeq;
  e.resumeAt.resume();
  --e.activeDepth;
  running_ = prevRunning;
  if (e.activeDepth > 0) return;  // still further up the stack; that resume finishes it
  if (e.cancelled || e.root.done()) {
    Remove(e);
  } else if (e.parkSeq == seqBefore) {
    // Suspended on something that is not one of our waits: it can never resume.
    Debug::LogError("A routine suspended on an unknown wait and was stopped");
    Remove(e);
  }
}

void Scheduler::Remove(Entry& e) {
  if (e.activeDepth > 0) {
    e.cancelled = true;
    return;
  }
  HandleId id = e.id;
  auto it = byOwner_.find(OwnerKey(e.owner));
  if (it != byOwner_.end()) {
    it->second.erase(&e);
    if (it->second.empty()) byOwner_.erase(it);
  }
  table_.Erase(id);
  // Take the entry out before destroying the frame: its locals' destructors
  // may start or stop other routines.
  std::unique_ptr<Entry> dying = std::move(storage_[id.index]);
  dying->root = Routine();
}

void Scheduler::Stop(RoutineHandle routine) {
  if (Entry* e = table_.Get(routine.id)) Remove(*e);
}

void Scheduler::StopAll(HandleId owner) {
  auto it = byOwner_.find(OwnerKey(owner));
  if (it == byOwner_.end()) return;
  // Stopping one may start or stop others: go by handle.
  std::vector<HandleId> ids;
  ids.reserve(it->second.size());
  for (const Entry* e : it->second) ids.push_back(e->id);
  for (HandleId id : ids)
    if (Entry* e = table_.Get(id)) Remove(*e);
}

bool Scheduler::IsRunning(RoutineHandle routine) const {
  Entry* e = table_.Get(routine.id);
  return e && !e->cancelled;
}

void Scheduler::ParkRunning(std::coroutine_handle<> resumeAt, WaitRequest wait) {
  Entry* e = running_;
  if (!e) {
    Debug::LogError("A routine waited outside the scheduler; start it with StartCoroutine");
    return;
  }
  e->resumeAt = resumeAt;
  e->parkSeq = ++seq_;
  Parked p{e->id, e->parkSeq, 0, frame_};
  switch (wait.kind) {
    case WaitKind::Seconds:
    case WaitKind::SecondsRealtime:
    {
      const double now = wait.kind == WaitKind::Seconds ? time_ : unscaledTime_;
      p.wake = now + wait.seconds;
      // A wake the clock has reached already is a wait for the next frame.
      if (wait.seconds < kMinWait || p.wake <= now + kClockSlack) nextFrame_.push_back(p);
      else (wait.kind == WaitKind::Seconds ? seconds_ : realtime_).push(p);
      break;
    }
    case WaitKind::NextFrame: nextFrame_.push_back(p); break;
    case WaitKind::EndOfFrame: endOfFrame_.push_back(p); break;
    case WaitKind::FixedStep: fixedStep_.push_back(p); break;
    case WaitKind::Until:
      conditions_[p.seq] = std::move(wait.condition);
      until_.push_back(p);
      break;
  }
}

Scheduler::Entry* Scheduler::Live(const Parked& p) const {
  Entry* e = table_.Get(p.entry);
  return (e && !e->cancelled && e->parkSeq == p.seq) ? e : nullptr;
}

void Scheduler::PopDue(WakeHeap& heap, double now, std::vector<Parked>& out) {
  // The clock stands still within a frame and a wait begun in one is due
  // after it (ParkRunning): whatever is due now began in an earlier frame.
  while (!heap.empty() && heap.top().wake <= now + kClockSlack) {
    out.push_back(heap.top());
    heap.pop();
  }
}

void Scheduler::ResumeList(std::vector<Parked>& list) {
  for (const Parked& p : list)
    if (Entry* e = Live(p)) Resume(*e);
}

void Scheduler::ResumeAfterUpdate() {
  // Waits begun during this frame (in Start, Update, or a routine resumed
  // before this point) resume after the next frame's update, not this one's.
  std::vector<Parked> due, thisFrame;
  for (const Parked& p : nextFrame_) (p.frame < frame_ ? due : thisFrame).push_back(p);
  nextFrame_.swap(thisFrame);
  PopDue(seconds_, time_, due);
  PopDue(realtime_, unscaledTime_, due);
  std::vector<Parked> waiting;
  waiting.swap(until_);
  for (const Parked& p : waiting) {
    auto cond = conditions_.find(p.seq);
    if (!Live(p)) {
      if (cond != conditions_.end()) conditions_.erase(cond);
      continue;
    }
    if (p.frame >= frame_) {
      until_.push_back(p);
      continue;
    }
    bool ready = cond == conditions_.end() || !cond->second || cond->second();
    if (ready) {
      if (cond != conditions_.end()) conditions_.erase(cond);
      due.push_back(p);
    } else {
      until_.push_back(p);
    }
  }
  std::sort(due.begin(), due.end(), [](const Parked& a, const Parked& b) { return a.seq < b.seq; });
  ResumeList(due);
}

void Scheduler::ResumeEndOfFrame() {
  std::vector<Parked> due;
  due.swap(endOfFrame_);
  ResumeList(due);
}

void Scheduler::ResumeFixedStep() {
  std::vector<Parked> due;
  due.swap(fixedStep_);
  ResumeList(due);
}

}  // namespace engine
