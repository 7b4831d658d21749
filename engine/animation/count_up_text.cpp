/*
 * Counts a number up or down over game time and writes it into a Text. Awake settles the Text and
 * the curve, so it has to run before OnEnable starts the count through CountTo. Update then adds
 * frame time until counting() turns false.
 */
#include "engine/animation/count_up_text.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"

namespace engine {

void CountUpText::Reflect(Reflector<CountUpText>& r) {
  r.Field("text", &CountUpText::text)
      .Field("from", &CountUpText::from)
      .Field("to", &CountUpText::to)
      .Field("duration", &CountUpText::duration)
      .Field("delay", &CountUpText::delay)
      .Field("ease", &CountUpText::ease)
      .Field("prefix", &CountUpText::prefix)
      .Field("suffix", &CountUpText::suffix)
      .Action("CountTo", &CountUpText::CountTo);
}

void CountUpText::Awake() {
  if (!text) text = GetComponent<Text>();
  if (!text) Debug::LogError("CountUpText on '" + gameObject().Path() + "': no Text to count on");
  if (auto e = EaseFromName(ease)) {
    // The curve name is read only here; changing `ease` later has no effect.
    curve_ = *e;
  } else {
    Debug::LogError("CountUpText on '" + gameObject().Path() + "': no easing curve \"" + ease + "\" (linear instead)");
    curve_ = Ease::Linear;
  }
}

void CountUpText::OnEnable() { CountTo(to); }

void CountUpText::CountTo(int target) {
  // Kept in the field, so the next OnEnable counts to this target too.
  to = target;
  elapsed_ = 0;
  Refresh();
}

void CountUpText::Update() {
  // Once the count is over the Text is no longer written each frame.
  if (!counting()) return;
  const TimeState* time = gameObject().world().system<TimeState>();
  elapsed_ += time ? time->deltaTime : 0;
  Refresh();
}

void CountUpText::Refresh() {
  if (!counting()) {
    Show(to);
    return;
  }
  if (elapsed_ <= delay) {
    Show(from);
    return;
  }
  const float u = duration > 0 ? (elapsed_ - delay) / duration : 1;
  // From 0 to 10 on a linear curve, u = 0.55 gives 5.5 and shows 5; from 10 to 0 it gives 4.5 and
  // also shows 5.
  const float value = static_cast<float>(from) + static_cast<float>(to - from) * Evaluate(curve_, u);
  // Toward `from`, so `to` shows only once the count is over.
  Show(static_cast<int>(to >= from ? std::floor(value) : std::ceil(value)));
}

void CountUpText::Show(int value) {
  shown_ = value;
  if (Text* t = text.get()) t->text = prefix + std::to_string(value) + suffix;
}

}  // namespace engine

KNK_REFLECTED(engine::CountUpText)
