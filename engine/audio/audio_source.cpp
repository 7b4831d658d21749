/*
 * Keeps the play state of one source: a main clip that can loop and pause, and any number of
 * one-shots beside it. Play and PlayOneShot announce each sound to the AudioSystem and keep the id
 * it returns, while Advance moves the clip times on and reports whether anything is still going.
 * Disabling the source stops it all.
 */
#include "engine/audio/audio_source.h"

#include <cmath>

#include "engine/audio/audio_clip_codec.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"

namespace engine {

void AudioSource::Reflect(Reflector<AudioSource>& r) {
  r.Field("clip", &AudioSource::clip)
      .Field("loop", &AudioSource::loop)
      .Field("volume", &AudioSource::volume)
      .Field("playOnAwake", &AudioSource::playOnAwake)
      .Action("Play", &AudioSource::Play)
      .Action("Stop", &AudioSource::Stop)
      .Action("Pause", &AudioSource::Pause)
      .Action("UnPause", &AudioSource::UnPause);
}

void AudioListener::Reflect(Reflector<AudioListener>&) {}

namespace {

// Frame times add up with rounding; this close to its length a clip has ended.
constexpr double kEpsilon = 1e-6;

AudioSystem* System(const World* world) { return world ? world->system<AudioSystem>() : nullptr; }

}  // namespace

bool AudioSource::Usable(const char* what) {
  if (!isActiveAndEnabled()) {
    Debug::LogWarning("AudioSource on '" + gameObject().Path() + "' is disabled or inactive and cannot " + what);
    return false;
  }
  return true;
}

void AudioSource::Play() {
  if (!Usable("play")) return;
  if (!clip) {
    Debug::LogWarning("AudioSource on '" + gameObject().Path() + "' has no clip to play");
    return;
  }
  // Playing again while already playing starts over from 0 under a new voice id. Without an audio
  // system the id is 0 and the time still runs.
  playing_ = true;
  paused_ = false;
  time_ = 0;
  AudioSystem* s = System(&gameObject().world());
  voiceId_ = s ? s->Started(*this, *clip, volume, loop, false) : 0;
}

void AudioSource::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0;
  // Stop ends the one-shots too, whereas Pause holds only the main clip.
  oneShots_.clear();
}

void AudioSource::Pause() {
  if (playing_) paused_ = true;
}

void AudioSource::UnPause() { paused_ = false; }

void AudioSource::PlayOneShot(const AudioClip* sound, float volumeScale) {
  if (!Usable("play a one-shot")) return;
  if (!sound) {
    Debug::LogWarning("AudioSource on '" + gameObject().Path() + "': PlayOneShot was given no clip");
    return;
  }
  AudioSystem* s = System(&gameObject().world());
  const uint64_t id = s ? s->Started(*this, *sound, volume * volumeScale, false, true) : 0;
  oneShots_.push_back({sound, volumeScale, 0, id});
}

// The world owns the temporary object, and Advance destroys it when the sound is over, so the
// returned pointer must not be kept beyond that.
GameObject* AudioSource::PlayClipAtPoint(World& world, const AudioClip* sound, Vec3 position, float volume) {
  if (!sound) {
    Debug::LogWarning("PlayClipAtPoint was given no clip");
    return nullptr;
  }
  GameObject& object = world.CreateObject("One shot audio");
  object.transform().SetPosition(position);
  AudioSource* source = object.AddComponent<AudioSource>();
  source->clip = sound;
  source->volume = volume;
  source->destroyWhenDone_ = true;
  source->Play();
  return &object;
}

bool AudioSource::Advance(double seconds) {
  // The clip field may be cleared while playing; stopping here keeps the code below from reading
  // the length of a null clip.
  if (playing_ && !clip) Stop();
  if (playing_ && !paused_) {
    time_ += seconds;
    const double length = clip->length;
    if (time_ + kEpsilon >= length) {
      if (loop && length > 0) {
        // Keeps the overshoot: with length 2, a time of 2.2 becomes 0.2.
        time_ = std::fmod(time_, length);
        // A time just short of the length counted as the end but is left unchanged by fmod, so it
        // is moved to the start.
        if (length - time_ < kEpsilon) time_ = 0;
      } else if (!loop) {
        playing_ = false;
        time_ = 0;
      } else {
        time_ = 0;  // a loop of no length: on, and silent
      }
    }
  }
  for (OneShot& s : oneShots_) s.time += seconds;
  std::erase_if(oneShots_, [](const OneShot& s) { return s.time + kEpsilon >= s.clip->length; });
  const bool going = playing_ || !oneShots_.empty();
  // A paused source still counts as playing, so pausing does not get its object destroyed.
  if (!going && destroyWhenDone_) gameObject().world().Destroy(gameObject());
  return going;
}

void AudioSource::OnEnable() {
  // The clip is checked here so that a source used only for one-shots does not log a warning when
  // enabled.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }


}  // namespace engine

KNK_REFLECTED(engine::AudioSource)
KNK_REFLECTED(engine::AudioListener)
