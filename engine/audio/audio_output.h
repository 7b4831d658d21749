// Where the game's sound goes. The audio model (audio_system.h) says what
// plays; an output makes the speakers play exactly that. The engine keeps one
// output and hands it the audio system at the end of every frame, after the
// frame's sounds have started, stopped and advanced.
//
// The engine starts with the silent output (the headless game and tests);
// the app attaches a real one with Engine::SetAudioOutput (mixer_output.h).
#pragma once

#include <string_view>

namespace engine {

class AudioSystem;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // The sound driver playing ("pulseaudio", "alsa", "disk", "dummy"); empty
  // for the silent output.
  virtual std::string_view driver() const = 0;
  // Makes the speakers follow the model: starts the voices that began, stops
  // the ones that ended, sets every voice's loudness. Once a frame.
  virtual void Follow(const AudioSystem& audio) = 0;
};

// Plays nothing.
class SilentAudioOutput final : public AudioOutput {
 public:
  std::string_view driver() const override { return {}; }
  void Follow(const AudioSystem&) override {}
};

// How much of a sound played at a point reaches the listener `distance`
// away: all of it within a metre, then falling as 1 / distance.
float DistanceGain(float distance);

}  // namespace engine
