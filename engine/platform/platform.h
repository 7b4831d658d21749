// Facts about the device the game runs on, as settings: the headless runner
// and tests choose them, the window build reads them off the window.
#pragma once

#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };
const char* PlatformName(RuntimePlatform p);
bool PlatformFromName(const std::string& name, RuntimePlatform& out);

// How far a phone's notch, rounded corners and home bar reach into the
// screen from each edge, in pixels: what the safe area leaves out.
struct ScreenInsets {
  float top = 0, bottom = 0, left = 0, right = 0;
  bool operator==(const ScreenInsets&) const = default;
};

struct PlatformSettings {
  int screenWidth = 1080;   // pixels
  int screenHeight = 1920;
  ScreenInsets safeAreaInsets;  // none: the whole screen is safe
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string appVersion = "0.1.0";
  bool isEditor = false;     // behave as inside the development editor
  std::string persistentDataPath;  // the data folder: preferences, caches, logs

  // The width of the safe area in pixels (the screen's less the side insets).
  float safeAreaWidth() const;
};

}  // namespace engine
