#include "services/common/main_thread_queue.h"

#include <algorithm>
#include <utility>

namespace services {

class MainThreadQueue::Attachment final : public engine::FrameSystem {
 public:
  Attachment(MainThreadQueue& queue, engine::Engine& engine) : queue_(queue), engine_(engine) {
    engine_.AddSystem(this);
  }
  ~Attachment() override { engine_.RemoveSystem(this); }
  Attachment(const Attachment&) = delete;
  Attachment& operator=(const Attachment&) = delete;

  engine::Engine& engine() const { return engine_; }
  bool joined() const { return joined_; }
  // Served from here on; what was posted before this frame waits no longer.
  void Join() {
    joined_ = true;
    queue_.DeliverDue(engine_);
  }
  void AfterInput() override {
    if (joined_) queue_.DeliverDue(engine_);
  }
  void WorldEnded() override { queue_.Forget(engine_); }  // destroys this

 private:
  MainThreadQueue& queue_;
  engine::Engine& engine_;
  bool joined_ = false;
};

MainThreadQueue::MainThreadQueue(const ServiceEvents& served) : served_(served) {}
MainThreadQueue::~MainThreadQueue() = default;

void MainThreadQueue::Post(std::function<void()> fn) {
  engine::Engine* e = served_.engine();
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

bool MainThreadQueue::attachedTo(const engine::Engine& e) const {
  return attachment_ && &attachment_->engine() == &e && attachment_->joined();
}

void MainThreadQueue::EnsureAttached() {
  engine::Engine* e = served_.engine();
  if (!e || (attachment_ && &attachment_->engine() == e)) return;
  // At once a frame system of the engine, so that it hears the world end;
  // served from the engine's next pass of timed callbacks.
  attachment_ = std::make_shared<Attachment>(*this, *e);
  // The engine's timer may outlive the queue (services dropped before their
  // engine): it holds the attachment weakly.
  e->world().timers().Schedule({}, 0, 0, "JoinServiceQueue", [attachment = std::weak_ptr(attachment_)] {
    if (std::shared_ptr<Attachment> a = attachment.lock()) a->Join();
  });
}

void MainThreadQueue::Forget(engine::Engine& e) {
  if (attachment_ && &attachment_->engine() == &e) attachment_.reset();
  std::lock_guard lock(mutex_);
  std::erase_if(items_, [&e](const Item& item) { return item.engine == &e; });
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

}  // namespace services
