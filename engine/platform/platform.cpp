/*
 * Converts platforms to names and back, the reverse lookup comparing against the forward one's
 * strings, and computes the safe width.
 */
#include "engine/platform/platform.h"

#include <algorithm>

namespace engine {

float PlatformSettings::safeAreaWidth() const {
  // Negative insets count as zero: width 1080 with insets 60 and -20 gives 1020. Oversized insets
  // give 0.
  return std::max(0.0f, static_cast<float>(screenWidth) - std::max(0.0f, safeAreaInsets.left) -
                            std::max(0.0f, safeAreaInsets.right));
}

const char* PlatformName(RuntimePlatform p) {
  switch (p) {
    case RuntimePlatform::Android: return "Android";
    case RuntimePlatform::IPhonePlayer: return "IPhonePlayer";
    case RuntimePlatform::LinuxPlayer: return "LinuxPlayer";
    case RuntimePlatform::WindowsPlayer: return "WindowsPlayer";
    case RuntimePlatform::OSXPlayer: return "OSXPlayer";
  }
  return "Android";
}

bool PlatformFromName(const std::string& name, RuntimePlatform& out) {
  // A new platform must be listed here too, or its name won't be found.
  for (RuntimePlatform p : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer,
                            RuntimePlatform::WindowsPlayer, RuntimePlatform::OSXPlayer}) {
    if (name == PlatformName(p)) {
      out = p;
      return true;
    }
  }
  // Aliases match case-sensitively, so "IOS" fails.
  if (name == "iOS" || name == "ios") {
    out = RuntimePlatform::IPhonePlayer;
    return true;
  }
  if (name == "android") {
    out = RuntimePlatform::Android;
    return true;
  }
  // `out` keeps its old value here.
  return false;
}

}  // namespace engine
