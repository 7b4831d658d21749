#include "services/common/main_thread_queue.h"

#include <utility>
#include <vector>

namespace services {

// Tied to one engine's world through a timed callback that never comes due:
// when the world ends, its timers go, and with them the lease, which tells
// the queue to forget the engine.
struct MainThreadQueue::Lease {
  Lease(MainThreadQueue* q, engine::Engine* e, uint64_t g) : queue(q), engine(e), generation(g) {}
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  MainThreadQueue* queue;
  engine::Engine* engine;
  uint64_t generation;
  ~Lease() {
    if (queue->generation_ == generation) queue->Forget(engine);
  }
};

namespace {
constexpr double kNever = 1e18;  // seconds: the lease's callback never comes due
}

MainThreadQueue& MainThreadQueue::Instance() {
  static MainThreadQueue queue;
  return queue;
}

void MainThreadQueue::Post(std::function<void()> fn) {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  {
    std::lock_guard lock(mutex_);
    items_.push_back({std::move(fn), e, e ? e->frame() : 0});
  }
  EnsureAttached();
}

void MainThreadQueue::PostFromWorker(std::function<void()> fn) {
  std::lock_guard lock(mutex_);
  items_.push_back({std::move(fn), nullptr, 0});
}

void MainThreadQueue::EnsureAttached() {
  engine::Engine* e = engine::Engine::CurrentOrNull();
  if (!e || e == attached_ || e == joining_) return;
  joining_ = e;
  auto lease = std::make_shared<Lease>(this, e, generation_);
  e->world().timers().Schedule({}, 0, 0, "JoinServiceQueue", [this, lease] { Join(lease); });
}

void MainThreadQueue::Join(const std::shared_ptr<Lease>& lease) {
  if (lease->generation != generation_) return;
  engine::Engine& e = *lease->engine;
  if (joining_ == &e) joining_ = nullptr;
  if (attached_ == &e) return;
  attached_ = &e;
  e.AddSystem(this);  // from a timed callback: the engine is not walking its systems
  e.world().timers().Schedule({}, kNever, 0, "ServiceQueueLease", [lease] {});
  DeliverDue(e);  // what was posted before this frame waits no longer
}

void MainThreadQueue::Forget(engine::Engine* e) {
  if (joining_ == e) joining_ = nullptr;
  if (attached_ == e) {
    attached_ = nullptr;
    e->RemoveSystem(this);  // the world is ending; the engine itself is still whole
  }
  std::lock_guard lock(mutex_);
  std::erase_if(items_, [e](const Item& item) { return item.engine == e; });
}

void MainThreadQueue::AfterInput() {
  if (attached_) DeliverDue(*attached_);
}

void MainThreadQueue::DeliverDue(engine::Engine& e) {
  std::vector<Item> due;
  {
    std::lock_guard lock(mutex_);
    std::deque<Item> later;
    for (Item& item : items_) {
      const bool ready = item.engine == nullptr || (item.engine == &e && item.frame < e.frame());
      (ready ? due.emplace_back() : later.emplace_back()) = std::move(item);
    }
    items_ = std::move(later);
  }
  // Outside the lock: a callback may post again (it then waits a frame).
  for (Item& item : due) item.fn();
}

void MainThreadQueue::Drain() {
  std::deque<Item> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(items_);
  }
  for (Item& item : all) item.fn();
}

size_t MainThreadQueue::pending() const {
  std::lock_guard lock(mutex_);
  return items_.size();
}

void MainThreadQueue::Reset() {
  ++generation_;
  if (attached_) attached_->RemoveSystem(this);
  attached_ = nullptr;
  joining_ = nullptr;
  std::lock_guard lock(mutex_);
  items_.clear();
}

}  // namespace services
