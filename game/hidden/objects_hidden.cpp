/*
 * Carries a hidden object from its setup through the hint display to the find. Start prepares the
 * collider and ghost material, and a coroutine then widens the collider over several frames. A
 * find passes once through ObjectFound, which tells the listeners and blocks further taps at once,
 * while the list, the level check and the ghost look wait for the end of the frame. The hint is
 * two coroutines in a row: the first moves the pointer and switches off camera control and
 * collider, the second fades the object and puts everything back. Both paths share the ghost
 * material helpers.
 */
#include "game/hidden/objects_hidden.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animator.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/render/asset_ref_codec.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/assist/hints.h"
#include "game/core/canvas_manager.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/core/game_handler.h"
#include "game/hidden/bomb.h"
#include "game/hidden/icon_flight.h"
#include "game/hidden/level_handler.h"
#include "services/services.h"

namespace game {

void Objects::Reflect(engine::Reflector<Objects>& r) { r.Field("material", &Objects::material); }

namespace {
constexpr float kGrowthStep = 0.1f;  // capsule radius per frame
constexpr int kMaxGrowthSteps = 10;  // per axis
constexpr float kSmallestHinted = 0.4f;

// A screen point as the anchored position of an element anchored at its
// parent's bottom left corner (the hint pointer rests above the hint button
// and travels from there).
engine::Vec2 PointInParentFrame(const engine::GameObject& element, engine::Vec2 screenPoint) {
  // An element without a parent has no frame to measure from, so the point is converted to canvas
  // coordinates instead.
  const engine::Transform* parent = element.transform().parent();
  if (!parent) return engine::ScreenToCanvas(screenPoint);
  return engine::PointInFrame(engine::FrameOf(parent->gameObject()), screenPoint);
}
}  // namespace

void Objects_Hidden::Reflect(engine::Reflector<Objects_Hidden>& r) {
  r.Field("level_Handler", &Objects_Hidden::level_Handler)
      .Field("anim_EndPoint", &Objects_Hidden::anim_EndPoint)
      .Field("touchStartPos", &Objects_Hidden::touchStartPos)
      .Field("touchEndPos", &Objects_Hidden::touchEndPos)
      .Field("touchStartTime", &Objects_Hidden::touchStartTime)
      .Field("touchTimeDelta", &Objects_Hidden::touchTimeDelta)
      .Field("ghostObj", &Objects_Hidden::ghostObj)
      .Field("rend_", &Objects_Hidden::rend_)
      .Field("mat_", &Objects_Hidden::mat_)
      .Field("collider", &Objects_Hidden::collider)
      .Field("minColValue", &Objects_Hidden::minColValue)
      .Action("ObjectFound", &Objects_Hidden::ObjectFound)
      .Action("ShowHint", &Objects_Hidden::ShowHint);
}

void Objects_Hidden::Start() {
  // A ghost or renderer set by the designer is kept; only empty fields are filled from the first
  // child and from this object.
  if (!ghostObj && transform().childCount() > 0) ghostObj = &transform().GetChild(0)->gameObject();
  if (!rend_) rend_ = GetComponent<engine::Renderer>();
  mat_ = engine::LoadRenderAsset<engine::Material>(engine::CurrentEngine().resources(), "GhostMaterial");
  if (!mat_) engine::Debug::Log("GhostMaterial is missing");
  if (auto* box = GetComponent<engine::BoxCollider>()) engine::CurrentWorld().Destroy(*box);
  auto* capsule = GetComponent<engine::CapsuleCollider>();
  if (!capsule) capsule = gameObject().AddComponent<engine::CapsuleCollider>();
  collider = capsule;
  StartCoroutine(ColliderSize());
}

// Widens the capsule one axis after another, by radius alone, so what x gains also counts for y
// and z. For example, an unscaled capsule of radius 0.1 is 0.2 wide; with a minimum of 0.5 it
// takes two steps, to 0.4 and then 0.6. The step limit ends the loop on an axis that the radius
// does not widen enough.
engine::Routine Objects_Hidden::ColliderSize() {
  for (int axis = 0; axis < 3; ++axis) {
    int steps = 0;
    while (collider && collider->bounds().size()[axis] < minColValue && steps < kMaxGrowthSteps) {
      ++steps;
      growthSteps_[axis] = steps;
      co_await engine::EndOfFrame();
      // The collider may have been destroyed during the wait, so it is tested again before use.
      if (!collider) co_return;
      collider->SetRadius(collider->radius() + kGrowthStep);
    }
  }
}

// The tap point is stored only before the first find. A later tap in the same frame would
// otherwise move the start of the icon's flight, which is read at the end of the frame.
void Objects_Hidden::ObjectFoundAt(engine::Vec2 screenPoint) {
  if (!found_) {
    tapped_ = true;
    tapPoint_ = screenPoint;
  }
  ObjectFound();
}

// Picks the start of the icon's flight: the tap if there was one, else the object's place on
// screen, else the middle of the screen when there is no main camera.
engine::Vec2 Objects_Hidden::FoundPoint() const {
  if (tapped_) return tapPoint_;
  if (engine::Camera* cam = engine::Camera::main()) {
    const engine::Vec3 p = cam->WorldToScreenPoint(transform().position());
    return {p.x, p.y};
  }
  return {static_cast<float>(engine::Screen::width()) / 2, static_cast<float>(engine::Screen::height()) / 2};
}

void Objects_Hidden::ObjectFound() {
  // A second find of the same object (two taps in one frame) would run the
  // win twice once the list is empty: only the first counts.
  if (found_) return;
  // Set before the listeners run, so a listener that calls ObjectFound again returns at once.
  found_ = true;
  if (!OnObjectFound.empty()) OnObjectFound.Raise(*this);
  if (Prefs::Get(Constant::Vibration) == 1) services::Of(engine()).vibration().Vibrate(100);
  if (collider) collider->SetEnabled(false);
  if (Bomb* bomb = gameObject().GetComponent<Bomb>()) bomb->Diffuse();
  StartCoroutine(AnimationAfteCollect());
}

void Objects_Hidden::SetGhostMaterials() {
  engine::Renderer* r = rend_.get();
  if (!r || !mat_) return;
  // Each material slot gets the ghost, so no part of the mesh keeps its old look; a renderer that
  // reports no slots still gets one.
  const int slots = std::max(1, r->materialCount());
  r->SetSharedMaterials(std::vector<engine::AssetRef<engine::Material>>(static_cast<size_t>(slots), mat_));
}

void Objects_Hidden::SetMaterialColours(float alpha) {
  // Own copies: the shared ghost material itself never changes.
  if (engine::Renderer* r = rend_.get())
    for (engine::Material* m : r->materials()) m->color = engine::Color{1, 1, 1, alpha};
}

// Finishes a find after the frame's other work: ghost look, list, level check, icon flight, then a
// fade-in of about a second.
engine::Routine Objects_Hidden::AnimationAfteCollect() {
  co_await engine::EndOfFrame();
  if (ghostObj) {
    // Detached with its world pose kept, so the ghost no longer moves or hides with this object.
    ghostObj->transform().SetParent(nullptr, true);
    ghostObj->SetActive(true);
  }
  SetGhostMaterials();
  float alpha = 0;
  if (Level_Handler* lh = level_Handler.get()) {
    const auto& copy = lh->objs_Hidden_Copy;
    // The position in the copy selects the icon, because this routine removes nothing from the
    // copy while objs_Hidden shrinks with each find. The third object of the copy uses icon 2 even
    // when the first two are already found.
    const auto at = std::find(copy.begin(), copy.end(), engine::Ref<Objects_Hidden>(this));
    const auto index = at - copy.begin();
    // Removed before the level check, so that the check runs with this object already off the
    // list.
    std::erase(lh->objs_Hidden, engine::Ref<Objects_Hidden>(this));
    lh->CheckLevelStatus();
    if (at != copy.end() && index < static_cast<std::ptrdiff_t>(lh->hiddeenObjectsIconCopy.size())) {
      if (engine::Image* icon = lh->hiddeenObjectsIconCopy[static_cast<size_t>(index)].get())
        IconFlight::FillSlot(*icon, FoundPoint());
    }
  } else {
    engine::Debug::Log("Level_Handler is Null");
  }
  float clock = 0;
  while (clock < 1) {
    clock += engine::Time::deltaTime();
    co_await engine::EndOfFrame();
    // A quarter of the frame time per frame brings the alpha to about 0.25 after one second, so a
    // found object stays faint.
    alpha += 0.25f * engine::Time::deltaTime();
    SetMaterialColours(alpha);
  }
}

void Objects_Hidden::ShowHint() { StartCoroutine(ChangeHintPointerPos()); }

// Moves the hint pointer onto the object in one second while it grows to five times its size.
// Camera control and the collider stay off until ChangeObjectToGhost, started at the end even
// without a pointer, turns them back on.
engine::Routine Objects_Hidden::ChangeHintPointerPos() {
  co_await engine::WaitSeconds(1);
  if (level_Handler) level_Handler->CameraControl(false);
  if (collider) collider->SetEnabled(false);
  CanvasManager* cm = CanvasManager::instance.get();
  engine::Image* pointer = cm ? cm->hintPointer.get() : nullptr;
  engine::Vec2 startPos;
  engine::Vec3 startScale{1, 1, 1};
  engine::RectTransform* rect = pointer ? pointer->gameObject().GetComponent<engine::RectTransform>() : nullptr;
  if (pointer) {
    engine::Vec3 target3{};
    if (engine::Camera* cam = engine::Camera::main()) target3 = cam->WorldToScreenPoint(transform().position());
    const engine::Vec2 target = PointInParentFrame(pointer->gameObject(), {target3.x, target3.y});
    // A running animator could overwrite the position and scale set below, so it rests until the
    // hint is over.
    if (auto* anim = pointer->gameObject().GetComponent<engine::Animator>()) anim->SetEnabled(false);
    if (rect) startPos = rect->anchoredPosition;
    startScale = pointer->transform().localScale();
    const engine::Vec3 targetScale = startScale * 5.0f;
    float clock = 0;
    while (clock < 1) {
      clock += engine::Time::deltaTime();
      // The last frame usually overshoots; a clock of 1.02 still gives 1, so the pointer ends
      // exactly on the target.
      const float t = std::clamp(clock, 0.0f, 1.0f);
      if (rect) rect->anchoredPosition = startPos + (target - startPos) * t;
      pointer->transform().SetLocalScale(startScale + (targetScale - startScale) * t);
      co_await engine::EndOfFrame();
    }
  } else {
    engine::Debug::Log("hintPointer is Null");
  }
  StartCoroutine(ChangeObjectToGhost(startPos, startScale));
}

// Shows the object as a ghost in a dimming scene, holds that for a second, then restores
// materials, scale, light and pointer. The pointer's old position and scale come in as arguments
// because the previous routine has already changed them.
engine::Routine Objects_Hidden::ChangeObjectToGhost(engine::Vec2 pointerStartPos, engine::Vec3 pointerStartScale) {
  engine::Renderer* r = rend_.get();
  std::vector<engine::AssetRef<engine::Material>> kept;
  // Saved before the ghost material replaces them, since the renderer is the only place they are
  // read from.
  if (r)
    for (engine::Material* m : r->sharedMaterials()) kept.emplace_back(m);
  const engine::Vec3 keptScale = transform().localScale();
  engine::Light* light = GameHandler::instance ? GameHandler::instance->directionalLight.get() : nullptr;
  const float keptIntensity = light ? light->intensity : 0;

  SetGhostMaterials();
  float clock = 0;
  float alpha = 0;
  if (r) {
    const float size = r->bounds().extents.magnitude();
    // Small objects are enlarged so the hint can be seen: a half-diagonal of 0.1 gives a factor of
    // 4 and ends at 0.4. The test above zero avoids a division by zero for empty bounds.
    if (size > 0 && size < kSmallestHinted) transform().SetLocalScale(keptScale * (kSmallestHinted / size));
  }
  while (clock < 1) {
    clock += engine::Time::deltaTime();
    co_await engine::EndOfFrame();
    alpha += engine::Time::deltaTime();
    SetMaterialColours(alpha);
    // Computed from the saved intensity, not the current one, so the light falls evenly: at 0.25
    // seconds it is at 75 percent, and the cap keeps it from going negative.
    if (light) light->intensity = keptIntensity * (1 - std::min(clock, 1.0f));
  }
  co_await engine::WaitSeconds(1);

  if (r) r->SetSharedMaterials(kept);
  if (light) light->intensity = keptIntensity;
  transform().SetLocalScale(keptScale);
  CanvasManager* cm = CanvasManager::instance.get();
  if (engine::Image* pointer = cm ? cm->hintPointer.get() : nullptr) {
    if (auto* rect = pointer->gameObject().GetComponent<engine::RectTransform>()) rect->anchoredPosition = pointerStartPos;
    pointer->transform().SetLocalScale(pointerStartScale);
    if (auto* anim = pointer->gameObject().GetComponent<engine::Animator>()) anim->SetEnabled(true);
  }
  if (collider) collider->SetEnabled(true);
  if (level_Handler) level_Handler->CameraControl(true);
  // Released last, after the pointer, light and object are back, because a hint started earlier
  // would save half-changed values as its originals.
  if (Hints* hints = GameHandler::instance ? GameHandler::instance->hintsManager.get() : nullptr)
    hints->canShowHint_ = true;
}

}  // namespace game

KNK_REFLECTED(game::Objects)
KNK_REFLECTED(game::Objects_Hidden)
