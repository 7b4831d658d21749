// Timed callbacks: a component's named action (or a closure) called once
// after a delay, or repeatedly. They belong to their component: they go on
// while its object is inactive and end when the component is destroyed.
// They run after the routines of the update pass, in due order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/placed_list.h"

namespace engine {

struct TimerHandle {
  HandleId id;
  bool null() const { return id.null(); }
};

class Timers {
 public:
  // Calls the named action of `owner`; false when it has none.
  using NamedCall = std::function<bool(HandleId owner, const std::string& method)>;
  explicit Timers(NamedCall call) : call_(std::move(call)) {}

  // `interval` <= 0 runs once.
  TimerHandle Schedule(HandleId owner, double delay, double interval, std::string method,
                       std::function<void()> fn = {});
  void Cancel(TimerHandle timer);
  void CancelAll(HandleId owner);
  void Cancel(HandleId owner, std::string_view method);
  bool IsPending(HandleId owner, std::string_view method) const;
  bool IsPending(HandleId owner) const;
  bool IsPending(TimerHandle timer) const;

  void SetClock(double time, uint64_t frame) {
    time_ = time;
    frame_ = frame;
  }
  void RunDue();

 private:
  struct Timer {
    HandleId id;
    HandleId owner;
    double due = 0;
    double interval = 0;
    std::string method;
    std::function<void()> fn;
    uint64_t createdFrame = 0;
    uint64_t seq = 0;
    mutable size_t placeInOwner = 0;
  };
  struct PlaceInOwner {
    size_t& operator()(const Timer& t) const { return t.placeInOwner; }
  };
  struct Queued {
    double due;
    uint64_t seq;
    HandleId id;
  };
  struct Later {
    bool operator()(const Queued& a, const Queued& b) const { return a.due != b.due ? a.due > b.due : a.seq > b.seq; }
  };
  void Erase(HandleId id);
  std::vector<HandleId> OwnedBy(HandleId owner) const;  // in schedule order

  NamedCall call_;
  SlotTable<Timer> table_;
  std::vector<std::unique_ptr<Timer>> storage_;
  std::unordered_map<uint64_t, PlacedList<Timer, PlaceInOwner>> byOwner_;  // in schedule order
  std::priority_queue<Queued, std::vector<Queued>, Later> queue_;
  double time_ = 0;
  uint64_t frame_ = 0;
  uint64_t seq_ = 0;
};

}  // namespace engine
