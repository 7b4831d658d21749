// The entry point for iOS haptic feedback. Nothing in the game asks for it
// yet, and on the platforms we build for it has no effect; an iOS build may
// fill it in.
#pragma once

namespace game {

class IOSNative {
 public:
  enum class HapticFeedbackTypes : int { LIGHT = 0, MEDIUM = 1, HEAVY = 2 };

  IOSNative() = delete;

  static void StartHapticFeedback(HapticFeedbackTypes /*type*/) {}
};

}  // namespace game
