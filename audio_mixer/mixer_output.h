// The sound output on SDL2_mixer: every voice of the audio model on a mixer
// channel of its own, at the voice's volume (the listener's volume included,
// so "Sound" off silences everything at once), with sounds played at a point
// quieter the farther they are from the listener.
//
// Only SDL's audio subsystem is started here; the window's video subsystem is
// the window's own business. One mixer output may be open at a time.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/audio_output.h"

namespace engine {

struct MixerOptions {
  // SDL's audio driver ("pulseaudio", "alsa", "disk", "dummy"); empty: the
  // SDL_AUDIODRIVER environment variable, else the first that opens.
  std::string driver;
  // For the "disk" driver: the file the mixed sound is written to (raw
  // signed 16-bit stereo); empty: SDL_DISKAUDIOFILE, else SDL's default.
  std::filesystem::path diskFile;
  int frequency = 44100;
  int bufferFrames = 1024;  // frames per mixing buffer: the output's latency
  int mixerChannels = 32;   // sounds at once
};

// Opens the sound device. When the driver cannot open (no sound device, an
// unknown driver name), logs one line and falls back to SDL's silent "dummy"
// driver, which mixes and discards; when not even that opens, to the silent
// output. The game runs on either way.
std::unique_ptr<AudioOutput> OpenMixerOutput(const MixerOptions& options);

}  // namespace engine
