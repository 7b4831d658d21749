#include "game/effects/blink_obj.h"

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"

namespace game {

void BlinkObj::Reflect(engine::Reflector<BlinkObj>& r) {
  r.Field("timer", &BlinkObj::timer).Action("BlinkObject", &BlinkObj::BlinkObject);
}

void BlinkObj::Start() { Invoke("BlinkObject", kFirstDelay); }

void BlinkObj::BlinkObject() {
  // The object's own flag: a parent switched off does not change the rhythm.
  const bool shown = gameObject().activeSelf();
  float delay = timer;
  if (timer <= 0) delay = shown ? kHiddenTime : engine::Random::Range(0.0f, kMaxShownTime);
  gameObject().SetActive(!shown);
  Invoke("BlinkObject", delay);
}

}  // namespace game

KNK_REFLECTED(game::BlinkObj)
