// A subsystem that takes part in the engine's frame (physics, animators,
// audio, UI input), in the order docs/engine-contract.md gives. Every hook
// is optional. The engine (engine/runtime/engine.h) walks its systems; a
// system needs nothing of the engine's to be one.
#pragma once

namespace engine {

class FrameSystem {
 public:
  virtual ~FrameSystem() = default;
  virtual void AfterInput() {}  // the frame's input is applied (UI pointer handling)
  virtual void PhysicsStep(float /*step*/) {}
  virtual void DeliverContacts() {}
  virtual void Animate(float /*dt*/) {}
  virtual void Draw() {}
  virtual void EndFrame() {}
  // The engine is shutting down and its world has ended (every object is
  // gone); the engine and its systems are still whole, and the system may
  // remove itself.
  virtual void WorldEnded() {}
};

}  // namespace engine
