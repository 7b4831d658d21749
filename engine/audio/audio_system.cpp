/*
 * Keeps the list of sources that have something to play and steps them once a frame. A source
 * enters the list through Started, which also records the start and hands out the voice id;
 * Animate drops it when its Advance reports nothing left. The voice list is a fresh snapshot built
 * on each call. Sources are held by handle and looked up at each use, so one destroyed in between
 * is skipped.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

void AudioSystem::Animate(float) {
  // Sound follows the frame's unscaled time (audio_source.h says why).
  const double seconds = time_.unscaledDeltaTime;
  // A copy, because the erase below would invalidate iterators into sources_.
  const std::vector<HandleId> now = sources_;
  for (HandleId id : now) {
    auto* source = dynamic_cast<AudioSource*>(world_.GetComponent(id));
    if (!source || !source->Advance(seconds)) std::erase(sources_, id);
  }
}

std::vector<Voice> AudioSystem::voices() const {
  std::vector<Voice> out;
  for (HandleId id : sources_) {
    auto* source = dynamic_cast<AudioSource*>(world_.GetComponent(id));
    if (!source) continue;
    const float volume = Mathf::Clamp01(source->volume);
    const Vec3 position = source->transform().position();
    auto add = [&](const AudioClip* clip, float v, bool loop, bool oneShot, double time, uint64_t id) {
      Voice voice;
      voice.clip = clip;
      voice.clipPath = clip->path;
      voice.volume = v;
      // With a source volume of 0.8, a one-shot scale of 0.5 and a listener volume of 0.5, volume
      // is 0.4 and outputVolume 0.2.
      voice.outputVolume = v * listenerVolume_;
      voice.position = position;
      voice.loop = loop;
      voice.oneShot = oneShot;
      voice.time = static_cast<float>(time);
      voice.atPoint = source->playsAtPoint();
      voice.id = id;
      voice.source = ObjectRef(&source->gameObject());
      out.push_back(std::move(voice));
    };
    if (source->isPlaying() && source->clip) add(source->clip, volume, source->loop, false, source->time(), source->voiceId());
    for (const AudioSource::OneShot& s : source->oneShots())
      add(s.clip, volume * Mathf::Clamp01(s.volumeScale), false, true, s.time, s.voiceId);
  }
  return out;
}

void AudioSystem::SetListenerVolume(float volume) {
  // NaN fails every ordered comparison, so a clamp could let it through; it becomes silence
  // instead.
  listenerVolume_ = std::isnan(volume) ? 0.0f : Mathf::Clamp01(volume);
}


AudioListener* AudioSystem::listener() const {
  for (AudioListener* l : world_.FindObjectsOfType<AudioListener>())
    if (l->enabled()) return l;
  return nullptr;
}

std::optional<Vec3> AudioSystem::listenerPosition() const {
  if (AudioListener* l = listener()) return l->transform().position();
  if (Camera* cam = Camera::main(world_)) return cam->transform().position();
  return std::nullopt;
}

uint64_t AudioSystem::Started(AudioSource& source, const AudioClip& clip, float volume, bool loop, bool oneShot) {
  // A source is listed once however many sounds it has, or Animate would advance it twice in a
  // frame.
  if (std::find(sources_.begin(), sources_.end(), source.handle()) == sources_.end())
    sources_.push_back(source.handle());
  played_.push_back({clip.path, Mathf::Clamp01(volume), source.transform().position(), loop, oneShot,
                     time_.frameCount});
  while (played_.size() > kPlayedKept) played_.pop_front();
  return ++lastVoiceId_;
}

}  // namespace engine
