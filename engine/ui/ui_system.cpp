/*
 * Turns each frame's mouse, touch and key input into presses on buttons and input fields.
 * AfterInput drives it: pointer changes first, then typing, then bound keys, then the press
 * motions. A raycast walks the hierarchy, collects the targets under a point and sorts them
 * topmost first; PressHandlerOf then finds the control a hit belongs to, and CanPress decides
 * whether it responds. Pointer records tie a release to its earlier press, and they, the focus and
 * the press motions refer to objects by reference or handle, because a click may destroy what they
 * point to.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <string>
#include <tuple>

#include "engine/platform/platform.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

struct Candidate {
  GameObject* object;
  int sortingOrder;
  int canvas;  // hierarchy index of its canvas
  int index;   // hierarchy index of the element
  // Sorting order decides first, then the canvas, then the element: (1, 2, 3) beats (0, 5, 9). The
  // tuple refers to this candidate's members, so it must not outlive it.
  auto key() const { return std::tie(sortingOrder, canvas, index); }
};

template <class T>
T* Enabled(const GameObject& object) {
  for (T* c : object.GetComponents<T>())
    if (c->enabled()) return c;
  return nullptr;
}

bool IsRaycastTarget(const GameObject& object) {
  for (Graphic* g : object.GetComponents<Graphic>())
    if (g->enabled() && g->raycastTarget) return true;
  // A Button or InputField counts even if it has no graphic, or one with raycastTarget off.
  return Enabled<Button>(object) || Enabled<InputField>(object);
}

// Walks the hierarchy in drawing order and keeps the raycast targets whose
// rect holds the point. The outermost canvas is the screen.
void Collect(GameObject& object, const UiFrame& parent, bool onCanvas, int sortingOrder, int canvas, int& counter,
             Vec2 point, std::vector<Candidate>& out) {
  // Leaves out the whole subtree, as the children are visited only further down.
  if (!object.activeInHierarchy()) return;
  const int index = counter++;
  UiFrame frame;
  if (Canvas* c = object.GetComponent<Canvas>()) {
    if (!c->enabled()) return;  // a hidden canvas: nothing on it is hit
    frame = onCanvas ? ChildFrame(object, parent) : ScreenFrame(object.world().screen());
    onCanvas = true;
    // A nested canvas replaces the order it inherits, for itself and everything below it.
    sortingOrder = c->sortingOrder;
    canvas = index;
  } else {
    frame = onCanvas ? ChildFrame(object, parent) : parent;
  }
  // The group check comes last because it walks all the ancestors. Children are visited even when
  // this object is missed, since they may lie outside its rect.
  if (onCanvas && IsRaycastTarget(object) && frame.rect().Contains(point) && GroupStateOf(object).blocksRaycasts)
    out.push_back({&object, sortingOrder, canvas, index});
  for (Transform* child : object.transform().children())
    Collect(child->gameObject(), frame, onCanvas, sortingOrder, canvas, counter, point, out);
}

bool OnVisibleCanvas(const GameObject& object) {
  bool any = false;
  for (const Transform* t = &object.transform(); t; t = t->parent())
    for (Canvas* c : t->gameObject().GetComponents<Canvas>()) {
      // One disabled canvas anywhere above hides the object, even if a nearer one is enabled.
      if (!c->enabled()) return false;
      any = true;
    }
  return any;
}

// Where a pressed button stood at its own scale: its rect grown back about
// its pivot.
Rect RestRect(const Button& button) {
  const RectTransform* rt = button.gameObject().GetComponent<RectTransform>();
  if (!rt) return {};
  const Rect now = rt->screenRect();
  const Vec3 scale = button.transform().localScale(), rest = button.restScale();
  // For a rect at x 105, 90 wide, with pivot 0.5, scale 0.9 and rest scale 1, the factor is 1.11,
  // the pivot is at 150, and the result is x 100, width 100. A zero scale leaves the rect as it
  // is.
  const float fx = rest.x != 0 && scale.x != 0 ? rest.x / scale.x : 1;
  const float fy = rest.y != 0 && scale.y != 0 ? rest.y / scale.y : 1;
  const float px = now.x + rt->pivot.x * now.width, py = now.y + rt->pivot.y * now.height;
  return {px + (now.x - px) * fx, py + (now.y - py) * fy, now.width * fx, now.height * fy};
}

// Checks nothing but enabled, so callers ask CanPress or IsReachable first. A Button wins over an
// InputField on the same object, as in CanPress.
void Activate(GameObject& object) {
  if (Button* b = Enabled<Button>(object)) b->Press();
  else if (InputField* f = Enabled<InputField>(object)) f->Focus();
}

}  // namespace

GameObject* PressHandlerOf(GameObject* target) {
  // A disabled control is passed over and the search goes on upward. One that is enabled but not
  // interactable still takes the press, so a button behind it doesn't get it.
  for (GameObject* o = target; o; o = o->transform().parent() ? &o->transform().parent()->gameObject() : nullptr)
    if (Enabled<Button>(*o) || Enabled<InputField>(*o)) return o;
  return nullptr;
}

bool CanPress(const GameObject& object) {
  if (!object.activeInHierarchy() || !OnVisibleCanvas(object) || !GroupStateOf(object).blocksRaycasts) return false;
  if (Button* b = Enabled<Button>(object)) return b->IsInteractable();
  if (InputField* f = Enabled<InputField>(object)) return f->IsInteractable();
  return false;
}

// Keeps references to all three, so they must outlive the system.
UiSystem::UiSystem(World& world, const InputState& input, const TimeState& time)
    : world_(world), input_(input), time_(time) {}

UiSystem::~UiSystem() = default;

std::vector<GameObject*> UiSystem::RaycastAll(Vec2 point) const {
  std::vector<Candidate> found;
  // One counter runs across all roots, so at equal sorting order a later root lies above an
  // earlier one.
  int counter = 0;
  const PlatformSettings* platform = world_.system<PlatformSettings>();
  const UiFrame screen = ScreenFrame(platform ? *platform : PlatformSettings{});
  for (GameObject* root : world_.roots()) Collect(*root, screen, false, 0, 0, counter, point, found);
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) { return a.key() > b.key(); });
  std::vector<GameObject*> out;
  out.reserve(found.size());
  for (const Candidate& c : found) out.push_back(c.object);
  return out;
}

GameObject* UiSystem::Raycast(Vec2 point) const {
  std::vector<GameObject*> all = RaycastAll(point);
  return all.empty() ? nullptr : all.front();
}

// The result points into pointers_ and is invalid once a record is added or erased.
UiSystem::Pointer* UiSystem::Find(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

const UiSystem::Pointer* UiSystem::Find(int id) const { return const_cast<UiSystem*>(this)->Find(id); }

// Released records are kept until the next call, so IsPointerOverUi still answers for the press
// during the frame of its release.
void UiSystem::AfterInput() {
  // A press that ended last frame is over.
  std::erase_if(pointers_, [](const Pointer& p) { return p.released; });

  const InputState& in = input_;
  const Vec2 mouse{in.mousePosition().x, in.mousePosition().y};
  const bool down = in.GetMouseButtonDown(0), up = in.GetMouseButtonUp(0);
  if (down && up && in.GetMouseButton(0)) {
    // Released and pressed again within the frame.
    PointerUp(kMousePointer, mouse);
    PointerDown(kMousePointer, mouse);
  } else {
    // Down before up, so a tap that starts and ends within one frame still clicks.
    if (down) PointerDown(kMousePointer, mouse);
    if (up) PointerUp(kMousePointer, mouse);
  }

  const std::vector<Touch> touches = in.touches();  // a click may do anything; keep our own copy
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began: PointerDown(t.fingerId, t.position); break;
      case TouchPhase::Ended: PointerUp(t.fingerId, t.position); break;
      case TouchPhase::Canceled: PointerCancel(t.fingerId); break;
      default: break;
    }
  }
  // After the pointers, so keys go to a field that was focused in this same frame.
  TypeKeys();
  PressBoundKeys();
  StepPressMotions();
}

void UiSystem::Hold(GameObject* handler, bool held) {
  Button* b = handler ? Enabled<Button>(*handler) : nullptr;
  if (!b) return;
  b->Hold(held);
  // Listed once, however often it is held, so its motion advances one step per frame.
  if (std::find(pressMotions_.begin(), pressMotions_.end(), b->handle()) == pressMotions_.end())
    pressMotions_.push_back(b->handle());
}

void UiSystem::StepPressMotions() {
  const float dt = time_.unscaledDeltaTime;
  std::erase_if(pressMotions_, [&](HandleId id) {
    auto* b = dynamic_cast<Button*>(world_.GetComponent(id));
    return !b || !b->StepPressMotion(dt);
  });
}

bool UiSystem::IsReachable(GameObject& object) const {
  if (!CanPress(object)) return false;
  const RectTransform* rect = object.GetComponent<RectTransform>();
  if (!rect) return false;
  // Climbing from the hit lets a label on top of the button count as the button. Only the centre
  // is tested: a button covered there is unreachable even if its edges are free.
  return PressHandlerOf(Raycast(rect->screenRect().center())) == &object;
}

void UiSystem::BindKey(KeyCode key, std::vector<std::string> buttonPaths) {
  std::erase_if(keyBindings_, [key](const KeyBinding& b) { return b.key == key; });
  keyBindings_.push_back({key, std::move(buttonPaths)});
}

void UiSystem::PressBoundKeys() {
  const InputState& in = input_;
  for (const KeyBinding& binding : keyBindings_) {
    if (!in.GetKeyDown(binding.key)) continue;
    for (const std::string& path : binding.buttonPaths) {
      GameObject* button = world_.Find(path);
      if (button && IsReachable(*button)) {
        Activate(*button);
        break;
      }
    }
  }
}

void UiSystem::PointerDown(int id, Vec2 position) {
  GameObject* hit = Raycast(position);
  GameObject* handler = PressHandlerOf(hit);
  // A press elsewhere ends the edit, also one on empty space; a press on the focused field itself
  // keeps it going.
  if (InputField* f = focusedField(); f && (!handler || &f->gameObject() != handler)) f->EndEdit();
  Pointer p;
  p.id = id;
  p.onUi = hit != nullptr;
  if (handler && CanPress(*handler)) {
    p.pressed = ObjectRef(handler);
    Hold(handler, true);
  }
  // An earlier record with this id may still be here, for instance when the mouse was released and
  // pressed again in one frame.
  if (Pointer* old = Find(id)) *old = p;
  else pointers_.push_back(p);
}

void UiSystem::PointerUp(int id, Vec2 position) {
  Pointer* p = Find(id);
  if (!p) {
    // The press began before we were watching: there is nothing to click.
    pointers_.push_back({id, {}, Raycast(position) != nullptr, true});
    return;
  }
  p->released = true;
  GameObject* pressed = world_.Get(p->pressed);
  // Cleared before the click, so the record no longer names the control while its action runs.
  p->pressed = nullptr;
  if (!pressed) return;
  Hold(pressed, false);
  GameObject* over = PressHandlerOf(Raycast(position));
  bool on = over == pressed;
  // Only when nothing else takes the release: a button at 100..200 that shrank to 105..195 is
  // still clicked at 102.
  if (!over && !on)
    if (const Button* b = Enabled<Button>(*pressed)) on = RestRect(*b).Contains(position);
  // Asked again, since the control may have been disabled or hidden since the press.
  if (on && CanPress(*pressed)) Activate(*pressed);
}

void UiSystem::PointerCancel(int id) {
  if (Pointer* p = Find(id)) {
    // Lets the button go without Activate, so a cancelled touch doesn't click.
    Hold(p->pressed.get(), false);
    p->pressed = nullptr;
    p->released = true;
  }
}

bool UiSystem::IsPointerOverUi(int pointerId) const {
  // Where the press began decides: one dragged off a panel still counts as on UI, and one dragged
  // onto it does not.
  if (const Pointer* p = Find(pointerId)) return p->onUi;
  const InputState& in = input_;
  if (pointerId == kMousePointer) return Raycast({in.mousePosition().x, in.mousePosition().y}) != nullptr;
  for (const Touch& t : in.touches())
    if (t.fingerId == pointerId) return Raycast(t.position) != nullptr;
  return false;
}

bool UiSystem::PressButton(GameObject& object) {
  if (!CanPress(object)) return false;
  // A press from code dips and springs back as a tap does.
  Hold(&object, true);
  Hold(&object, false);
  // Comes last because the action may destroy the object, which is not used afterwards.
  Activate(object);
  return true;
}

InputField* UiSystem::focusedField() const {
  InputField* f = dynamic_cast<InputField*>(world_.GetComponent(focused_));
  // The handle isn't cleared when an edit ends, so the field's own state is checked too.
  return f && f->isFocused() ? f : nullptr;
}

void UiSystem::SetFocusedField(InputField* field) { focused_ = field ? field->handle() : HandleId{}; }

void UiSystem::TypeKeys() {
  InputField* field = focusedField();
  if (!field) return;
  const InputState& in = input_;
  const bool shift = in.GetKey(KeyCode::LeftShift) || in.GetKey(KeyCode::RightShift);
  // A frame knows which keys went down, not in what order: they are typed in key order.
  std::string typed;
  // Relies on A to Z, and the digits below, being consecutive key codes: C is 2 past A, so it
  // gives 'c', or 'C' with shift. Shift does not change digits.
  for (int k = static_cast<int>(KeyCode::A); k <= static_cast<int>(KeyCode::Z); ++k)
    if (in.GetKeyDown(static_cast<KeyCode>(k)))
      typed += static_cast<char>((shift ? 'A' : 'a') + (k - static_cast<int>(KeyCode::A)));
  for (int k = static_cast<int>(KeyCode::Alpha0); k <= static_cast<int>(KeyCode::Alpha9); ++k)
    if (in.GetKeyDown(static_cast<KeyCode>(k))) typed += static_cast<char>('0' + (k - static_cast<int>(KeyCode::Alpha0)));
  if (in.GetKeyDown(KeyCode::Space)) typed += ' ';
  // Backspace acts on the text from before this frame's characters, and Return comes last so that
  // they are in the field before the edit ends.
  if (in.GetKeyDown(KeyCode::Backspace)) field->Backspace();
  field->Type(typed);
  if (in.GetKeyDown(KeyCode::Return)) field->EndEdit();
}

}  // namespace engine
