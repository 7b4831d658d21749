// The routine scheduler: resumes routines at their points of the frame.
//
// Ownership: every running routine belongs to the component that started it.
// It stops when that component's object is deactivated or destroyed, or when
// the component stops it (one by handle, or all). Disabling the component
// alone does not stop it. Stopping a routine destroys its frame, and the
// frames of the routines it is awaiting.
//
// Resume points, in frame order (see docs/engine-contract.md):
//   after each physics step        NextFixedStep
//   after the update pass          NextFrame, WaitSeconds, WaitUntil/While
//   after the frame is drawn       EndOfFrame
// Routines due at one point resume in the order they started waiting; a wait
// begun at a point never resumes at that same point, and a wait for the next
// frame, for seconds or for a condition begun during a frame resumes after
// the update of a later frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/core/placed_list.h"
#include "engine/routine/routine.h"
#include "engine/core/handle.h"

namespace engine {

// Weak handle to a running routine; reads as not running once it ends.
struct RoutineHandle {
  HandleId id;
  bool null() const { return id.null(); }
};

class Scheduler {
 public:
  Scheduler();
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs `routine` at once up to its first wait, then keeps it for `owner`.
  RoutineHandle Start(HandleId owner, Routine routine);
  void Stop(RoutineHandle routine);
  void StopAll(HandleId owner);
  bool IsRunning(RoutineHandle routine) const;
  size_t running() const { return table_.live(); }

  // The clock the waits read; the engine sets it at the start of each frame.
  void SetClock(double time, double unscaledTime, uint64_t frame);
  void ResumeAfterUpdate();
  void ResumeEndOfFrame();
  void ResumeFixedStep();

  // Called by the awaitables (routine.h) through detail::ParkRunningRoutine.
  void ParkRunning(std::coroutine_handle<> resumeAt, WaitRequest wait);

 private:
  struct Entry;
  struct Parked {
    HandleId entry;
    uint64_t seq;
    double wake = 0;
    uint64_t frame = 0;  // the frame it began waiting in
  };
  struct LaterWake {
    bool operator()(const Parked& a, const Parked& b) const {
      return a.wake != b.wake ? a.wake > b.wake : a.seq > b.seq;
    }
  };
  using WakeHeap = std::priority_queue<Parked, std::vector<Parked>, LaterWake>;

  Entry* Live(const Parked& p) const;
  void Resume(Entry& entry);
  void Remove(Entry& entry);
  void ResumeList(std::vector<Parked>& list);
  static void PopDue(WakeHeap& heap, double now, std::vector<Parked>& out);

  struct PlaceInOwner {
    size_t& operator()(const Entry& e) const;
  };

  SlotTable<Entry> table_;
  std::vector<std::unique_ptr<Entry>> storage_;  // by slot index
  std::unordered_map<uint64_t, PlacedList<Entry, PlaceInOwner>> byOwner_;  // in start order
  std::vector<Parked> nextFrame_, endOfFrame_, fixedStep_, until_;
  std::unordered_map<uint64_t, std::function<bool()>> conditions_;  // by park sequence
  WakeHeap seconds_, realtime_;
  uint64_t seq_ = 0;
  double time_ = 0, unscaledTime_ = 0;
  uint64_t frame_ = 0;
  Entry* running_ = nullptr;
};

}  // namespace engine
