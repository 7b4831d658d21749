#include "game/shell/audio_manager.h"

#include <algorithm>

#include "engine/audio/audio_clip_codec.h"
#include "engine/camera/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/refs.h"
#include "engine/scene/transform.h"

namespace game {

void AudioManager::Reflect(engine::Reflector<AudioManager>& r) {
  r.Field("buttonClickAudio", &AudioManager::buttonClickAudio)
      .Field("gamePlayAudio", &AudioManager::gamePlayAudio)
      .Field("mainMenuAudio", &AudioManager::mainMenuAudio)
      .Field("winSound", &AudioManager::winSound)
      .Field("failSound", &AudioManager::failSound)
      .Field("audioSource", &AudioManager::audioSource)
      .Field("levelEndAudio", &AudioManager::levelEndAudio)
      .Field("coinAudioSource", &AudioManager::coinAudioSource)
      .Action("PlayAudio", &AudioManager::PlayAudioNumber);
}
namespace {

constexpr float kMusicVolume = 0.5f;
constexpr float kDuckedMusicVolume = 0.35f;
constexpr float kJingleVolume = 0.5f;
constexpr float kClickVolume = 0.5f;

}  // namespace

void AudioManager::Awake() {
  // A reference to the previous scene's player reads as empty once that
  // scene is gone, so each scene's own player takes over as it starts. One
  // left from an earlier engine (tests run many) may name a slot of this
  // world that holds something else: that counts as empty too.
  if (!dynamic_cast<AudioManager*>(engine::ResolveComponent(am.id()))) am = this;
}

void AudioManager::PlayAudio(AudioClips clipToPlay) {
  switch (clipToPlay) {
    case AudioClips::Button: {
      engine::Camera* cam = engine::Camera::main();
      const engine::Vec3 at = cam ? cam->transform().position() : engine::Vec3{};
      engine::AudioSource::PlayClipAtPoint(buttonClickAudio, at, kClickVolume);
      break;
    }
    case AudioClips::MainMenu:
    case AudioClips::GamePlay: {
      engine::AudioSource* music = audioSource.get();
      if (!music) break;
      music->clip = clipToPlay == AudioClips::MainMenu ? mainMenuAudio : gamePlayAudio;
      music->loop = true;
      music->volume = kMusicVolume;
      music->Play();
      break;
    }
    case AudioClips::Coin:
      if (engine::AudioSource* coin = coinAudioSource.get()) coin->Play();
      break;
    case AudioClips::Win:
    case AudioClips::Fail: {
      engine::AudioSource* jingle = levelEndAudio.get();
      if (!jingle) break;
      jingle->clip = clipToPlay == AudioClips::Win ? winSound : failSound;
      jingle->volume = kJingleVolume;
      if (engine::AudioSource* music = audioSource.get()) music->volume = kDuckedMusicVolume;
      jingle->Play();
      // A second jingle restarts the ducking: the first one's wait must not
      // bring the music back up in the middle of the second.
      if (!restoreMusic_.null()) StopCoroutine(restoreMusic_);
      const float length = jingle->clip ? std::max(jingle->clip->length, 0.0f) : 0.0f;
      restoreMusic_ = StartCoroutine(RestoreMusicAfter(length));
      break;
    }
    default:
      break;
  }
}

engine::Routine AudioManager::RestoreMusicAfter(float seconds) {
  co_await engine::WaitSeconds(seconds);
  if (engine::AudioSource* music = audioSource.get()) music->volume = kMusicVolume;
  restoreMusic_ = {};
}

}  // namespace game

KNK_REFLECTED(game::AudioManager)
