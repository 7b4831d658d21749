// An animator plays clips on its object: one state at a time, each state a
// clip, moved between by named triggers.
//
//   {"type": "Animator", "fields": {
//     "defaultState": "Closed",
//     "states": [{"name": "Closed", "clip": "Anim/DoorClosed"},
//                {"name": "Opening", "clip": "Anim/DoorOpen", "next": "Open"},
//                {"name": "Open", "clip": "Anim/DoorOpenIdle"}],
//     "transitions": [{"from": "Closed", "trigger": "Open", "to": "Opening"}]}}
//
// Each time the animator becomes active and enabled it starts over in its
// default state (the first state when none is named), with no triggers set:
// so a label that hides itself at the end of its clip plays again the next
// time it is shown. A disabled animator does not advance.
//
// Each frame, after Update and before LateUpdate, in game time: first the
// first transition from the current state (or from any state, for a
// transition without "from") whose trigger is set is taken, using up the
// trigger; then the clip advances by the frame's time, firing its events
// on the way and setting the animated properties. A clip that does not loop
// stays on its last pose when it ends, or goes on into the state named
// "next". A trigger no transition can take yet stays set until one can, or
// until ResetTrigger.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"

namespace engine {

struct AnimatorState {
  static constexpr const char* kTypeName = "AnimatorState";
  static void Reflect(Reflector<AnimatorState>& r);
  std::string name;
  const AnimationClip* clip = nullptr;  // none: a state that holds the pose it is given
  std::string next;                     // the state that follows when the clip ends
};

struct AnimatorTransition {
  static constexpr const char* kTypeName = "AnimatorTransition";
  static void Reflect(Reflector<AnimatorTransition>& r);
  std::string from;  // empty: from any state
  std::string trigger;
  std::string to;
};

class Animator : public Component {
 public:
  static constexpr const char* kTypeName = "Animator";
  static void Reflect(Reflector<Animator>& r);

  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  std::string defaultState;

  void SetTrigger(std::string_view trigger);
  void ResetTrigger(std::string_view trigger);
  bool IsTriggerSet(std::string_view trigger) const;
  // Enters a state at the start of its clip.
  void Play(std::string_view state);

  bool HasState(std::string_view state) const { return StateIndex(state) >= 0; }
  // The current state's name; empty with no state.
  const std::string& currentState() const;
  // Seconds into the current state's clip (within one round, for a loop).
  float stateTime() const { return time_; }
  // Whether the current clip is still going: it loops, or has not reached its end.
  bool isPlaying() const;

  // Called by the animation system once a frame with the frame's game time.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  int StateIndex(std::string_view name) const;
  void Enter(int state);
  bool TakeTransition();
  // Fires the events in (from, to], or [from, to] when `fromIncluded`; false
  // when an event changed the animator (its state, or its being live).
  bool FireEvents(const AnimationClip& clip, float from, float to, bool fromIncluded);
  void Apply(const AnimationClip& clip, float time);

  int state_ = -1;
  float time_ = 0;
  bool ended_ = false;
  bool atStart_ = true;    // events at the very start are still to fire
  uint64_t entered_ = 0;   // counts state entries, so event handlers that change state are noticed
  std::vector<std::string> triggers_;
  std::vector<ObjectRef> targets_;  // per track of the current clip
};

}  // namespace engine
