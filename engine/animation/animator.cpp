/*
 * Plays clips on an object and those below it as a state machine driven by named triggers.
 * OnEnable joins the AnimationSystem and enters the starting state; Advance then takes at most one
 * transition a frame, moves the clip time on, writes the pose with Apply and fires the events
 * passed. Enter is the one way into a state: it resets the time, finds the object of each track
 * and raises entered_. FireEvents compares that count to see whether a handler changed the state,
 * in which case Advance stops for the frame.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_clip_codec.h"
#include "engine/animation/animation_system.h"
#include "engine/core/log.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void AnimatorState::Reflect(Reflector<AnimatorState>& r) {
  r.Field("name", &AnimatorState::name).Field("clip", &AnimatorState::clip).Field("next", &AnimatorState::next);
}

void AnimatorTransition::Reflect(Reflector<AnimatorTransition>& r) {
  r.Field("from", &AnimatorTransition::from)
      .Field("trigger", &AnimatorTransition::trigger)
      .Field("to", &AnimatorTransition::to);
}

// The field names are the JSON keys of the component, so renaming one breaks existing content. The
// actions are found by name, which is how a clip event can reach them.
void Animator::Reflect(Reflector<Animator>& r) {
  r.Field("states", &Animator::states)
      .Field("transitions", &Animator::transitions)
      .Field("defaultState", &Animator::defaultState)
      .Action("SetTrigger", &Animator::SetTrigger)
      .Action("ResetTrigger", &Animator::ResetTrigger)
      .Action("Play", &Animator::Play);
}

namespace {

// Frame times add up with rounding; a clip time this close to a key or an
// event counts as having reached it.
constexpr float kEpsilon = 1e-5f;
// A loop shorter than a frame runs its events at most this many rounds a frame.
constexpr int kMaxRounds = 64;

AnimationSystem* System(const Component& c) { return c.gameObject().world().system<AnimationSystem>(); }

// A static string, because currentState returns a reference that has to outlive the call.
const std::string& NoState() {
  static const std::string none;
  return none;
}

}  // namespace

void Animator::OnEnable() {
  if (AnimationSystem* s = System(*this)) s->Add(*this);
  triggers_.clear();
  state_ = -1;
  // Falls back to the first state, also when defaultState names none that exists. With no states
  // at all state_ stays -1 and Advance has nothing to play.
  int start = states.empty() ? -1 : 0;
  if (!defaultState.empty()) {
    if (int named = StateIndex(defaultState); named >= 0) start = named;
    else Debug::LogError("Animator on '" + gameObject().Path() + "': no state \"" + defaultState + "\" to start in");
  }
  if (start >= 0) Enter(start);
}

void Animator::OnDisable() {
  if (AnimationSystem* s = System(*this)) s->Remove(*this);
}

int Animator::StateIndex(std::string_view name) const {
  // With duplicate names the first state wins, and the others cannot be reached by name.
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

const std::string& Animator::currentState() const { return state_ >= 0 ? states[state_].name : NoState(); }

bool Animator::isPlaying() const {
  if (state_ < 0 || !states[state_].clip) return false;
  return states[state_].clip->loop || !ended_;
}

void Animator::SetTrigger(std::string_view trigger) {
  // A trigger that no transition names is refused, since nothing would ever use it up.
  bool used = std::any_of(transitions.begin(), transitions.end(), [&](const AnimatorTransition& t) { return t.trigger == trigger; });
  if (!used) {
    Debug::LogWarning("Animator on '" + gameObject().Path() + "': no transition uses the trigger \"" +
                      std::string(trigger) + "\"");
    return;
  }
  // Setting a trigger twice before it is taken counts once.
  if (!IsTriggerSet(trigger)) triggers_.emplace_back(trigger);
}

void Animator::ResetTrigger(std::string_view trigger) {
  std::erase_if(triggers_, [&](const std::string& t) { return t == trigger; });
}

bool Animator::IsTriggerSet(std::string_view trigger) const {
  return std::find(triggers_.begin(), triggers_.end(), trigger) != triggers_.end();
}

void Animator::Play(std::string_view state) {
  int index = StateIndex(state);
  if (index < 0) {
    Debug::LogError("Animator on '" + gameObject().Path() + "': no state \"" + std::string(state) + "\" to play");
    return;
  }
  Enter(index);
}

void Animator::Enter(int state) {
  state_ = state;
  time_ = 0;
  ended_ = false;
  atStart_ = true;
  // Raised even when the state entered is the current one, so a handler that replays its own state
  // is noticed too.
  ++entered_;
  targets_.clear();
  const AnimationClip* clip = states[state].clip;
  if (!clip) return;
  for (const AnimationTrack& track : clip->tracks) {
    Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
    if (!t)
      Debug::LogError("Animator on '" + gameObject().Path() + "': clip \"" + clip->path + "\" animates \"" + track.path +
                      "\", which is not below it");
    // An empty reference keeps targets_ in step with the clip's tracks, as Apply pairs the two by
    // index.
    targets_.push_back(t ? ObjectRef(&t->gameObject()) : ObjectRef());
  }
  // Shows the first pose at once instead of on the next Advance. Events at time 0 are not fired
  // here; atStart_ leaves them to Advance.
  Apply(*clip, 0);
}

// The order of the list decides between transitions that could both be taken. Those with a "from"
// are passed over while there is no current state.
bool Animator::TakeTransition() {
  for (const AnimatorTransition& t : transitions) {
    if (!t.from.empty() && (state_ < 0 || t.from != states[state_].name)) continue;
    if (!IsTriggerSet(t.trigger)) continue;
    // The trigger is used up before the target is looked up, so a transition to an unknown state
    // logs once per trigger set, not every frame.
    ResetTrigger(t.trigger);
    int to = StateIndex(t.to);
    if (to < 0) {
      Debug::LogError("Animator on '" + gameObject().Path() + "': the trigger \"" + t.trigger + "\" leads to no state \"" +
                      t.to + "\"");
      return false;
    }
    Enter(to);
    return true;
  }
  return false;
}

void Animator::Advance(float dt) {
  TakeTransition();
  float remaining = std::max(dt, 0.0f);
  // A chain of states that end at once (no clip, or a clip of no length)
  // goes round at most once per state a frame.
  for (size_t hops = 0; state_ >= 0 && hops <= states.size(); ++hops) {
    if (ended_) return;  // on its last pose
    const int state = state_;
    const AnimationClip* clip = states[state].clip;
    const float length = clip ? clip->length : 0.0f;

    // A loop of no length goes the other way, since fmod by 0 would give no usable time.
    if (clip && clip->loop && length > 0) {
      // The events of the rest of this round, of each round begun this frame
      // (from its very start), and of the last one up to where it is now.
      struct Window {
        float from, to;
        bool fromIncluded;
      };
      std::vector<Window> windows;
      float t = time_ + remaining;
      Window w{time_, 0, atStart_};
      int rounds = 0;
      // With length 1, time 0.9 and a step of 1.3, t starts at 2.2. The windows become 0.9 to 1,
      // then 0 to 1, and the last one 0 to 0.2, where the clip now stands.
      while (t >= length - kEpsilon && rounds++ < kMaxRounds) {
        windows.push_back({w.from, length, w.fromIncluded});
        t = std::max(0.0f, t - length);
        w = {0, 0, true};
      }
      // Still a full round or more left means the round limit was hit: the rounds beyond it are
      // dropped with their events, but the clip time stays in step.
      if (t >= length) t = std::fmod(t, length);
      windows.push_back({w.from, t, w.fromIncluded});
      // Time and pose are settled before any handler runs. A handler may call Play, and writing
      // them afterwards would overwrite the new state's time and pose its targets with the old
      // clip.
      time_ = t;
      atStart_ = false;
      Apply(*clip, t);
      for (const Window& each : windows)
        if (!FireEvents(*clip, each.from, each.to, each.fromIncluded)) return;
      return;
    }

    const float target = time_ + remaining;
    // Without a clip the length is 0, so such a state ends on its first Advance and goes straight
    // on to "next" if it has one.
    const bool ends = target >= length - kEpsilon;
    const float to = ends ? length : target;
    const float from = time_;
    const bool fromIncluded = atStart_;
    time_ = to;
    atStart_ = false;
    // Set before the events fire: a handler that enters another state clears it, and setting it
    // later would freeze that state on its first pose.
    if (ends) ended_ = true;
    if (clip) {
      Apply(*clip, to);
      if (!FireEvents(*clip, from, to, fromIncluded)) return;
    }
    if (!ends) return;
    const std::string& next = states[state].next;
    if (next.empty()) return;
    int following = StateIndex(next);
    if (following < 0) {
      Debug::LogError("Animator on '" + gameObject().Path() + "': state \"" + states[state].name +
                      "\" is followed by no state \"" + next + "\"");
      return;
    }
    // The time left over carries into the next state. At 0.4 in a clip of 0.5, a step of 0.3 ends
    // this one and leaves 0.2 for the one that follows.
    remaining = target - length;
    Enter(following);
  }
}

bool Animator::FireEvents(const AnimationClip& clip, float from, float to, bool fromIncluded) {
  const Ref<Animator> self(this);
  const uint64_t entry = entered_;
  for (const AnimationEvent& e : clip.events) {
    // Both ends of a window use the same tolerance, so neighbouring windows share no event. After
    // a window up to 0.5, an event at 0.5 has fired, and the next window, from 0.5, skips it.
    const bool after = fromIncluded ? e.time >= from - kEpsilon : e.time > from + kEpsilon;
    if (!after || e.time > to + kEpsilon) continue;
    GameObject& object = gameObject();
    // Looks for a receiver first, because a message goes to the whole object, while an event
    // without one should leave a log entry.
    const bool received = std::any_of(object.components().begin(), object.components().end(),
                                      [&](const auto& c) { return c->type().FindAction(e.method) != nullptr; });
    if (received) object.SendMessage(e.method, e.arg);
    else object.world().CallAction(*this, e.method, e.arg);  // logs that nobody has it
    // The handler may have moved us on, hidden us, or destroyed us.
    if (!world().Get(self) || !isActiveAndEnabled() || entered_ != entry) return false;
  }
  return true;
}

void Animator::Apply(const AnimationClip& clip, float time) {
  // Events of the clip and handlers may have destroyed a target since Enter, so each reference is
  // resolved again and a track without an object is skipped.
  for (size_t i = 0; i < clip.tracks.size() && i < targets_.size(); ++i) {
    GameObject* o = world().Get(targets_[i]);
    if (!o) continue;
    const AnimationTrack& track = clip.tracks[i];
    const KeyValue k = track.Sample(time);
    const Vec3 v3{k.v[0], k.v[1], k.v[2]};
    switch (track.target) {
      case AnimatedProperty::LocalPosition: o->transform().SetLocalPosition(v3); break;
      case AnimatedProperty::LocalScale: o->transform().SetLocalScale(v3); break;
      case AnimatedProperty::LocalEulerAngles: o->transform().SetLocalEulerAngles(v3); break;
      case AnimatedProperty::AnchoredPosition:
        // A track whose object lacks the component it animates does nothing, here and in the cases
        // below.
        if (auto* rt = o->GetComponent<RectTransform>()) rt->anchoredPosition = {k.v[0], k.v[1]};
        break;
      case AnimatedProperty::Alpha:
        // A CanvasGroup takes precedence, so on an object with both the Graphic keeps its own
        // alpha.
        if (auto* g = o->GetComponent<CanvasGroup>()) g->SetAlpha(k.v[0]);
        else if (auto* gr = o->GetComponent<Graphic>()) gr->color.a = Mathf::Clamp01(k.v[0]);
        break;
      case AnimatedProperty::Color: {
        const Color c{k.v[0], k.v[1], k.v[2], k.v[3]};
        if (auto* gr = o->GetComponent<Graphic>()) gr->color = c;
        else if (auto* mr = o->GetComponent<MeshRenderer>()) mr->color = c;
        break;
      }
      case AnimatedProperty::FillAmount:
        if (auto* img = o->GetComponent<Image>()) img->SetFillAmount(k.v[0]);
        break;
      case AnimatedProperty::Intensity:
        // A curve may dip below 0 between keys; the light stops at dark.
        if (auto* light = o->GetComponent<Light>()) light->intensity = std::max(0.0f, k.v[0]);
        break;
      case AnimatedProperty::None: break;
    }
  }
}

}  // namespace engine

KNK_REFLECTED(engine::AnimatorState)
KNK_REFLECTED(engine::AnimatorTransition)
KNK_REFLECTED(engine::Animator)
