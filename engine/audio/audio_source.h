// Sound sources and the listener. A source keeps the state of what it plays:
// which clip, how far in, how loud; the audio system lists the voices playing
// now, and the engine's sound output (audio_output.h) plays exactly those.
//
// A clip plays for its length in the engine's frame time, unscaled: a paused
// game (timeScale 0) still finishes its click sounds, as a speaker would.
// Voices started before the audio step of a frame (in Update, a timed
// callback, an animation event) advance with that frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {

class AudioSource : public Component {
 public:
  static constexpr const char* kTypeName = "AudioSource";
  static void Reflect(Reflector<AudioSource>& r);

  const AudioClip* clip = nullptr;
  bool loop = false;
  float volume = 1;  // 0..1
  bool playOnAwake = true;

  // Plays the clip from its start (again, if it was playing).
  void Play();
  // Stops the clip and the one-shots of this source.
  void Stop();
  void Pause();
  void UnPause();
  // Playing its clip, and not paused. One-shots do not count.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  // Seconds into the clip.
  float time() const { return static_cast<float>(time_); }

  // Plays `sound` once over whatever this source plays, at volume × scale.
  void PlayOneShot(const AudioClip* sound, float volumeScale = 1);
  // A temporary object at `position` playing `sound` once; it is destroyed at
  // the end of the frame its clip ends. Null (logged) without a clip.
  static GameObject* PlayClipAtPoint(World& world, const AudioClip* sound, Vec3 position, float volume = 1);
  // The same in the current engine's world (facades.h).
  static GameObject* PlayClipAtPoint(const AudioClip* sound, Vec3 position, float volume = 1);

  struct OneShot {
    const AudioClip* clip;
    float volumeScale;
    double time;
    uint64_t voiceId;
  };
  const std::vector<OneShot>& oneShots() const { return oneShots_; }
  // Which start of its clip plays now: each Play gets a new number.
  uint64_t voiceId() const { return voiceId_; }
  // Made by PlayClipAtPoint: heard from where it is, quieter far away.
  bool playsAtPoint() const { return destroyWhenDone_; }

  // Called by the audio system each frame; false once nothing plays.
  bool Advance(double seconds);

  // Starts its clip when it becomes active and enabled, with playOnAwake.
  void OnEnable() override;
  // A source that is disabled or deactivated falls silent.
  void OnDisable() override;

 private:
  bool Usable(const char* what);
  bool playing_ = false;
  bool paused_ = false;
  bool destroyWhenDone_ = false;  // made by PlayClipAtPoint
  double time_ = 0;
  uint64_t voiceId_ = 0;
  std::vector<OneShot> oneShots_;
};

// Marks where the game hears from (on the main camera). The output volume of
// the whole game is the listener's, whether or not one is in the scene.
class AudioListener : public Component {
 public:
  static constexpr const char* kTypeName = "AudioListener";
  static void Reflect(Reflector<AudioListener>&);

  // The current engine's output volume, 0..1 (1 at start; facades.h).
  static float volume();
  static void SetVolume(float volume);
};

}  // namespace engine
