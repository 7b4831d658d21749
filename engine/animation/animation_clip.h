// Animation clips: settings assets under the content folder's resources,
// loaded by path and kept for the run.
//
//   content/resources/Anim/PanelIn.json
//   {"type": "AnimationClip", "fields": {
//     "length": 0.5, "loop": false,
//     "tracks": [
//       {"property": "anchoredPosition", "keys": [{"time": 0, "value": [0, -400]}, {"time": 0.5, "value": [0, 0]}]},
//       {"path": "Title", "property": "alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.3, "value": 1}]}
//     ],
//     "events": [{"time": 0.5, "method": "OnPanelShown"}, {"time": 0.2, "method": "PlaySound", "arg": "Whoosh"}]
//   }}
//
// A track animates one property of the animator's object, or of the object
// at `path` below it. Properties and their values:
//   localPosition, localScale, localEulerAngles   [x, y, z] (degrees for the angles)
//   anchoredPosition                              [x, y] (the RectTransform's)
//   alpha                                         a number: the CanvasGroup's alpha,
//                                                 else the Image's or Text's colour alpha
//   color                                         [r, g, b], [r, g, b, a] or "#RRGGBB(AA)":
//                                                 the Image's or Text's colour, else the MeshRenderer's
//   fillAmount                                    a number: the Image's
//   intensity                                     a number: the Light's (a flash)
// Keys are interpolated linearly unless eased: a key's "ease" names the curve
// from it to the next key, a track's "ease" the curve of every key that names
// none (engine/core/easing.h: "easeOut", "easeOutBack"...):
//       {"property": "localScale", "ease": "easeOutBack",
//        "keys": [{"time": 0, "value": [0.8, 0.8, 1]}, {"time": 0.25, "value": [1, 1, 1]}]}
// Before the first key a track holds the first value, after the last the last. `length` defaults to the last key or event.
// Events call the named action (with `arg`, if given) on the components of the
// animator's object when the clip's time passes them; an event at the length
// of the clip fires when the clip ends (each time round, for a loop).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/easing.h"
#include "engine/scene/reflection.h"

namespace engine {

class Resources;

// One key's value: 1 to 4 numbers.
struct KeyValue {
  float v[4] = {0, 0, 0, 0};
  int count = 0;
};

struct Keyframe {
  static constexpr const char* kTypeName = "Keyframe";
  static void Reflect(Reflector<Keyframe>& r);
  float time = 0;
  KeyValue value;
  std::string ease;  // the curve to the next key; empty: the track's

  Ease curve = Ease::Linear;  // set when the clip is loaded
};

enum class AnimatedProperty {
  None, LocalPosition, LocalScale, LocalEulerAngles, AnchoredPosition, Alpha, Color, FillAmount, Intensity
};
// The property named in a clip file; None when unknown.
AnimatedProperty AnimatedPropertyFromName(std::string_view name);

struct AnimationTrack {
  static constexpr const char* kTypeName = "AnimationTrack";
  static void Reflect(Reflector<AnimationTrack>& r);
  std::string path;  // below the animator's object; empty for the object itself
  std::string property;
  std::string ease;  // the curve of keys that name none; empty: linear
  std::vector<Keyframe> keys;  // in time order once loaded

  AnimatedProperty target = AnimatedProperty::None;  // set when the clip is loaded
  // The value at `time`, interpolated (on the first key's curve) between the keys around it.
  KeyValue Sample(float time) const;
};

struct AnimationEvent {
  static constexpr const char* kTypeName = "AnimationEvent";
  static void Reflect(Reflector<AnimationEvent>& r);
  float time = 0;
  std::string method;
  ActionArg arg;
};

struct AnimationClip {
  static constexpr const char* kTypeName = "AnimationClip";
  static void Reflect(Reflector<AnimationClip>& r);
  float length = 0;  // seconds; 0: up to the last key or event
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // in time order once loaded

  std::string path;       // the resource path it was loaded from
  bool prepared = false;  // checked and put in order after loading
};

// The clip at a resource path, loaded once and kept for the run; null (with
// the reason logged) when it is missing or unreadable. Tracks and events that
// do not make sense are logged and left out.
const AnimationClip* LoadAnimationClip(Resources& resources, std::string_view path);

}  // namespace engine
