// Particle effects: an effect template plays when it is created, emits for
// its duration in game time, lets its last particles live out, and then
// destroys its object, unless it loops.
//
// Each particle keeps what a renderer needs to draw it as a quad facing the
// camera: where it is, its size and its colour now, and its age.
//
// Scene fields: "duration", "looping", "playOnAwake", "startLifetime",
// "startSpeed", "startSize", "startColor", "gravityModifier", "emissionRate"
// (particles a second), "bursts" ([{"time": 0, "count": 30}]),
// "maxParticles", "shape" (0 sphere, 1 cone along +z), "shapeRadius",
// "shapeAngle" (degrees), "simulationSpace" (0 local, 1 world),
// "sizeOverLifetime" (the size at the end of a life, times the start size),
// "colorOverLifetime" (the colour at the end of a life, times the start
// colour), "destroyWhenDone", "seed" (0: one of its own), "materials".
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/random.h"
#include "engine/render/renderer.h"

namespace engine {

enum class ParticleShape { Sphere = 0, Cone = 1 };
enum class SimulationSpace { Local = 0, World = 1 };

struct ParticleBurst {
  static constexpr const char* kTypeName = "ParticleBurst";
  static void Reflect(Reflector<ParticleBurst>& r);
  float time = 0;  // seconds into the cycle
  int count = 10;
};

struct Particle {
  Vec3 position;  // in the simulation space
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float startSize = 1;
  Color startColor;
};

class ParticleSystem : public Renderer {
 public:
  static constexpr const char* kTypeName = "ParticleSystem";
  static void Reflect(Reflector<ParticleSystem>& r);

  void OnEnable() override;
  void Update() override;

  // Starts a cycle from the beginning (keeps live particles).
  void Play();
  // Stops emitting; the live particles live out.
  void Stop();
  // Removes every live particle.
  void Clear();
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // Advances the effect by `dt` seconds (the frame's game time in Update).
  void Simulate(float dt);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  float time() const { return time_; }  // seconds into the current cycle
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // A particle as drawn now.
  Vec3 WorldPosition(const Particle& p) const;
  float CurrentSize(const Particle& p) const;
  Color CurrentColor(const Particle& p) const;

  // The box around the live particles, in world space.
  Bounds bounds() const override;

  float duration = 5;
  bool looping = false;
  bool playOnAwake = true;
  float startLifetime = 5;
  float startSpeed = 5;
  float startSize = 1;
  Color startColor = Color::white();
  float gravityModifier = 0;
  float emissionRate = 10;
  std::vector<ParticleBurst> bursts;
  int maxParticles = 1000;
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 1;
  float shapeAngle = 25;
  SimulationSpace simulationSpace = SimulationSpace::Local;
  float sizeOverLifetime = 1;
  Color colorOverLifetime = Color::white();
  bool destroyWhenDone = true;
  int seed = 0;

 private:
  void SeedOnce();
  void RefillBursts();
  void EmitOne();
  // Emission for the part of the cycle from time_ to `to`.
  void EmitUntil(float to);

  std::vector<Particle> particles_;
  std::vector<ParticleBurst> pendingBursts_;  // this cycle's, latest first
  RandomSource random_;
  bool seeded_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0;
  float owed_ = 0;  // fractional particles of the rate not yet emitted
};

}  // namespace engine
