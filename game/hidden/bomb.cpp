/*
 * Runs a bomb's two endings. Diffuse plays the defuse effect and silences the fuse and the
 * pulsing. ExplodeCoRoutine waits, moves the main camera to the bomb, waits again and calls
 * Explode, which pushes nearby bodies, takes the bomb off the level's list, reports to the
 * Level_Handler and destroys the object. The report comes after the removal, so the handler works
 * with the bombs that remain.
 */
#include "game/hidden/bomb.h"

#include <algorithm>

#include "engine/audio/audio_clip_codec.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "game/shell/vibratory_motion.h"

namespace game {

namespace {
constexpr float kExplosionVolume = 1.0f;
constexpr float kFireVolume = 0.75f;

// An effect that is not assigned is skipped, so each template is optional.
void CloneAt(const engine::ObjectRef& effect, engine::Vec3 position, engine::Quat rotation) {
  if (effect) engine::Instantiate(*effect, position, rotation);
}
}  // namespace

void Bomb::Reflect(engine::Reflector<Bomb>& r) {
  r.Field("blastRadius", &Bomb::blastRadius)
      .Field("blastForce", &Bomb::blastForce)
      .Field("delayToExplode", &Bomb::delayToExplode)
      .Field("blastEffect", &Bomb::blastEffect)
      .Field("fireEffect", &Bomb::fireEffect)
      .Field("camPos", &Bomb::camPos)
      .Field("sparkEffect", &Bomb::sparkEffect)
      .Field("explodeCountdownStarted", &Bomb::explodeCountdownStarted)
      .Field("hasExploded", &Bomb::hasExploded)
      .Field("diffuseEffect", &Bomb::diffuseEffect)
      .Field("explosionEffect", &Bomb::explosionEffect)
      .Field("fireAudioEffect", &Bomb::fireAudioEffect)
      .Action("Diffuse", &Bomb::Diffuse);
}

void Bomb::Start() {
  engine::Resources& resources = engine::CurrentEngine().resources();
  explosionEffect = engine::LoadAudioClip(resources, "Grenade6Short");
  fireAudioEffect = engine::LoadAudioClip(resources, "fire3");
}

void Bomb::Diffuse() {
  // The template keeps its own rotation; only the place is the bomb's.
  if (diffuseEffect)
    CloneAt(diffuseEffect, transform().position(), diffuseEffect->transform().rotation());
  if (sparkEffect) sparkEffect->SetActive(false);
  // The pulse runs as coroutines of VibratoryMotion, so stopping them ends it; a bomb without that
  // component is left as it is.
  if (VibratoryMotion* pulse = gameObject().GetComponent<VibratoryMotion>()) pulse->StopAllCoroutines();
}

engine::Routine Bomb::ExplodeCoRoutine(float delay, engine::Ref<Level_Handler> level_Handler) {
  // `self` reads as empty once the bomb is gone (a restart mid-chain).
  const engine::Ref<Bomb> self(this);
  // With a delay of 2 the camera cuts at 2 seconds and the blast follows at 3, kCutToBlast later.
  co_await engine::WaitSeconds(delay);
  if (!self) co_return;
  explodeCountdownStarted = true;
  ExplodeEffect();
  co_await engine::WaitSeconds(kCutToBlast);
  // Both objects may have gone during the wait, and Explode needs the handler by reference.
  if (!self || !level_Handler) co_return;
  Explode(*level_Handler);
  hasExploded = true;
}

void Bomb::ExplodeEffect() {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return;
  // A half height of 3 shows 6 world units from top to bottom. Without a camPos the view only
  // zooms, and nothing here restores the earlier view.
  cam->orthographicSize = kCutOrthographicSize;
  if (camPos) {
    cam->transform().SetPosition(camPos->transform().position());
    cam->transform().SetRotation(camPos->transform().rotation());
  }
}

void Bomb::Explode(Level_Handler& level_Handler) {
  // The pose is read once, so the sounds, both effects and the force share one centre even if the
  // blast moves the bomb.
  const engine::Vec3 at = transform().position();
  const engine::Quat turn = transform().rotation();
  engine::AudioSource::PlayClipAtPoint(explosionEffect, at, kExplosionVolume);
  engine::AudioSource::PlayClipAtPoint(fireAudioEffect, at, kFireVolume);
  CloneAt(blastEffect, at, turn);
  // Triggers are included in the search because hidden objects may use them as colliders.
  for (engine::Collider* c :
       engine::Physics::OverlapSphere(at, blastRadius, engine::kAllLayers,
                                      engine::QueryTriggerInteraction::Collide)) {
    // A trigger does not block anything, so it is made solid to let the thrown object hit its
    // surroundings.
    if (c->isTrigger()) c->SetIsTrigger(false);
    if (engine::Rigidbody* body = c->gameObject().GetComponent<engine::Rigidbody>()) {
      // A kinematic body ignores forces, so this has to come before the push.
      if (body->isKinematic()) body->SetIsKinematic(false);
      body->AddExplosionForce(blastForce, at, blastRadius, 0, engine::ForceMode::Force);
    }
  }
  CloneAt(fireEffect, at, turn);
  // Must precede IsLevelFailed, which would otherwise still find this bomb in objs_Hidden.
  if (Objects_Hidden* hidden = gameObject().GetComponent<Objects_Hidden>())
    std::erase(level_Handler.objs_Hidden, engine::Ref<Objects_Hidden>(hidden));
  level_Handler.IsLevelFailed();
  engine::Destroy(gameObject());
}

}  // namespace game

KNK_REFLECTED(game::Bomb)
