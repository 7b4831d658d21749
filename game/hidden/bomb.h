// A bomb of a bomb level, beside the object's Objects_Hidden. Finding it
// defuses it (a defuse effect, the spark goes out, the pulsing stops).
// When the level is lost, the controller sets off the bombs still armed one
// after the other: a camera cut to the bomb, then the blast, which throws
// what stands near it, then the next bomb.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace game {

class Level_Handler;

class Bomb : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Bomb";
  static void Reflect(engine::Reflector<Bomb>& r);

  // Seconds of the chain: before the cut, from the cut to the blast.
  static constexpr float kCutToBlast = 1;
  // Half the view's height during the cut, in world units.
  static constexpr float kCutOrthographicSize = 3;

  // Loads the explosion and fire sounds.
  void Start() override;

  // Called when the bomb is found.
  void Diffuse();
  // The explosion of this bomb; the controller runs it, so it goes on after
  // the bomb's object is gone.
  engine::Routine ExplodeCoRoutine(float delay, engine::Ref<Level_Handler> level_Handler);

  float blastRadius = 3;         // world units
  float blastForce = 600;        // newtons at the centre, falling to 0 at the radius
  float delayToExplode = 1;      // seconds; nothing reads it
  engine::ObjectRef blastEffect;     // template, cloned at the blast
  engine::ObjectRef fireEffect;      // template, cloned after the blast
  engine::ObjectRef camPos;          // the camera's pose for watching this bomb
  engine::ObjectRef sparkEffect;     // the burning fuse, hidden on defuse
  bool explodeCountdownStarted = false;
  bool hasExploded = false;
  engine::ObjectRef diffuseEffect;   // template, cloned on defuse
  const engine::AudioClip* explosionEffect = nullptr;  // "Grenade6Short"
  const engine::AudioClip* fireAudioEffect = nullptr;  // "fire3"

 private:
  void ExplodeEffect();
  void Explode(Level_Handler& level_Handler);
};

}  // namespace game
