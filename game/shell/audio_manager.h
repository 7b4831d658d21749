// The scene's sound player: background music on a looping source, one-shot
// button clicks, and the win and fail jingles, during which the music is
// turned down. Each scene holds one; `am` is the current scene's.
#pragma once

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/scene/component.h"

namespace game {

enum class AudioClips { Button = 0, MainMenu = 1, GamePlay = 2, Coin = 3, Win = 4, Fail = 5 };

class AudioManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AudioManager";
  static void Reflect(engine::Reflector<AudioManager>& r);

  // Set at creation when empty or left over from a previous scene.
  static inline engine::Ref<AudioManager> am;

  void Awake() override;
  void PlayAudio(AudioClips clipToPlay);
  // The same by number, for buttons and messages.
  void PlayAudioNumber(int clipToPlay) { PlayAudio(static_cast<AudioClips>(clipToPlay)); }

  const engine::AudioClip* buttonClickAudio = nullptr;
  const engine::AudioClip* gamePlayAudio = nullptr;
  const engine::AudioClip* mainMenuAudio = nullptr;
  const engine::AudioClip* winSound = nullptr;
  const engine::AudioClip* failSound = nullptr;
  engine::Ref<engine::AudioSource> audioSource;      // the music
  engine::Ref<engine::AudioSource> levelEndAudio;    // the jingles
  engine::Ref<engine::AudioSource> coinAudioSource;  // the coin sound, with its own clip

 private:
  engine::Routine RestoreMusicAfter(float seconds);
  engine::RoutineHandle restoreMusic_;  // the wait of the latest jingle
};

}  // namespace game
