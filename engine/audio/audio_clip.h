// Sound clips: settings assets under the content folder's resources, loaded
// by path and kept for the run.
//
//   content/resources/Sounds/Click.json
//   {"type": "AudioClip", "fields": {"file": "Sounds/click.wav", "length": 0.12}}
//
// `file` is the sound file under resources/ (default: the clip's path with
// ".wav"). When that file is a readable WAV its header gives the length (and
// a different `length` in the asset is logged as a warning); without the
// file, `length` in seconds stands in for it, so the game runs headless
// without its sound files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/scene/reflection.h"

namespace engine {

class Resources;

struct AudioClip {
  static constexpr const char* kTypeName = "AudioClip";
  static void Reflect(Reflector<AudioClip>& r);

  std::string file;
  float length = -1;  // seconds; below 0: not given

  // Set when loaded.
  std::string path;      // the resource path ("Sounds/Click")
  std::filesystem::path soundFile;  // where the sound file is (or would be); empty for an unsafe name
  int frequency = 0;     // samples a second, from the file (0 without one)
  int channels = 0;
  bool fromFile = false; // the length was read from the sound file
  bool prepared = false;
};

// What a WAV file's header says.
struct WavInfo {
  int channels = 0;
  int frequency = 0;
  int bitsPerSample = 0;
  uint32_t dataBytes = 0;
  float length = 0;  // seconds
};
// Reads the header of a RIFF/WAVE file; false (with a reason) when it is not one.
bool ReadWavHeader(const std::filesystem::path& file, WavInfo& info, std::string& error);

// The clip at a resource path, loaded once and kept for the run; null (with
// the reason logged) when it is missing or unreadable.
const AudioClip* LoadAudioClip(Resources& resources, std::string_view path);

}  // namespace engine
