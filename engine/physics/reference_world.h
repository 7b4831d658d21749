// The physics benchmarks' yardstick: the same scenes built on Bullet
// directly, the way a game without this engine's layer would (plain
// collision objects for scenery, default motion states, Bullet's defaults),
// so the layer's own cost can be measured against it. Nothing in the game
// uses this.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class ReferenceWorld {
 public:
  struct Options {
    // Bullet's defaults refresh every object's box each step; with this, only
    // awake objects, and scenery sleeps (what the engine does).
    bool quietStatics = false;
  };
  explicit ReferenceWorld(Options options);
  ReferenceWorld() : ReferenceWorld(Options{}) {}
  ~ReferenceWorld();
  ReferenceWorld(const ReferenceWorld&) = delete;
  ReferenceWorld& operator=(const ReferenceWorld&) = delete;

  void AddStaticBox(Vec3 position, Vec3 halfExtents);
  // A dynamic box with the engine's default angular drag; `sleeps` false keeps it awake.
  void AddDynamicBox(Vec3 position, Vec3 halfExtents, float mass, bool sleeps);
  // The same with a convex hull of these points (in the body's space, scaled
  // already), with the margin the engine gives a hull of that size. Bodies
  // given the same point list share one shape.
  void AddDynamicHull(Vec3 position, const std::vector<Vec3>& points, float mass, bool sleeps);
  void Step(float step);
  // Rebuilds the broadphase's trees top-down (what the engine does to its
  // scenery after a level load).
  void RebuildBroadphase();
  // Every object a sphere touches on its way from `from` to `to`, nearest
  // first; returns how many.
  size_t SphereCastAll(Vec3 from, Vec3 to, float radius);
  int awakeBodies() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
