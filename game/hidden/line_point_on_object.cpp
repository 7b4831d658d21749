/*
 * Raises a line from a start point to a marker above an object and keeps both in step with the
 * camera's zoom. OnEnable or ObjectFoundStartAnim sets startAnim, and the next Update turns that
 * into a Rise coroutine. Update also recomputes newheight_ from the camera, and Rise reads it on
 * each frame through RaiseTo. Once up, Rise shows pointLocation, plays a fill in bomb levels and
 * then holds the line for as long as the coroutine runs.
 */
#include "game/hidden/line_point_on_object.h"

#include <algorithm>

#include "engine/render/sprite_renderer.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "game/core/game_handler.h"

namespace game {

void LinePointOnObject::Reflect(engine::Reflector<LinePointOnObject>& r) {
  r.Field("linePoint", &LinePointOnObject::linePoint)
      .Field("startPoint", &LinePointOnObject::startPoint)
      .Field("height_", &LinePointOnObject::height_)
      .Field("newheight_", &LinePointOnObject::newheight_)
      .Field("damp", &LinePointOnObject::damp)
      .Field("startAnim", &LinePointOnObject::startAnim)
      .Field("speedanim", &LinePointOnObject::speedanim)
      .Field("pointLocation", &LinePointOnObject::pointLocation)
      .Field("pointLocationPos", &LinePointOnObject::pointLocationPos)
      .Field("lookatpos", &LinePointOnObject::lookatpos)
      .Field("cam", &LinePointOnObject::cam)
      .Field("fillImage", &LinePointOnObject::fillImage)
      .Action("ObjectFoundStartAnim", &LinePointOnObject::ObjectFoundStartAnim)
      .Action("SpecialEffect", &LinePointOnObject::SpecialEffect);
}

void LinePointOnObject::OnEnable() {
  startAnim = true;
  // The line stays hidden until Rise has set its start, so its old points do not show.
  if (linePoint) linePoint->SetEnabled(false);
}

void LinePointOnObject::Start() {
  cam = engine::Camera::main();
  if (startPoint) transform().SetPosition(startPoint->transform().position());
  newheight_ = height_;
  // Despite its name, pointLocationPos holds the marker's original scale, which Update multiplies
  // by the zoom.
  if (pointLocation) pointLocationPos = pointLocation->transform().localScale();
}

void LinePointOnObject::Update() {
  if (startAnim) {
    // A restart replaces the running rise rather than racing it.
    if (IsRunning(rising_)) StopCoroutine(rising_);
    rising_ = StartCoroutine(Rise());
    startAnim = false;
  }
  if (!cam) return;
  engine::Vec3 camPos = cam->transform().position();
  if (lookatpos) {
    // The look target takes the camera's x and z but sits 0.5 above this object, so the marker
    // turns towards the camera without tilting up to its height.
    lookatpos->transform().SetPosition({camPos.x, transform().position().y + 0.5f, camPos.z});
    if (pointLocation) pointLocation->transform().LookAt(lookatpos->transform().position());
  }
  // At an orthographic size of 6, s is 3: a height_ of 2 becomes 6, and the marker is three times
  // its original scale.
  float s = cam->orthographicSize * 0.5f;
  newheight_ = s * height_;
  if (pointLocation) pointLocation->transform().SetLocalScale(pointLocationPos * s);
}

void LinePointOnObject::ObjectFoundStartAnim() {
  startAnim = true;
  // Leaves its parent, so switching off the found object does not take the line with it.
  transform().SetParent(nullptr, true);
}

void LinePointOnObject::RaiseTo(float base, float height) {
  engine::Vec3 own = transform().position();
  if (linePoint) {
    linePoint->transform().SetPosition({own.x, base + height, own.z});
    if (linePoint->positionCount() < 2) linePoint->SetPositionCount(2);
    // The position is read again after the move above, so the line's end includes it when this
    // object moves along with linePoint.
    linePoint->SetPosition(1, transform().position());
  }
}

engine::Routine LinePointOnObject::Rise() {
  co_await engine::NextFixedStep();
  float p = 0;
  // Read once, before the rise. RaiseTo sets base plus height outright, so repeated calls do not
  // add up.
  float base = startPoint ? startPoint->transform().position().y : transform().position().y;
  if (linePoint) {
    if (linePoint->positionCount() < 2) linePoint->SetPositionCount(2);
    linePoint->SetPosition(0, startPoint ? startPoint->transform().position() : transform().position());
    linePoint->SetEnabled(true);
  }
  while (p < 1) {
    p += engine::Time::deltaTime() * speedanim;
    // The cap stops a long last frame from overshooting: p at 1.2 still gives the full height.
    RaiseTo(base, newheight_ * std::min(p, 1.0f));
    co_await engine::EndOfFrame();
  }
  co_await engine::EndOfFrame();
  if (pointLocation) pointLocation->SetActive(true);

  if (GameHandler::InBombLevel()) {
    float f = 0;
    while (f < 1 && fillImage) {
      // Half a unit per second, so the fill takes about two seconds; it ends early if fillImage
      // goes.
      f += engine::Time::deltaTime() * 0.5f;
      fillImage->SetFillAmount(f);
      co_await engine::EndOfFrame();
    }
    if (pointLocation)
      if (auto* sprite = pointLocation->GetComponent<engine::SpriteRenderer>()) sprite->color = {0, 1, 0, 1};
  }
  // From here on the line keeps to the zoom until the object is switched off.
  for (;;) {
    RaiseTo(base, newheight_);
    co_await engine::EndOfFrame();
  }
}

}  // namespace game

KNK_REFLECTED(game::LinePointOnObject)
