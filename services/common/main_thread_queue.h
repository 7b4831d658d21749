// Callbacks of the stand-in services that must reach the game on the main
// thread, in a frame after the call that caused them, never from inside it
// (the way the phone SDKs answer through the engine's message loop).
//
// Each services object has one queue, serving the engine its services are
// handed to (ServiceEvents::engine). The queue becomes a frame system of
// that engine when something is posted under it, and joins it in the next
// pass of the engine's timed callbacks (delivering then what was posted
// before that frame); from then on it delivers at the start of every frame,
// after input, everything posted before that frame began. When the engine's
// world ends (its shutdown hook, FrameSystem::WorldEnded), the queue leaves
// that engine and drops what was posted under it; handed to a later engine,
// it serves that one from scratch.
//
// Posting from a worker thread is allowed; its callbacks run in the next
// frame the queue serves, so the main thread must have joined the queue to
// the engine first (EnsureAttached). Everything else is main-thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/runtime/engine.h"
#include "services/common/service_events.h"

namespace services {

class MainThreadQueue {
 public:
  explicit MainThreadQueue(const ServiceEvents& served);
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Main thread: `fn` runs in the next frame of the served engine (or at
  // the next Drain when none is served).
  void Post(std::function<void()> fn);
  // Any thread: `fn` runs in the next frame the queue serves.
  void PostFromWorker(std::function<void()> fn);
  // Main thread: joins the served engine, if not joined (from the end of
  // the frame when called during one).
  void EnsureAttached();
  // Main thread: runs everything queued now, whatever frame it was posted in
  // (code running without an engine).
  void Drain();

  size_t pending() const;
  bool attachedTo(const engine::Engine& e) const;

 private:
  struct Item {
    std::function<void()> fn;
    engine::Engine* engine = nullptr;  // posted under this engine; null from a worker
    uint64_t frame = 0;                // the engine's frame count when posted
  };
  // The queue's place in its engine's frame.
  class Attachment;

  void Forget(engine::Engine& e);
  void DeliverDue(engine::Engine& e);

  const ServiceEvents& served_;
  mutable std::mutex mutex_;  // guards items_ (workers post)
  std::deque<Item> items_;
  // Main thread only: in the served engine until its world ends.
  std::shared_ptr<Attachment> attachment_;
};

}  // namespace services
