// Facts about the device the game runs on, as settings: the headless runner
// and tests choose them, the window build reads them off the window.
#pragma once

#include <string>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };
const char* PlatformName(RuntimePlatform p);
bool PlatformFromName(const std::string& name, RuntimePlatform& out);

struct PlatformSettings {
  int screenWidth = 1080;   // pixels
  int screenHeight = 1920;
  float safeAreaWidth = 1080;
  RuntimePlatform platform = RuntimePlatform::Android;
  std::string appVersion = "0.1.0";
  bool isEditor = false;     // behave as inside the development editor
  std::string persistentDataPath;  // the data folder: preferences, caches, logs
};

}  // namespace engine
