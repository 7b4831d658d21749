// Callbacks of the stand-in services that must reach the game on the main
// thread, in a frame after the call that caused them, never from inside it
// (the way the phone SDKs answer through the engine's message loop).
//
// The queue is a frame system of the current engine. It joins the engine at
// the first frame after something is posted (joining goes through the
// world's timed callbacks, so the engine's list of systems never changes
// while the engine walks it), and from then on delivers at the start of every
// frame, after input, everything posted before that frame began. When the
// engine's world ends, the queue forgets that engine and drops what was
// posted under it.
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

namespace services {

class MainThreadQueue final : public engine::FrameSystem {
 public:
  static MainThreadQueue& Instance();

  // Main thread: `fn` runs in the next frame of the current engine (or at
  // the next Drain when no engine is current).
  void Post(std::function<void()> fn);
  // Any thread: `fn` runs in the next frame the queue serves.
  void PostFromWorker(std::function<void()> fn);
  // Main thread: joins the current engine at its next frame, if not joined.
  void EnsureAttached();
  // Main thread: runs everything queued now, whatever frame it was posted in
  // (code running without an engine).
  void Drain();

  size_t pending() const;
  bool attachedTo(const engine::Engine& e) const { return attached_ == &e; }

  // Tests: drops every callback and leaves the engine.
  void Reset();

  void AfterInput() override;

 private:
  struct Item {
    std::function<void()> fn;
    engine::Engine* engine = nullptr;  // posted under this engine; null from a worker
    uint64_t frame = 0;                // the engine's frame count when posted
  };
  struct Lease;

  MainThreadQueue() = default;
  void Join(const std::shared_ptr<Lease>& lease);
  void Forget(engine::Engine* e);
  void DeliverDue(engine::Engine& e);

  mutable std::mutex mutex_;  // guards items_ (workers post)
  std::deque<Item> items_;
  // Main thread only.
  engine::Engine* attached_ = nullptr;
  engine::Engine* joining_ = nullptr;
  uint64_t generation_ = 0;  // raised by Reset: joins scheduled before it are void
};

}  // namespace services
