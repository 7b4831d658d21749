// The audio system of the engine: advances what every AudioSource plays
// (after the animators, in each frame's unscaled time), ends clips at their
// length, and keeps the record of what plays: the voices playing now, and
// the last clips started.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/time.h"
#include "engine/scene/refs.h"

namespace engine {

class AudioSource;
class AudioListener;
class World;
struct AudioClip;

// One sound playing now.
struct Voice {
  const AudioClip* clip = nullptr;
  std::string clipPath;
  float volume = 1;        // the source's volume (times a one-shot's scale)
  float outputVolume = 1;  // times the listener's volume: what the speaker gets
  Vec3 position;           // the source's, in the world
  bool loop = false;
  bool oneShot = false;
  float time = 0;          // seconds into the clip
  bool atPoint = false;    // made by PlayClipAtPoint: heard from where it is
  uint64_t id = 0;         // one start of a sound: a new Play or one-shot has a new id
  ObjectRef source;
};

// A clip as it was started.
struct PlayedSound {
  std::string clipPath;
  float volume = 1;
  Vec3 position;
  bool loop = false;
  bool oneShot = false;
  uint64_t frame = 0;
};

class AudioSystem : public FrameSystem {
 public:
  static constexpr size_t kPlayedKept = 256;

  AudioSystem(World& world, const TimeState& time) : world_(world), time_(time) {}
  // The world whose sources it hears (voices name their objects in it).
  const World& world() const { return world_; }
  ~AudioSystem() override = default;
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  void Animate(float dt) override;

  // The voices playing now (paused ones are silent), source by source in the
  // order they started, each source's clip before its one-shots.
  std::vector<Voice> voices() const;
  // The last clips started, oldest first (at most kPlayedKept).
  const std::deque<PlayedSound>& played() const { return played_; }
  void ClearPlayed() { played_.clear(); }

  float listenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);
  // The active listener, or null.
  AudioListener* listener() const;

  // Where the game hears from: the active listener's object, else the main
  // camera; nothing without either.
  std::optional<Vec3> listenerPosition() const;

  // Called by sources as they start a sound; the voice's id.
  uint64_t Started(AudioSource& source, const AudioClip& clip, float volume, bool loop, bool oneShot);

 private:
  World& world_;
  const TimeState& time_;
  std::vector<HandleId> sources_;  // sources with something to play
  std::deque<PlayedSound> played_;
  float listenerVolume_ = 1;
  uint64_t lastVoiceId_ = 0;
};

}  // namespace engine
