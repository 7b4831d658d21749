/*
 * Turns clip JSON into AnimationClip data and samples its tracks. LoadAnimationClip fetches the
 * asset, whose fields are read through the Reflect functions and the KeyValue codec, then runs
 * Prepare on it once. Prepare resolves property and curve names, drops tracks and events it cannot
 * use, sorts the rest and settles the length. Sample relies on that work: it expects keys in time
 * order, with curves set and equal value counts. The clip pointer codec lets other reflected types
 * refer to a clip by path.
 */
#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation_clip_codec.h"
#include "engine/core/log.h"
#include "engine/scene/reflector.h"
#include "engine/scene/resources.h"
#include "engine/ui/action_arg_codec.h"

namespace engine {

// Declared ahead of the Reflect bodies because Keyframe's `value` field needs it: a specialization
// must be seen before the first use that would instantiate the general template.
template <>
struct FieldCodec<KeyValue> : PlainCodec {
  static bool Read(KeyValue& v, const JsonIn& in, LoadContext& ctx, std::string& error);
};

// `curve` is not a field here, since Prepare works it out from `ease`.
void Keyframe::Reflect(Reflector<Keyframe>& r) {
  r.Field("time", &Keyframe::time).Field("value", &Keyframe::value).Field("ease", &Keyframe::ease);
}

void AnimationTrack::Reflect(Reflector<AnimationTrack>& r) {
  r.Field("path", &AnimationTrack::path)
      .Field("property", &AnimationTrack::property)
      .Field("ease", &AnimationTrack::ease)
      .Field("keys", &AnimationTrack::keys);
}

void AnimationEvent::Reflect(Reflector<AnimationEvent>& r) {
  r.Field("time", &AnimationEvent::time).Field("method", &AnimationEvent::method).Field("arg", &AnimationEvent::arg);
}

// `path` and `prepared` stay out of the fields because the loader sets them.
void AnimationClip::Reflect(Reflector<AnimationClip>& r) {
  r.Field("length", &AnimationClip::length)
      .Field("loop", &AnimationClip::loop)
      .Field("tracks", &AnimationClip::tracks)
      .Field("events", &AnimationClip::events);
}

// Accepts three JSON shapes. Slots past `count` stay zero: [0, -400] gives {0, -400, 0, 0} with a
// count of 2. `count` is set only once each number has been read, so a list that fails midway
// leaves it at 0.
bool FieldCodec<KeyValue>::Read(KeyValue& v, const JsonIn& in, LoadContext&, std::string& error) {
  v = KeyValue{};
  double d = 0;
  if (in.GetDouble(d)) {
    v.v[0] = static_cast<float>(d);
    v.count = 1;
    return true;
  }
  if (in.kind() == JsonIn::Kind::String) {
    Color c;
    if (!codec::ReadColor(c, in, error)) return false;
    // A colour string always fills four slots, so FitsProperty accepts it for `color` alone.
    v = {{c.r, c.g, c.b, c.a}, 4};
    return true;
  }
  if (in.kind() == JsonIn::Kind::Array && in.size() >= 1 && in.size() <= 4) {
    for (size_t i = 0; i < in.size(); ++i) {
      if (!in.at(i).GetDouble(d)) {
        error = std::string("expected a number in the value, found ") + in.at(i).KindName();
        return false;
      }
      v.v[i] = static_cast<float>(d);
    }
    v.count = static_cast<int>(in.size());
    return true;
  }
  error = std::string("expected a number, a list of 1 to 4 numbers or a colour, found ") + in.KindName();
  return false;
}

// Matching is exact and case-sensitive. A new property needs a name here and a count in
// FitsProperty, or Prepare drops its tracks.
AnimatedProperty AnimatedPropertyFromName(std::string_view name) {
  if (name == "localPosition") return AnimatedProperty::LocalPosition;
  if (name == "localScale") return AnimatedProperty::LocalScale;
  if (name == "localEulerAngles") return AnimatedProperty::LocalEulerAngles;
  if (name == "anchoredPosition") return AnimatedProperty::AnchoredPosition;
  if (name == "alpha") return AnimatedProperty::Alpha;
  if (name == "color") return AnimatedProperty::Color;
  if (name == "fillAmount") return AnimatedProperty::FillAmount;
  if (name == "intensity") return AnimatedProperty::Intensity;
  return AnimatedProperty::None;
}

// Between alpha keys 0 at 0 s and 1 at 0.3 s, a linear curve gives 0.5 at 0.15 s. A track without
// keys returns a value with a count of 0.
KeyValue AnimationTrack::Sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  // Finds the first key later than `time`. The early returns above ensure it has a key before it
  // and is not the end. When several keys share a time, `a` is the last of them, which makes a
  // step in the value.
  auto next = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  const float span = b.time - a.time;
  const float u = Evaluate(a.curve, span > 0 ? (time - a.time) / span : 1.0f);
  // Takes its count from `a`; Prepare has made sure `b` has the same one. `u` is not clamped, so a
  // curve that overshoots carries the value past the key.
  KeyValue out = a.value;
  for (int i = 0; i < out.count; ++i) out.v[i] = a.value.v[i] + (b.value.v[i] - a.value.v[i]) * u;
  return out;
}

namespace {

// How many numbers a property's keys hold (colours: 3 or 4).
bool FitsProperty(AnimatedProperty p, int count) {
  switch (p) {
    case AnimatedProperty::LocalPosition:
    case AnimatedProperty::LocalScale:
    case AnimatedProperty::LocalEulerAngles: return count == 3;
    case AnimatedProperty::AnchoredPosition: return count == 2;
    case AnimatedProperty::Alpha:
    case AnimatedProperty::FillAmount:
    case AnimatedProperty::Intensity: return count == 1;
    case AnimatedProperty::Color: return count == 3 || count == 4;
    case AnimatedProperty::None: return false;
  }
  return false;
}

// Messages count tracks, keys and events from 1 in file order, so the checks come before the
// sorting.
void Prepare(AnimationClip& clip, std::string_view path, const std::string& file) {
  clip.path.assign(path);
  std::vector<AnimationTrack> kept;
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    AnimationTrack& t = clip.tracks[i];
    const std::string where = file + ": track " + std::to_string(i + 1) + " (\"" + t.property + "\")";
    t.target = AnimatedPropertyFromName(t.property);
    if (t.target == AnimatedProperty::None) {
      Debug::LogError(where + ": no such property (the track is left out)");
      continue;
    }
    if (t.keys.empty()) {
      Debug::LogError(where + ": has no keys (the track is left out)");
      continue;
    }
    bool fits = true;
    // Stops at the first key that does not fit, so a track logs this once.
    for (size_t k = 0; k < t.keys.size() && fits; ++k) {
      if (!FitsProperty(t.target, t.keys[k].value.count)) {
        Debug::LogError(where + ": key " + std::to_string(k + 1) + " has " + std::to_string(t.keys[k].value.count) +
                        " numbers, which do not fit the property (the track is left out)");
        fits = false;
      }
    }
    if (!fits) continue;
    // An unknown curve is a typo: the keys go on linearly.
    Ease trackCurve = Ease::Linear;
    if (!t.ease.empty()) {
      if (auto e = EaseFromName(t.ease)) trackCurve = *e;
      else Debug::LogError(where + ": no easing curve \"" + t.ease + "\" (linear instead)");
    }
    for (size_t k = 0; k < t.keys.size(); ++k) {
      Keyframe& key = t.keys[k];
      // Set before the key's own name is looked up, so an empty or unknown name leaves the track's
      // curve in place.
      key.curve = trackCurve;
      if (key.ease.empty()) continue;
      if (auto e = EaseFromName(key.ease)) key.curve = *e;
      else
        Debug::LogError(where + ": key " + std::to_string(k + 1) + " names no easing curve \"" + key.ease +
                        "\" (the track's instead)");
    }
    // Gives three-number colours an alpha of 1, so [1, 0, 0] becomes [1, 0, 0, 1]. Sample can then
    // blend between keys written in either form.
    for (Keyframe& k : t.keys)
      if (t.target == AnimatedProperty::Color && k.value.count == 3) k.value = {{k.value.v[0], k.value.v[1], k.value.v[2], 1}, 4};
    // Stable, so keys at the same time keep their file order, which decides the value before and
    // after a step.
    std::stable_sort(t.keys.begin(), t.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    kept.push_back(std::move(t));
  }
  clip.tracks = std::move(kept);

  // Written as a negated test so that NaN is caught too. The zero then leads into the next step.
  if (!(clip.length >= 0)) {
    Debug::LogError(file + ": the length must not be negative (it is taken from the keys and events)");
    clip.length = 0;
  }
  // Runs after the tracks are filtered and sorted: each has a last key, and dropped tracks do not
  // count. Tracks ending at 0.3 and 0.5 with an event at 0.6 give 0.6.
  if (clip.length == 0) {
    for (const AnimationTrack& t : clip.tracks) clip.length = std::max(clip.length, t.keys.back().time);
    for (const AnimationEvent& e : clip.events) clip.length = std::max(clip.length, e.time);
  }
  // Needs the final length. With a length of 0.5, an event at 0.5 is kept and one at 0.7 is left
  // out.
  std::vector<AnimationEvent> events;
  for (size_t i = 0; i < clip.events.size(); ++i) {
    const AnimationEvent& e = clip.events[i];
    if (e.method.empty() || !(e.time >= 0 && e.time <= clip.length)) {
      Debug::LogError(file + ": event " + std::to_string(i + 1) +
                      " needs a method and a time within the clip (the event is left out)");
      continue;
    }
    events.push_back(e);
  }
  std::stable_sort(events.begin(), events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  clip.events = std::move(events);
  clip.prepared = true;
}

}  // namespace

// The `prepared` flag lives in the clip itself, so a clip that is already prepared is returned as
// it is.
const AnimationClip* LoadAnimationClip(Resources& resources, std::string_view path) {
  AnimationClip* clip = resources.LoadAsset<AnimationClip>(path);
  if (clip && !clip->prepared) {
    std::string error;
    // The resolved file name is used only in Prepare's messages, so `error` is not looked at.
    Prepare(*clip, path, resources.Resolve(path, ".json", error).string());
  }
  return clip;
}

bool FieldCodec<const AnimationClip*>::Read(const AnimationClip*& v, const JsonIn& in, LoadContext& ctx,
                                            std::string& error) {
  // An explicit null is a valid way to say there is no clip, and is not logged.
  if (in.kind() == JsonIn::Kind::Null) {
    v = nullptr;
    return true;
  }
  std::string_view path;
  if (!in.GetString(path)) {
    error = std::string("expected the path of an animation clip, found ") + in.KindName();
    return false;
  }
  if (!ctx.resources) {
    error = "animation clips cannot be loaded here";
    return false;
  }
  v = LoadAnimationClip(*ctx.resources, path);
  // A missing clip leaves only this reference empty, not the whole field
  // (a state list, say) that holds it.
  if (!v) Debug::LogError(ctx.where + ": animation clip \"" + std::string(path) + "\" could not be loaded (left empty)");
  return true;
}

}  // namespace engine

KNK_REFLECTED(engine::Keyframe)
KNK_REFLECTED(engine::AnimationTrack)
KNK_REFLECTED(engine::AnimationEvent)
KNK_REFLECTED(engine::AnimationClip)
