// Easing curves: how a move goes from its start (0) to its end (1).
//
//   linear      the same speed all the way
//   easeIn      starts slow, ends fast (cubic)
//   easeOut     starts fast, settles softly (cubic): what panels and flights use
//   easeInOut   slow at both ends (cubic)
//   easeOutBack overshoots the end by about 10 % and comes back: a pop
//   step        holds the start until the end, then jumps
//
// A clip names them on its keys (the curve from that key to the next) or on
// a whole track; game code that moves things by hand uses the same curves.
#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class Ease { Linear, EaseIn, EaseOut, EaseInOut, EaseOutBack, Step };

// The curve named in a clip file; nothing when the name is unknown.
inline std::optional<Ease> EaseFromName(std::string_view name) {
  if (name == "linear") return Ease::Linear;
  if (name == "easeIn") return Ease::EaseIn;
  if (name == "easeOut") return Ease::EaseOut;
  if (name == "easeInOut") return Ease::EaseInOut;
  if (name == "easeOutBack") return Ease::EaseOutBack;
  if (name == "step") return Ease::Step;
  return std::nullopt;
}

// The eased progress at `t` (clamped to 0..1). Every curve gives exactly 0 at
// 0 and exactly 1 at 1, so a move always lands on its end.
inline float Evaluate(Ease ease, float t) {
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::EaseIn: return t * t * t;
    case Ease::EaseOut: {
      const float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::EaseInOut: {
      if (t < 0.5f) return 4 * t * t * t;
      const float u = -2 * t + 2;
      return 1 - u * u * u / 2;
    }
    case Ease::EaseOutBack: {
      // The usual overshoot constant: about 10 % past the end at t = 0.6.
      constexpr float c1 = 1.70158f, c3 = c1 + 1;
      const float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::Step: return t >= 1 ? 1.0f : 0.0f;
  }
  return t;
}

}  // namespace engine
