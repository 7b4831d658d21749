/*
 * Scene objects here lean on the world: activation, component creation and action calls all go
 * through it. Messages start at one object and can spread down its transform tree, with each
 * object checking its own active flag. Targets are remembered as handles and looked up again
 * before each call, because an action may destroy components or objects still waiting their turn.
 */
#include "engine/scene/game_object.h"

#include "engine/core/log.h"
#include "engine/scene/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)), transform_(*this) {}
GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) { world_->SetActive(*this, active); }

// Layers double as bit positions in 32-bit masks, hence the limit of 31. A refused value leaves
// the old layer in place.
void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Debug::LogError("A layer must be from 0 to 31: " + std::to_string(layer) + " given for " + name_);
    return;
  }
  layer_ = layer;
}

std::string GameObject::Path() const {
  std::string path = name_;
  // Walks up and puts each parent in front: "Timer", "Hud/Timer", "Canvas/Hud/Timer".
  for (const Transform* t = transform_.parent(); t; t = t->parent()) path = t->gameObject().name_ + "/" + path;
  return path;
}

Component* GameObject::AddComponent(const TypeInfo& type) { return world_->AddComponent(*this, type); }

Component* GameObject::GetComponent(const TypeInfo& type) const {
  for (const auto& c : components_)
    if (c->type().IsA(type)) return c.get();
  return nullptr;
}

int GameObject::SendMessage(std::string_view method, const ActionArg& arg) {
  if (!activeInHierarchy_) return 0;
  // Copying handles first keeps the loop valid if an action adds or removes components; ones added
  // meanwhile miss this message.
  std::vector<HandleId> comps;
  for (const auto& c : components_) comps.push_back(c->handle());
  int called = 0;
  for (HandleId id : comps) {
    Component* c = world_->GetComponent(id);
    if (!c || !c->type().FindAction(method)) continue;
    if (world_->CallAction(*c, method, arg)) ++called;
  }
  return called;
}

int GameObject::BroadcastMessage(std::string_view method, const ActionArg& arg) {
  int called = SendMessage(method, arg);
  std::vector<HandleId> children;
  // Gathered after the object's own actions have run, so children they attach are reached too.
  for (Transform* t : transform_.children()) children.push_back(t->gameObject().handle_);
  for (HandleId id : children)
    if (GameObject* child = world_->GetObject(id)) called += child->BroadcastMessage(method, arg);
  return called;
}

}  // namespace engine
