/*
 * Simulates a particle effect and reports where each particle is, its size and its colour. Play
 * resets the cycle, then Update drives Simulate with the frame's time: live particles age and
 * move, dead ones go, and new ones come from the emission rate and the bursts through EmitUntil
 * and EmitOne. playing_ outlasts emitting_ until no particle is left, and that moment can destroy
 * the object. Positions are stored in the simulation space, so world-space readers go through
 * WorldPosition.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace engine {

void ParticleBurst::Reflect(Reflector<ParticleBurst>& r) {
  r.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

void ParticleSystem::Reflect(Reflector<ParticleSystem>& r) {
  r.Base<Renderer>()
      .Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("emissionRate", &ParticleSystem::emissionRate)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("shape", &ParticleSystem::shape)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
      .Field("destroyWhenDone", &ParticleSystem::destroyWhenDone)
      .Field("seed", &ParticleSystem::seed)
      .Action("Play", &ParticleSystem::Play)
      .Action("Stop", &ParticleSystem::Stop)
      .Action("Clear", &ParticleSystem::Clear);
}

namespace {
constexpr float kGravity = 9.81f;
}

// The playing_ check keeps an effect that is re-enabled midway from starting over; one that has
// finished plays again.
void ParticleSystem::OnEnable() {
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Update() {
  const TimeState* time = gameObject().world().system<TimeState>();
  Simulate(time ? time->deltaTime : 0);
}

// Seeds only once: a later change of the seed field has no effect, and a second Play continues the
// random sequence instead of repeating it.
void ParticleSystem::SeedOnce() {
  if (seeded_) return;
  // Without a seed of its own, the handle makes one: the same scene plays the
  // same effects every run, and the game's random draws are left alone.
  const HandleId h = handle();
  random_.Seed(seed != 0 ? static_cast<uint32_t>(seed) : (h.index + 1) * 2654435761u);  // the slot, not the generation: that counts for the whole process
  seeded_ = true;
}

// The order lets EmitUntil take the next burst off the back: times 0, 2, 1 become 2, 1, 0.
void ParticleSystem::RefillBursts() {
  pendingBursts_ = bursts;
  std::stable_sort(pendingBursts_.begin(), pendingBursts_.end(),
                   [](const ParticleBurst& a, const ParticleBurst& b) { return a.time > b.time; });
}

void ParticleSystem::Play() {
  SeedOnce();
  time_ = 0;
  owed_ = 0;
  RefillBursts();
  playing_ = true;
  emitting_ = true;
}

void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

void ParticleSystem::Emit(int count) {
  SeedOnce();
  for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  // At the limit the particle is dropped, not put off: EmitUntil has already taken it off owed_.
  if (particleCount() >= maxParticles) return;
  Particle p;
  Vec3 dir;
  if (shape == ParticleShape::Sphere) {
    // An even z with an even angle spreads directions evenly over the sphere; the max below keeps
    // rounding from handing sqrt a negative.
    float z = random_.Range(-1.0f, 1.0f), phi = random_.Range(0.0f, 2 * kPi);
    float ring = std::sqrt(std::max(0.0f, 1 - z * z));
    dir = {ring * std::cos(phi), ring * std::sin(phi), z};
    // The cube root fills the volume evenly: a draw of 0.125 lands at half the radius, which
    // encloses an eighth of the volume.
    p.position = dir * (shapeRadius * std::cbrt(random_.Value()));
  } else {
    float spread = std::clamp(shapeAngle, 0.0f, 90.0f) * kDeg2Rad;
    float cosTheta = random_.Range(std::cos(spread), 1.0f), phi = random_.Range(0.0f, 2 * kPi);
    float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    dir = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
    // The square root does the same for the disc's area. Sharing phi with the direction makes
    // particles lean outwards from the axis.
    float rho = shapeRadius * std::sqrt(random_.Value());
    p.position = {rho * std::cos(phi), rho * std::sin(phi), 0};
  }
  p.velocity = dir * startSpeed;
  // Converted once, at birth, so world-space particles stay behind when the object moves.
  if (simulationSpace == SimulationSpace::World) {
    p.position = transform().TransformPoint(p.position);
    p.velocity = transform().TransformDirection(p.velocity);
  }
  p.lifetime = startLifetime;
  p.startSize = startSize;
  p.startColor = startColor;
  particles_.push_back(p);
}

// Reads time_ but leaves moving it to Simulate. At 10 a second and frames of 0.04 s, owed_ runs
// 0.4, 0.8, 1.2: the third frame emits one particle and keeps 0.2.
void ParticleSystem::EmitUntil(float to) {
  owed_ += std::max(emissionRate, 0.0f) * std::max(to - time_, 0.0f);
  // A hair of slack so rounding in the sums never loses a particle the rate owes.
  const int n = static_cast<int>(std::floor(owed_ + 1e-4f));
  owed_ -= static_cast<float>(n);
  for (int i = 0; i < n; ++i) EmitOne();
  while (!pendingBursts_.empty() && pendingBursts_.back().time <= to) {
    for (int i = 0; i < pendingBursts_.back().count; ++i) EmitOne();
    pendingBursts_.pop_back();
  }
}

void ParticleSystem::Simulate(float dt) {
  dt = std::max(dt, 0.0f);
  Vec3 gravity{0, -kGravity * gravityModifier, 0};
  // Particles in local space turn with the object, so gravity is turned the other way to keep
  // pulling down in the world.
  if (simulationSpace == SimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
  for (Particle& p : particles_) {
    p.age += dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  // Removing the dead before emitting makes room under maxParticles. Particles born below first
  // move in the next call.
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  // Particles from Emit move and die without Play, but do not reach the destruction below.
  if (!playing_) return;

  float left = dt;
  while (emitting_) {
    const float end = time_ + left;
    if (end < duration) {
      EmitUntil(end);
      time_ = end;
      break;
    }
    EmitUntil(duration);
    // Time past the end carries into the next cycle: with duration 5, time_ 4.9 and dt 0.3, end is
    // 5.2 and 0.2 is left.
    left = end - std::max(duration, time_);
    if (!looping) {
      time_ = duration;
      emitting_ = false;
      break;
    }
    // The next cycle.
    time_ = 0;
    RefillBursts();
    // Without this break the loop would not finish, as end could not fall below duration.
    if (duration <= 0) break;  // a cycle of no length: once a frame
  }

  if (!emitting_ && particles_.empty()) {
    playing_ = false;
    if (destroyWhenDone) gameObject().world().Destroy(gameObject());
  }
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == SimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

namespace {
float LifeFraction(const Particle& p) { return p.lifetime > 0 ? Mathf::Clamp01(p.age / p.lifetime) : 1.0f; }
}  // namespace

float ParticleSystem::CurrentSize(const Particle& p) const {
  return p.startSize * Mathf::Lerp(1.0f, sizeOverLifetime, LifeFraction(p));
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
  const Color k = Color::Lerp(Color::white(), colorOverLifetime, LifeFraction(p));
  return {p.startColor.r * k.r, p.startColor.g * k.g, p.startColor.b * k.b, p.startColor.a * k.a};
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return Renderer::bounds();
  // Starts at a particle, not at a default box, which would pull the world origin in.
  Bounds b{WorldPosition(particles_.front()), {}};
  for (const Particle& p : particles_) {
    const Vec3 c = WorldPosition(p);
    const float h = std::abs(CurrentSize(p)) * 0.5f;
    b.Encapsulate(c - Vec3{h, h, h});
    b.Encapsulate(c + Vec3{h, h, h});
  }
  return b;
}

}  // namespace engine

KNK_REFLECTED(engine::ParticleBurst)
KNK_REFLECTED(engine::ParticleSystem)
