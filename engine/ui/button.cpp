/*
 * Gates clicks on the button's state and animates a press as a scale on its transform. Hold
 * records the pointer state and arms the motion; StepPressMotion then eases the scale down and
 * back, step by step. While moving_ is set, restScale_ is the scale to return to.
 */
#include "engine/ui/button.h"

#include <algorithm>

#include "engine/core/easing.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_event_codec.h"

namespace engine {

void Button::Reflect(Reflector<Button>& r) {
  r.Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick)
      .Field("pressScale", &Button::pressScale)
      .Action("Press", &Button::Press)
      .Action("SetInteractable", &Button::SetInteractable);
}

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

void Button::Press() {
  if (IsInteractable()) onClick.Invoke(world());
}

}  // namespace engine

namespace engine {

Vec3 Button::restScale() const { return moving_ ? restScale_ : transform().localScale(); }

void Button::Hold(bool held) {
  if (held == held_) return;
  held_ = held;
  if (pressScale == 1) return;
  if (held) {
    // Mid-motion the local scale is already altered, so the rest scale is taken only from a
    // standstill; otherwise quick repeated presses would shrink the button for good.
    if (!moving_) {
      restScale_ = transform().localScale();
      down_ = 0;
    }
    moving_ = true;
    up_ = 0;
  }
}

bool Button::StepPressMotion(float dt) {
  if (!moving_) return false;
  if (!isActiveAndEnabled()) {
    transform().SetLocalScale(restScale_);
    moving_ = held_ = false;
    return false;
  }
  float factor = 1;
  // With steps of 0.035 s, a tap released at once still goes down_ 0.5, then 1, before the spring
  // starts.
  if (held_ || down_ < 1) {
    // Down (and a quick tap finishes its dip before it springs back).
    down_ = std::min(1.0f, down_ + dt / kPressDownTime);
    factor = 1 + (pressScale - 1) * Evaluate(Ease::EaseOut, down_);
    upFrom_ = factor;
    up_ = 0;
  } else {
    up_ = std::min(1.0f, up_ + dt / kPressUpTime);
    factor = upFrom_ + (1 - upFrom_) * Evaluate(Ease::EaseOutBack, up_);
    if (up_ >= 1) {
      transform().SetLocalScale(restScale_);
      moving_ = false;
      return false;
    }
  }
  transform().SetLocalScale({restScale_.x * factor, restScale_.y * factor, restScale_.z});
  return true;
}

}  // namespace engine

KNK_REFLECTED(engine::Button)
