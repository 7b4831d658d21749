/*
 * Loads the bindings of a UI event from scene JSON and runs them when the event fires. A UiEvent
 * is read as a plain list of ActionBinding, whose target and argument go through the codecs here,
 * and Remap later redirects the stored references. Invoke looks up each target in the World at
 * call time, so a destroyed receiver is reported and the rest still run. Bindings go first, then
 * the listeners added by code.
 */
#include "engine/ui/ui_event.h"

#include <climits>

#include "engine/core/log.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/ui_event_codec.h"

namespace engine {

void ActionBinding::Reflect(Reflector<ActionBinding>& r) {
  r.Field("target", &ActionBinding::target).Field("method", &ActionBinding::method).Field("arg", &ActionBinding::arg);
}

// The JSON kind picks the variant's alternative, and null means no argument. On failure v keeps
// its old value and error says why.
bool FieldCodec<ActionArg>::Read(ActionArg& v, const JsonIn& in, LoadContext&, std::string& error) {
  switch (in.kind()) {
    case JsonIn::Kind::Null: v = std::monostate{}; return true;
    case JsonIn::Kind::Bool: {
      bool b = false;
      in.GetBool(b);
      v = b;
      return true;
    }
    case JsonIn::Kind::Int: {
      int64_t n = 0;
      in.GetInt(n);
      // Checked before the cast, which would change the value: 2147483648 is refused, 2147483647
      // passes.
      if (n < INT_MIN || n > INT_MAX) {
        error = "the number " + std::to_string(n) + " is out of the int range";
        return false;
      }
      v = static_cast<int>(n);
      return true;
    }
    case JsonIn::Kind::Double: {
      double d = 0;
      in.GetDouble(d);
      v = static_cast<float>(d);
      return true;
    }
    case JsonIn::Kind::String: {
      std::string s;
      in.GetStringInto(s);
      v = std::move(s);
      return true;
    }
    default:
      error = std::string("expected an int, a float, a bool or a string, found ") + in.KindName();
      return false;
  }
}

bool FieldCodec<BindingTarget>::Read(BindingTarget& v, const JsonIn& in, LoadContext& ctx, std::string& error) {
  // Clears both halves first, because the callback fills only one of them.
  v = BindingTarget{};
  return codec::ReadReference(in, ctx, error, [&v](GameObject* o, Component* c, std::string& err) {
    if (c) v.component = Ref<Component>(c);
    else if (o) v.object = ObjectRef(o);
    else {
      err = "is neither an object nor a component";
      return false;
    }
    return true;
  });
}

// Either half may hold the reference, so both are remapped.
void FieldCodec<BindingTarget>::Remap(BindingTarget& v, const RefRemap& remap) {
  FieldCodec<ObjectRef>::Remap(v.object, remap);
  FieldCodec<Ref<Component>>::Remap(v.component, remap);
}

bool FieldCodec<UiEvent>::Read(UiEvent& v, const JsonIn& in, LoadContext& ctx, std::string& error) {
  return FieldCodec<std::vector<ActionBinding>>::Read(v.bindings, in, ctx, error);
}

void FieldCodec<UiEvent>::Remap(UiEvent& v, const RefRemap& remap) {
  FieldCodec<std::vector<ActionBinding>>::Remap(v.bindings, remap);
}

bool CallOnObject(GameObject& object, std::string_view method, const ActionArg& arg) {
  // An object's own switch, so a button can show or hide a panel without a
  // component written for it.
  if (method == "SetActive" && std::holds_alternative<bool>(arg)) {
    object.SetActive(std::get<bool>(arg));
    return true;
  }
  for (const auto& c : object.components())
    if (c->type().FindAction(method)) return object.world().CallAction(*c, method, arg);
  // No component has the action, so the first one is handed the call and World::CallAction reports
  // the failure.
  if (!object.components().empty()) return object.world().CallAction(*object.components().front(), method, arg);
  Debug::LogError("Trying to Invoke method: GameObject." + std::string(method) + " couldn't be called.");
  return false;
}

void UiEvent::Invoke(World& world, const ActionArg& value) const {
  // Copies: a binding or listener may change this event (or destroy its owner).
  const std::vector<ActionBinding> bindings_now = bindings;
  const auto listeners_now = listeners_;
  for (const ActionBinding& b : bindings_now) {
    // A binding with arg 2 passes 2 whatever the event carries; one without passes the event's
    // value.
    const ActionArg& arg = std::holds_alternative<std::monostate>(b.arg) ? value : b.arg;
    if (Component* c = world.Get(b.target.component)) {
      world.CallAction(*c, b.method, arg);
    } else if (GameObject* o = world.Get(b.target.object)) {
      CallOnObject(*o, b.method, arg);
    } else {
      Debug::LogError("A UI binding to \"" + b.method + "\" has no target (it is empty or was destroyed)");
    }
  }
  // The list was copied before the bindings ran, so a listener removed during this call still runs
  // once, and one added waits for the next Invoke.
  for (const auto& [id, fn] : listeners_now) fn(value);
}

int UiEvent::AddListener(std::function<void()> fn) {
  return AddListener(Listener([fn = std::move(fn)](const ActionArg&) { fn(); }));
}

int UiEvent::AddListener(Listener fn) {
  // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
  // listener.
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

void UiEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace engine

KNK_REFLECTED(engine::ActionBinding)
