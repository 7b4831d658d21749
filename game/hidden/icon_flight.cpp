/*
 * Gives a HUD slot its filled colour, by way of a copy that flies there from a screen point.
 * FillSlot looks for an active IconFlight on the slot's parent and hands over to Fly, which clones
 * the slot beside the row and passes its settings to a FlyingIcon on the clone. From then on
 * FlyingIcon::Update keeps the time: Place moves and scales the copy, Land colours the real slot,
 * a bounce follows and Go destroys the copy. Land and Go each act once, guarded by landed_ and
 * gone_, so Update and OnDisable can both call them.
 */
#include "game/hidden/icon_flight.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace game {

void FlyingIcon::Reflect(engine::Reflector<FlyingIcon>&) {}

namespace {

// A screen point in the frame of `parent`, as the anchored position of an
// element anchored at its bottom left corner.
engine::Vec2 InFrame(const engine::GameObject& parent, engine::Vec2 screenPoint) {
  return engine::PointInFrame(engine::FrameOf(parent), screenPoint);
}

}  // namespace

void IconFlight::Reflect(engine::Reflector<IconFlight>& r) {
  r.Field("duration", &IconFlight::duration)
      .Field("startScale", &IconFlight::startScale)
      .Field("ease", &IconFlight::ease)
      .Field("filledColor", &IconFlight::filledColor)
      .Field("landScale", &IconFlight::landScale)
      .Field("landTime", &IconFlight::landTime);
}

void IconFlight::FillSlot(engine::Image& slot, engine::Vec2 fromScreen) {
  const engine::Transform* row = slot.transform().parent();
  IconFlight* flight = row ? row->gameObject().GetComponent<IconFlight>() : nullptr;
  if (flight && flight->isActiveAndEnabled()) flight->Fly(slot, fromScreen);
  else slot.color = engine::Color{1, 1, 1, 1};
}

void IconFlight::Fly(engine::Image& slot, engine::Vec2 fromScreen) {
  // The copy flies over the HUD, outside the row, whose layout would hold it.
  engine::Transform* hud = transform().parent();
  if (!hud) {
    slot.color = filledColor;
    return;
  }
  engine::GameObject& copy = engine::Instantiate(slot.gameObject(), hud);
  copy.SetName("FlyingIcon");
  if (auto* image = copy.GetComponent<engine::Image>()) {
    image->color = filledColor;
    image->raycastTarget = false;
  }
  if (auto* rt = copy.GetComponent<engine::RectTransform>()) {
    // Both anchors go to the bottom left corner because InFrame gives positions measured from
    // there.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
  }
  auto* flying = copy.AddComponent<FlyingIcon>();
  flying->slot = &slot;
  flying->from = fromScreen;
  flying->duration = duration;
  flying->startScale = startScale;
  flying->filledColor = filledColor;
  flying->landScale = landScale;
  flying->landTime = landTime;
  if (auto e = engine::EaseFromName(ease)) flying->curve = *e;
  else engine::Debug::LogError("IconFlight on '" + gameObject().Path() + "': no easing curve \"" + ease + "\"");
  // Puts the copy at the tap point before its first Update, so it does not show at the place
  // cloned from the slot.
  flying->Place(0);
  copy.SetActive(true);
}

void FlyingIcon::Place(float u) {
  engine::Image* target = slot.get();
  const engine::Transform* parent = transform().parent();
  auto* rt = GetComponent<engine::RectTransform>();
  // If the slot has gone, the copy stays where it is, but Update still counts on and removes it.
  if (!target || !parent || !rt) return;
  auto* slotRect = target->gameObject().GetComponent<engine::RectTransform>();
  // The target is read anew on each call, so the flight follows a slot that moves.
  const engine::Vec2 to = slotRect ? slotRect->screenRect().center() : from;
  const float k = engine::Evaluate(curve, u);
  const engine::Vec2 at{from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k};
  rt->anchoredPosition = InFrame(parent->gameObject(), at);
  const float s = startScale + (1 - startScale) * engine::Evaluate(engine::Ease::EaseOut, u);
  transform().SetLocalScale({s, s, 1});
}

void FlyingIcon::Update() {
  if (gone_) return;
  elapsed_ += engine::Time::deltaTime();
  if (!landed_) {
    // A duration of zero gives 1, which lands the copy on its first Update.
    const float u = duration > 0 ? elapsed_ / duration : 1;
    Place(u);
    if (u < 1) return;
    Land();
  }
  // The bounce on the filled slot: up to landScale and back, on a half sine.
  const float v = landTime > 0 ? (elapsed_ - duration) / landTime : 1;
  if (v >= 1) {
    Go();
    return;
  }
  // With the default times, 0.625 s after the start v is 0.5, the sine is 1 and the scale peaks at
  // 1.25.
  const float s = 1 + (landScale - 1) * std::sin(3.14159265f * std::max(0.0f, v));
  transform().SetLocalScale({s, s, 1});
}

void FlyingIcon::OnDisable() {
  Land();
  Go();
}

void FlyingIcon::Land() {
  if (landed_) return;
  landed_ = true;
  Place(1);
  if (engine::Image* target = slot.get()) target->color = filledColor;
}

void FlyingIcon::Go() {
  if (gone_) return;
  // Set before Destroy, so an OnDisable raised by the destruction finds it set and does not
  // destroy again.
  gone_ = true;
  gameObject().world().Destroy(gameObject());
}

}  // namespace game

KNK_REFLECTED(game::FlyingIcon)
KNK_REFLECTED(game::IconFlight)
