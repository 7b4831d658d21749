/*
 * Owns the scene's objects and takes them through build, waking, per-frame hooks and destruction.
 * Objects are built silently, then FinishBuild marks them active and runs Awake and OnEnable;
 * RunStarts must run before a newly live component gets its updates. Destroy only queues, and
 * FlushDestroys later runs the last hooks and frees the memory. Since a hook may destroy or wake
 * nearly anything, loops that call hooks hold handles and look them up again after each call,
 * where a freed object or component reads null.
 */
#include "engine/scene/world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/scene/field_codec.h"

namespace engine {
namespace {
// A root has no parent to hold it back, so its own active flag alone decides.
bool ParentActive(const GameObject& object) {
  const Transform* p = object.transform().parent();
  return p ? p->gameObject().activeInHierarchy() : true;
}
}  // namespace

Component* FirstOfKind(GameObject* object, bool (*match)(Component*)) {
  if (!object) return nullptr;
  for (const auto& c : object->components())
    if (match(c.get())) return c.get();
  return nullptr;
}
HandleId HandleOfComponent(const Component* component) { return component ? component->handle() : HandleId{}; }

ObjectRef::ObjectRef(const GameObject* object) : id_(object ? object->handle() : HandleId{}) {}

World::World()
    : timers_([this](HandleId owner, const std::string& method) {
        // The owner is looked up when the timer fires; if it has been freed, the callback returns
        // false and calls nothing.
        Component* c = GetComponent(owner);
        return c && CallAction(*c, method, {});
      }) {}

World::World(Engine& engine) : World() { engine_ = &engine; }

World::~World() {
  // Destroy everything without hooks: the game is over.
  std::vector<GameObject*> all = roots_.items();
  // The roots are gathered into a separate list because Free erases each one from the world's own
  // lists.
  all.insert(all.end(), templateRoots_.begin(), templateRoots_.end());
  for (GameObject* root : all) Free(*root);
}

const PlatformSettings& World::screen() const {
  static const PlatformSettings kNone;
  const PlatformSettings* p = system<PlatformSettings>();
  return p ? *p : kNone;
}

// Makes an object that runs no hooks until FinishBuild clears building_. With a parent, the home
// argument is ignored and the parent's home is taken, so one tree never mixes homes.
GameObject& World::CreateForBuild(std::string name, ObjectHome home, Transform* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *object;
  o.handle_ = objects_.Insert(&o);
  // The store is indexed by the handle's slot, so Free can find the owning pointer from the handle
  // alone.
  if (objectStore_.size() <= o.handle_.index) objectStore_.resize(o.handle_.index + 1);
  objectStore_[o.handle_.index] = std::move(object);
  o.building_ = true;
  o.home_ = parent ? parent->gameObject().home_ : home;
  if (parent) {
    o.transform_.parent_ = parent;
    parent->children_.push_back(&o.transform_);
  } else if (o.home_ == ObjectHome::Template) {
    templateRoots_.push_back(&o);
  } else {
    roots_.push_back(&o);
  }
  return o;
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  GameObject& o = CreateForBuild(std::move(name), ObjectHome::Scene, parent);
  FinishBuild(o);
  return o;
}

void World::FinishBuild(GameObject& root) { FinishBuild(std::vector<GameObject*>{&root}); }

void World::FinishBuild(const std::vector<GameObject*>& roots) {
  // One walk over each tree ends its build and lists (as CollectFollowers
  // would) the objects that wake with it; then they all wake together.
  auto finish = [this](auto& self, GameObject& o, bool waking) -> void {
    o.building_ = false;
    if (waking) wakeScratch_.push_back(o.handle_);
    for (Transform* t : o.transform_.children_) {
      GameObject& child = t->gameObject();
      // A child wakes only if its parent does and its own flag is set. Recursion goes on below a
      // sleeping child all the same, because building_ must be cleared there too.
      self(self, child, waking && child.activeSelf_ && !child.activeInHierarchy_);
    }
  };
  // A hook of an outer wake may have brought us here, so entries below this position belong to
  // that call and must stay.
  const size_t from = wakeScratch_.size();
  for (GameObject* root : roots)
    finish(finish, *root, root->home_ != ObjectHome::Template && root->activeSelf_ && ParentActive(*root));
  WakeListed(from);
}

void World::ReserveForBuild(GameObject& object, size_t components, size_t children) {
  if (components) object.components_.reserve(object.components_.size() + components);
  if (children) object.transform_.children_.reserve(object.transform_.children_.size() + children);
}

// Registers the component by type and by update hook, then wakes it at once if its object is
// already active. On an object still being built, Awake waits for FinishBuild, by which time the
// fields have their values.
Component* World::AddComponent(GameObject& object, const TypeInfo& type) {
  std::unique_ptr<Component> made = type.Create();
  if (!made) {
    Debug::LogError("Cannot add " + type.name() + " to " + object.name() + ": it is not a component type");
    return nullptr;
  }
  Component& c = *made;
  c.object_ = &object;
  c.type_ = &type;
  c.handle_ = components_.Insert(&c);
  c.order_ = nextOrder_++;
  OfType& ofType = OfTypeFor(type);
  ofType.ids.push_back(c.handle_);
  ++ofType.live;
  if (type.hooks() & kHookUpdate) updateList_.push_back(c.handle_);
  if (type.hooks() & kHookLateUpdate) lateList_.push_back(c.handle_);
  if (type.hooks() & kHookFixedUpdate) fixedList_.push_back(c.handle_);
  // Attached before Awake, so the hook already finds the component on its object.
  object.components_.push_back(std::move(made));
  if (!object.building_ && object.home_ != ObjectHome::Template && object.activeInHierarchy_) {
    HandleId id = c.handle_;
    c.awoken_ = true;
    c.Awake();
    // Awake may have destroyed the component or its object. Freeing an object frees its components
    // too, so the handle check has to come before the object is read. If Awake itself caused the
    // component to go live, live_ prevents a second OnEnable.
    if (components_.Get(id) && c.enabled_ && object.activeInHierarchy_ && !c.live_) GoLive(c);
  }
  return &c;
}

// Marks the component live before OnEnable, so a hook that toggles it sees the current state.
// Start is queued once in a component's life, however often it is enabled.
void World::GoLive(Component& c) {
  c.live_ = true;
  if (!c.started_ && !c.startQueued_) {
    // Update hooks count here even without a Start hook, because RunPass skips a component until
    // RunStarts has marked it started.
    if (c.type_->hooks() & (kHookStart | kHookUpdate | kHookLateUpdate | kHookFixedUpdate)) {
      c.startQueued_ = true;
      startQueue_.push_back(c.handle_);
    } else {
      c.started_ = true;  // nothing waits on its start: a scene's scenery costs the start pass nothing
    }
  }
  c.OnEnable();
}

void World::GoDormant(Component& c) {
  c.live_ = false;
  c.OnDisable();
}

void World::CollectFollowers(GameObject& object, bool active, std::vector<HandleId>& out) const {
  out.push_back(object.handle_);
  for (Transform* t : object.transform_.children_) {
    GameObject& child = t->gameObject();
    // A child switched off by its own flag keeps its whole subtree out. With A over B over C and B
    // off, waking A lists A alone; switching B on later lists B and C.
    if (child.building_ || !child.activeSelf_ || child.activeInHierarchy_ == active) continue;
    CollectFollowers(child, active, out);
  }
}

void World::Awaken(GameObject& object) { AwakenAll({&object}); }

void World::AwakenAll(const std::vector<GameObject*>& roots) {
  const size_t from = wakeScratch_.size();
  for (GameObject* root : roots) CollectFollowers(*root, true, wakeScratch_);
  WakeListed(from);
}

void World::WakeListed(size_t orderBegin) {
  // Every object that becomes active is marked first, so each hook sees the
  // whole subtree (and the whole scene, on a load) active.
  //
  // The objects, and each one's components, are listed on wakeScratch_: a
  // hook that wakes more objects lists them above these and pops them
  // before returning, so the lists are read by position (the vector may
  // move meanwhile).
  std::vector<HandleId>& scratch = wakeScratch_;
  // Say the list holds three objects, so orderEnd is 3. An object with two components puts them in
  // slots 3 and 4, a nested wake works from slot 5 up, and the list shrinks back to 3 before the
  // next object.
  const size_t orderEnd = scratch.size();
  for (size_t i = orderBegin; i < orderEnd; ++i) objects_.Get(scratch[i])->activeInHierarchy_ = true;
  for (size_t i = orderBegin; i < orderEnd; ++i) {
    const HandleId id = scratch[i];
    GameObject* object = objects_.Get(id);
    if (!object || !object->activeInHierarchy_) continue;  // a hook deactivated it again
    const size_t compsBegin = scratch.size();
    for (const auto& c : object->components_) scratch.push_back(c->handle_);
    const size_t compsEnd = scratch.size();
    for (size_t k = compsBegin; k < compsEnd; ++k) {
      const HandleId cid = scratch[k];
      // The earlier pointer may be stale after the previous component's hooks, so both object and
      // component are looked up anew on each turn.
      object = objects_.Get(id);  // a hook may have destroyed it at once
      if (!object || !object->activeInHierarchy_) break;
      Component* c = components_.Get(cid);
      if (!c || c->destroying_) continue;
      if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
        // Awake can free either one; continuing is enough, since the next turn checks the object
        // again and leaves the loop.
        if (!components_.Get(cid) || !objects_.Get(id)) continue;
      }
      // A disabled component has had its Awake by now but gets no OnEnable until SetEnabled turns
      // it on.
      if (c->enabled_ && !c->live_ && object->activeInHierarchy_) GoLive(*c);
    }
    scratch.resize(compsBegin);
  }
  scratch.resize(orderBegin);
}

// The reverse of waking: the whole subtree is marked inactive first, so each OnDisable sees its
// final state. Handles are kept in local lists because the hooks may free objects or wake them
// again.
void World::Sleep(GameObject& object) {
  std::vector<HandleId> order;
  CollectFollowers(object, false, order);
  for (HandleId id : order) objects_.Get(id)->activeInHierarchy_ = false;
  for (HandleId id : order) {
    GameObject* o = objects_.Get(id);
    if (!o || o->activeInHierarchy_) continue;  // a hook activated it again
    std::vector<HandleId> comps;
    for (const auto& c : o->components_) comps.push_back(c->handle_);
    for (HandleId cid : comps) {
      Component* c = components_.Get(cid);
      if (!c) continue;
      if (c->live_) GoDormant(*c);
      scheduler_.StopAll(cid);  // routines end with their object's activity
    }
  }
}

void World::SetActive(GameObject& object, bool active) {
  if (object.activeSelf_ == active) return;
  object.activeSelf_ = active;
  // Only the flag is recorded here. FinishBuild reads it when the build ends, and templates never
  // wake.
  if (object.building_ || object.home_ == ObjectHome::Template) return;
  // Setting the flag under an inactive parent changes nothing yet; the object wakes along with
  // that parent.
  bool should = active && ParentActive(object);
  if (should && !object.activeInHierarchy_) Awaken(object);
  else if (!should && object.activeInHierarchy_) Sleep(object);
}

void World::SetEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  GameObject& o = *c.object_;
  // Before Awake has run, the flag is enough: the waking code reads enabled_ straight afterwards
  // and calls OnEnable itself.
  if (o.building_ || !o.activeInHierarchy_ || !c.awoken_ || c.destroying_) return;
  if (enabled && !c.live_) GoLive(c);
  else if (!enabled && c.live_) GoDormant(c);
}

void World::SetHome(GameObject& object, ObjectHome home) {
  object.home_ = home;
  for (Transform* c : object.transform_.children_) SetHome(c->gameObject(), home);
}

// Leaves the object in no list at all, so the caller must attach it elsewhere or free it.
void World::Detach(GameObject& o) {
  if (Transform* p = o.transform_.parent_) {
    p->children_.erase(&o.transform_);
    o.transform_.parent_ = nullptr;
  } else if (!roots_.erase(&o)) {
    templateRoots_.erase(&o);
  }
}

void World::SetParent(Transform& child, Transform* parent, bool worldPositionStays) {
  if (child.parent_ == parent) return;
  GameObject& o = child.gameObject();
  // Hanging an object under itself or its own descendant would close a loop, and each walk up the
  // parents would then run forever.
  if (parent && (parent == &child || parent->IsChildOf(child))) {
    Debug::LogError("Cannot parent " + o.name() + " under its own descendant " + parent->gameObject().name());
    return;
  }
  // The world pose has to be read before Detach, which cuts the old parent out of the calculation.
  Vec3 pos = child.position();
  Quat rot = child.rotation();
  Mat4 world = child.localToWorldMatrix();
  Detach(o);
  if (parent) {
    child.parent_ = parent;
    parent->children_.push_back(&child);
    SetHome(o, parent->gameObject().home_);
  } else {
    (o.home_ == ObjectHome::Template ? templateRoots_ : roots_).push_back(&o);
  }
  if (worldPositionStays) {
    child.SetPosition(pos);
    // Rotation must be set before the scale loop, which reads the new local rotation. For an
    // unrotated case, an axis of world length 4 under a parent scaled by 4 gets local scale 1.
    child.SetRotation(rot);
    // Each own axis keeps its world length, measured in the new parent's
    // space along the axis's new local direction.
    Mat4 toParent = parent ? parent->worldToLocalMatrix() : Mat4{};
    const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
    for (int i = 0; i < 3; ++i)
      child.localScale_[i] =
          Vec3::Dot(child.localRotation_ * axes[i], toParent.MultiplyVector(world.MultiplyVector(axes[i])));
  }
  if (o.building_ || o.home_ == ObjectHome::Template) return;
  // Moving between an active and an inactive parent wakes or sleeps the subtree, just as SetActive
  // would.
  bool should = o.activeSelf_ && ParentActive(o);
  if (should && !o.activeInHierarchy_) Awaken(o);
  else if (!should && o.activeInHierarchy_) Sleep(o);
}

// Copies the subtree parent first and records the new handle of each object and component in
// remap. Copied reference fields still point into the original until CloneForBuild remaps them.
GameObject& World::CloneTree(const GameObject& src, Transform* parent, ObjectHome home, RefRemap& remap,
                             std::vector<Component*>& made) {
  GameObject& dst = CreateForBuild(src.name_, home, parent);
  dst.activeSelf_ = src.activeSelf_;
  dst.layer_ = src.layer_;
  dst.tag_ = src.tag_;
  dst.transform_.localPosition_ = src.transform_.localPosition_;
  dst.transform_.localRotation_ = src.transform_.localRotation_;
  dst.transform_.localScale_ = src.transform_.localScale_;
  remap.objects[RefRemap::Key(src.handle_)] = dst.handle_;
  for (const auto& sc : src.components_) {
    // The copy is still being built, so this runs no Awake, and fields can be filled in before any
    // hook sees them.
    Component* nc = AddComponent(dst, *sc->type_);
    if (!nc) continue;
    for (const FieldInfo* f : sc->type_->AllFields()) f->Copy(sc.get(), nc);
    nc->enabled_ = sc->enabled_;
    remap.components[RefRemap::Key(sc->handle_)] = nc->handle_;
    made.push_back(nc);
  }
  for (Transform* child : src.transform_.children_) CloneTree(child->gameObject(), &dst.transform_, home, remap, made);
  return dst;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent) {
  GameObject& root = CloneForBuild(original, parent, ObjectHome::Scene);
  root.name_ += "(Clone)";
  FinishBuild(root);
  return root;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
  GameObject& root = CloneForBuild(original, parent, ObjectHome::Scene);
  root.name_ += "(Clone)";
  // The pose is set before FinishBuild, so Awake and OnEnable already see the object in its place.
  root.transform_.SetPosition(position);
  root.transform_.SetRotation(rotation);
  FinishBuild(root);
  return root;
}

GameObject& World::CloneForBuild(const GameObject& original, Transform* parent, ObjectHome home) {
  RefRemap remap;
  std::vector<Component*> made;
  return CloneForBuild(original, parent, home, remap, made);
}

GameObject& World::CloneForBuild(const GameObject& original, Transform* parent, ObjectHome home, RefRemap& remap,
                                 std::vector<Component*>& made) {
  // Built apart and attached afterwards: the parent may be inside the
  // original, and the copy must not copy itself.
  GameObject& root = CloneTree(original, nullptr, home, remap, made);
  // Remapping waits until the whole tree exists, since a field may refer to an object that is
  // cloned later than its own.
  for (Component* c : made)
    for (const FieldInfo* f : c->type_->AllFields()) f->Remap(c, remap);
  // The local pose is kept, so the copy sits under the new parent as the original sat under its
  // own. This also gives the copy the parent's home, whatever home was asked for.
  if (parent) SetParent(root.transform_, parent, false);
  return root;
}

// Queues the object for FlushDestroys; it stays usable until then. A second call on a queued
// object does nothing.
void World::Destroy(GameObject& object, float delay) {
  if (delay > 0) {
    // The timer holds a reference rather than a pointer, because the object may be gone before the
    // delay ends.
    ObjectRef ref(&object);
    timers_.Schedule({}, delay, 0, "Destroy", [this, ref] {
      if (GameObject* o = Get(ref)) Destroy(*o);
    });
    return;
  }
  if (object.destroying_) return;
  object.destroying_ = true;
  pendingDestroy_.push_back({object.handle_, {}});
}

void World::Destroy(Component& component, float delay) {
  if (delay > 0) {
    Ref<Component> ref(&component);
    timers_.Schedule({}, delay, 0, "Destroy", [this, ref] {
      if (Component* c = Get(ref)) Destroy(*c);
    });
    return;
  }
  if (component.destroying_) return;
  component.destroying_ = true;
  // One of the two handles in an entry is empty, which is how FlushDestroys tells a component from
  // an object.
  pendingDestroy_.push_back({{}, component.handle_});
}

void World::DestroyImmediate(GameObject& object) { DestroyNow(object); }

void World::DontDestroyOnLoad(GameObject& object) {
  if (object.transform_.parent_) {
    Debug::LogWarning("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects.");
    return;
  }
  // The subtree moves too, since children share their root's home. Templates and objects already
  // persistent are left as they are.
  if (object.home_ == ObjectHome::Scene) SetHome(object, ObjectHome::Persistent);
}

// Runs OnDestroy on an object's components, then on its children, without freeing anything.
// Components that never had Awake are passed over.
void World::CallOnDestroy(GameObject& object) {
  std::vector<HandleId> comps;
  for (const auto& c : object.components_) comps.push_back(c->handle_);
  for (HandleId id : comps) {
    Component* c = components_.Get(id);
    if (!c) continue;
    scheduler_.StopAll(id);
    if (c->awoken_) {
      c->awoken_ = false;  // OnDestroy only once
      c->OnDestroy();
    }
  }
  std::vector<HandleId> children;
  for (Transform* t : object.transform_.children_) children.push_back(t->gameObject().handle_);
  for (HandleId id : children)
    if (GameObject* child = objects_.Get(id)) CallOnDestroy(*child);
}

// Runs OnDisable, then OnDestroy, then frees the tree. The handle is looked up between steps
// because a hook may already have destroyed the object immediately.
void World::DestroyNow(GameObject& object) {
  HandleId id = object.handle_;
  object.destroying_ = true;
  if (object.activeInHierarchy_) Sleep(object);
  if (GameObject* o = objects_.Get(id)) CallOnDestroy(*o);
  if (GameObject* o = objects_.Get(id)) {
    // Free takes only roots out of their list, so a child must be unlinked here or its parent
    // would keep a dangling pointer.
    Detach(*o);
    Free(*o);
  }
}

void World::DestroyNow(Component& c) {
  HandleId id = c.handle_;
  c.destroying_ = true;
  if (c.live_) GoDormant(c);
  scheduler_.StopAll(id);
  // OnDisable may have freed the component, so c is not used from here on. Clearing awoken_ before
  // the hook keeps OnDestroy from running twice.
  if (Component* live = components_.Get(id); live && live->awoken_) {
    live->awoken_ = false;
    live->OnDestroy();
  }
  if (Component* live = components_.Get(id)) {
    GameObject& o = *live->object_;
    FreeComponent(*live);
    std::erase_if(o.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == live; });
  }
}

void World::FreeComponent(Component& c) {
  timers_.CancelAll(c.handle_);
  scheduler_.StopAll(c.handle_);
  // Erased before the sweep below, so this component's handle reads null there and is dropped as
  // well.
  components_.Erase(c.handle_);
  // Swept once half of a type's list is freed: linear over any number of frees.
  OfType& ofType = OfTypeFor(*c.type_);
  --ofType.live;
  // With 10 components still live, the sweep waits until the list holds at least 36 handles. The
  // added 16 spares short lists from frequent sweeps.
  if (ofType.ids.size() >= 2 * ofType.live + 16)
    std::erase_if(ofType.ids, [this](HandleId id) { return components_.Get(id) == nullptr; });
}

// The last entry is remembered by pointer, so byType_ must keep its entries in place when others
// are inserted.
World::OfType& World::OfTypeFor(const TypeInfo& type) {
  // A load adds runs of one type: the last list is tried before the map.
  if (lastOfType_.first != &type) lastOfType_ = {&type, &byType_[&type]};
  return *lastOfType_.second;
}

// Collects matching components in hierarchy order from the per-type lists instead of walking the
// scene. On false the caller has to do the walk itself and ignore out, which may be partly filled.
bool World::FindIndexed(bool (*isA)(Component&), bool includeInactive, std::vector<Component*>& out) const {
  // Beyond this many, placing each in the hierarchy costs more than the walk.
  constexpr size_t kMostIndexed = 64;
  for (const auto& [type, ofType] : byType_) {
    if (ofType.live == 0) continue;
    Component* first = nullptr;
    for (HandleId id : ofType.ids)
      if ((first = components_.Get(id))) break;
    // One live component answers for its whole type, so isA must depend on the type alone.
    if (!first || !isA(*first)) continue;
    // With 60 already collected, a type with 5 live components makes 65 and gives up.
    if (out.size() + ofType.live > kMostIndexed) return false;
    for (HandleId id : ofType.ids)
      if (Component* c = components_.Get(id)) out.push_back(c);
  }
  // The walk visits the roots' trees (not templates'), in order, each
  // object's components before its children, and no further into an
  // inactive object. Each found component's place in that order, from the
  // root down: the root's index, 1 + the index of each child on the way, then
  // 0 and the component's index on its object.
  struct Placed {
    Component* component;
    std::vector<size_t> place;
  };
  std::vector<Placed> placed;
  placed.reserve(out.size());
  for (Component* c : out) {
    std::vector<size_t> place;
    const GameObject& object = c->gameObject();
    const auto& comps = object.components_;
    const auto at = std::find_if(comps.begin(), comps.end(), [c](const auto& p) { return p.get() == c; });
    // The place is gathered from the component upwards and reversed at the end. The second
    // component on the third child of the first root yields 1, 0, 3, 0, which becomes 0, 3, 0, 1.
    place.push_back(static_cast<size_t>(at - comps.begin()));
    place.push_back(0);
    bool reached = true;
    const GameObject* o = &object;
    for (;;) {
      if (!includeInactive && !o->activeInHierarchy()) {
        reached = false;
        break;
      }
      const Transform* parent = o->transform_.parent_;
      if (!parent) break;
      // The added 1 keeps children above the 0 that marks an object's own components, so those
      // sort first.
      place.push_back(1 + parent->children_.indexOf(&o->transform_));
      o = &parent->gameObject();
    }
    // The climb ended at a root; one missing from roots_ belongs to a template, which searches
    // leave out.
    if (!reached || !roots_.contains(o)) continue;
    place.push_back(roots_.indexOf(o));
    std::reverse(place.begin(), place.end());
    placed.push_back({c, std::move(place)});
  }
  std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.place < b.place; });
  out.clear();
  for (const Placed& p : placed) out.push_back(p.component);
  return true;
}

// Releases a subtree without running any hook. Callers that owe OnDisable or OnDestroy must have
// run them already.
void World::Free(GameObject& object) {
  // Children first; the object's own slot last so handles to it read empty.
  std::vector<Transform*> children = object.transform_.children_.items();
  for (Transform* t : children) Free(t->gameObject());
  for (auto& c : object.components_) FreeComponent(*c);
  if (object.transform_.parent_ == nullptr && !roots_.erase(&object)) templateRoots_.erase(&object);
  uint32_t index = object.handle_.index;
  objects_.Erase(object.handle_);
  // The owning pointer leaves the store first, so the slot is already empty while the destructor
  // runs.
  std::unique_ptr<GameObject> dying = std::move(objectStore_[index]);
  dying.reset();
}

// Hooks may queue further destroys, so batches are taken until none are left. An entry whose
// target was freed in the meantime finds nothing and is skipped.
void World::FlushDestroys() {
  while (!pendingDestroy_.empty()) {
    std::vector<PendingDestroy> batch;
    batch.swap(pendingDestroy_);
    for (const PendingDestroy& p : batch) {
      if (GameObject* o = objects_.Get(p.object)) DestroyNow(*o);
      else if (Component* c = components_.Get(p.component)) DestroyNow(*c);
    }
  }
  // Update lists are cleaned here in one go; until then RunPass steps over freed handles.
  auto compact = [this](std::vector<HandleId>& list) {
    std::erase_if(list, [this](HandleId id) { return components_.Get(id) == nullptr; });
  };
  compact(updateList_);
  compact(lateList_);
  compact(fixedList_);
}

void World::UnloadScene() {
  // Handles are collected first, because destroying one root changes roots_ and its hooks may
  // destroy another. Persistent roots are not listed and so survive.
  std::vector<HandleId> doomed;
  for (GameObject* root : roots_)
    if (root->home_ == ObjectHome::Scene) doomed.push_back(root->handle_);
  for (HandleId id : doomed)
    if (GameObject* o = objects_.Get(id)) DestroyNow(*o);
  FlushDestroys();
}

void World::RunStarts() {
  std::vector<HandleId> queue;
  // The queue is emptied up front, so a component that goes live during a Start waits for the next
  // call.
  queue.swap(startQueue_);
  std::vector<Component*> due;
  for (HandleId id : queue)
    if (Component* c = components_.Get(id)) {
      // Cleared even for components that are dormant now and get skipped below; GoLive can then
      // queue them again.
      c->startQueued_ = false;
      due.push_back(c);
    }
  // Starts run in the order the components were added, not the order in which they went live.
  std::sort(due.begin(), due.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
  std::vector<HandleId> ids;
  for (Component* c : due) ids.push_back(c->handle_);
  for (HandleId id : ids) {
    Component* c = components_.Get(id);
    if (!c || c->started_ || !c->live_) continue;
    c->started_ = true;
    c->Start();
  }
}

void World::RunPass(std::vector<HandleId>& list, void (Component::*hook)()) {
  // The length is fixed at the start, so a component added by a hook first runs in the next pass.
  // Reading by index stays valid when such an addition moves the list.
  const size_t n = list.size();
  for (size_t i = 0; i < n && i < list.size(); ++i) {  // a scene replaced mid-pass shrinks the list
    Component* c = components_.Get(list[i]);
    if (c && c->started_ && c->live_) (c->*hook)();
  }
}

void World::RunFixedUpdate() { RunPass(fixedList_, &Component::FixedUpdate); }
void World::RunUpdate() { RunPass(updateList_, &Component::Update); }
void World::RunLateUpdate() { RunPass(lateList_, &Component::LateUpdate); }

// With a slash inside, the first name must be a root, and each active root of that name is tried.
// A single name is searched at any depth, parent before children, even when written with a leading
// slash.
GameObject* World::Find(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    std::string_view first = path.substr(0, slash);
    for (GameObject* root : roots_) {
      if (!root->activeInHierarchy_ || root->name_ != first) continue;
      Transform* t = root->transform_.Find(path.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
    }
    return nullptr;
  }
  auto search = [&](auto& self, GameObject& o) -> GameObject* {
    if (!o.activeInHierarchy_) return nullptr;
    if (o.name_ == path) return &o;
    for (Transform* c : o.transform_.children_)
      if (GameObject* hit = self(self, c->gameObject())) return hit;
    return nullptr;
  };
  for (GameObject* root : roots_)
    if (GameObject* hit = search(search, *root)) return hit;
  return nullptr;
}

std::vector<GameObject*> World::FindAll(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  std::vector<GameObject*> out;
  if (path.find('/') == std::string_view::npos) {
    auto search = [&](auto& self, GameObject& o) -> void {
      // An inactive object ends the search of its branch, as nothing below it can be active.
      if (!o.activeInHierarchy_) return;
      if (o.name_ == path) out.push_back(&o);
      for (Transform* c : o.transform_.children_) self(self, c->gameObject());
    };
    for (GameObject* root : roots_) search(search, *root);
    return out;
  }
  // A path from a root: each piece names children of the matches so far.
  std::vector<std::string_view> pieces;
  // For "A/B" the pieces are A and B, and start ends at 4, past the length of 3. A trailing slash
  // adds an empty last piece, which matches only a child with an empty name.
  for (size_t start = 0; start <= path.size();) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    pieces.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  for (GameObject* root : roots_)
    if (root->activeInHierarchy_ && root->name_ == pieces.front()) out.push_back(root);
  for (size_t i = 1; i < pieces.size(); ++i) {
    std::vector<GameObject*> next;
    for (GameObject* o : out)
      for (Transform* c : o->transform_.children_)
        if (c->gameObject().activeInHierarchy_ && c->gameObject().name_ == pieces[i]) next.push_back(&c->gameObject());
    // After each round out holds the matches one level deeper; once it is empty it stays so.
    out.swap(next);
  }
  return out;
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  auto search = [&](auto& self, GameObject& o) -> void {
    if (!o.activeInHierarchy_) return;
    if (o.tag_ == tag) out.push_back(&o);
    for (Transform* c : o.transform_.children_) self(self, c->gameObject());
  };
  for (GameObject* root : roots_) search(search, *root);
  return out;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  auto all = FindAllWithTag(tag);
  // The list is in hierarchy order, so the first entry is the topmost active match.
  return all.empty() ? nullptr : all.front();
}

// Calls a method by name, as the timers do. An unknown name or an argument that cannot be
// converted to the declared type is logged and gives false, with no call made.
bool World::CallAction(Component& component, std::string_view method, const ActionArg& arg) {
  const ActionInfo* action = component.type().FindAction(method);
  if (!action) {
    Debug::LogError("Trying to Invoke method: " + component.type().name() + "." + std::string(method) +
                    " couldn't be called.");
    return false;
  }
  ActionArg converted;
  std::string error;
  if (!TypeInfo::ConvertArg(action->arg, arg, converted, error)) {
    Debug::LogError(component.type().name() + "." + std::string(method) + ": " + error);
    return false;
  }
  action->call(&component, converted);
  return true;
}

}  // namespace engine
