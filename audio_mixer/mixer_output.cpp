#include "audio_mixer/mixer_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {
namespace {

// A sound that ends in the model this close to its clip's end is left to
// finish on its own: the speakers run a buffer behind the frame.
constexpr double kRunOutSeconds = 0.1;

bool g_mixerOpen = false;  // SDL_mixer is one per process

int MixerVolume(float volume) {
  if (!(volume > 0)) return 0;
  return std::clamp(static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

struct FreeChunk {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, FreeChunk>;

class MixerOutput final : public AudioOutput {
 public:
  MixerOutput(std::string driver, int channels) : driver_(std::move(driver)), channels_(channels) {}
  ~MixerOutput() override {
    Mix_HaltChannel(-1);
    chunks_.clear();  // before the device closes
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_mixerOpen = false;
  }
  MixerOutput(const MixerOutput&) = delete;
  MixerOutput& operator=(const MixerOutput&) = delete;

  std::string_view driver() const override { return driver_; }
  void Follow(const AudioSystem& audio) override;

 private:
  // One voice of the model on the speakers.
  struct Playing {
    int channel = -1;  // -1: nothing sounds (no playable file, or it ran out)
    const AudioClip* clip = nullptr;
    bool loop = false;
    bool oneShot = false;
    bool paused = false;
    float lastTime = 0;  // seconds into the clip, as the model last said
    int volume = -1;     // as last given to the mixer
    ObjectRef source;
  };

  Mix_Chunk* Chunk(const AudioClip& clip);
  int FreeChannel() const;
  void Start(const Voice& voice, int volume);
  bool HeldByPause(const AudioSystem& audio, uint64_t id, const Playing& p) const;
  void Stop(const Playing& p);

  std::string driver_;
  int channels_;
  std::map<std::filesystem::path, ChunkPtr> chunks_;  // by sound file; null: cannot be played (told once)
  std::unordered_map<uint64_t, Playing> playing_;      // by voice id
  bool toldBusy_ = false;
};

Mix_Chunk* MixerOutput::Chunk(const AudioClip& clip) {
  auto [it, fresh] = chunks_.try_emplace(clip.soundFile);
  if (!fresh) return it->second.get();
  // An unsafe file name was already reported when the clip loaded.
  if (clip.soundFile.empty()) return nullptr;
  std::error_code ec;
  if (!std::filesystem::exists(clip.soundFile, ec)) {
    Debug::LogError(clip.soundFile.string() + ": the sound file is missing (the clip plays silent)");
    return nullptr;
  }
  it->second.reset(Mix_LoadWAV(clip.soundFile.string().c_str()));
  // A file whose header the clip loader could not read was reported then.
  if (!it->second && clip.fromFile)
    Debug::LogError(clip.soundFile.string() + ": cannot be played (" + Mix_GetError() + ")");
  return it->second.get();
}

int MixerOutput::FreeChannel() const {
  // Only this output starts channels, and only the mixer ends them: a channel
  // that is free now stays free until it is started here.
  for (int c = 0; c < channels_; ++c)
    if (!Mix_Playing(c)) return c;
  return -1;
}

void MixerOutput::Start(const Voice& voice, int volume) {
  Playing& p = playing_[voice.id];
  p.clip = voice.clip;
  p.loop = voice.loop;
  p.oneShot = voice.oneShot;
  p.lastTime = voice.time;
  p.source = voice.source;
  Mix_Chunk* chunk = Chunk(*voice.clip);
  if (!chunk) return;
  const int channel = FreeChannel();
  if (channel < 0) {
    if (!toldBusy_)
      Debug::LogWarning("Audio: all " + std::to_string(channels_) + " mixer channels are busy; " + voice.clipPath +
                        " and later sounds over the limit are not heard");
    toldBusy_ = true;
    return;
  }
  // The volume goes first, so that no buffer is mixed at the channel's old one.
  Mix_Volume(channel, volume);
  if (Mix_PlayChannel(channel, chunk, voice.loop ? -1 : 0) < 0) return;
  // A channel that ran out since this frame's look belongs to this voice now.
  for (auto& [id, other] : playing_)
    if (&other != &p && other.channel == channel) other.channel = -1;
  p.channel = channel;
  p.volume = volume;
}

bool MixerOutput::HeldByPause(const AudioSystem& audio, uint64_t id, const Playing& p) const {
  if (p.oneShot) return false;
  GameObject* object = audio.world().Get(p.source);
  if (!object) return false;
  for (AudioSource* s : object->GetComponents<AudioSource>())
    if (s->voiceId() == id) return s->isPaused();
  return false;
}

void MixerOutput::Stop(const Playing& p) {
  if (p.channel < 0) return;
  const bool endsAnyway = !p.loop && !p.paused && p.clip && p.clip->length - p.lastTime <= kRunOutSeconds;
  // At once: the mixer's fades run on the wall clock, not on the sound's time.
  if (!endsAnyway) Mix_HaltChannel(p.channel);
}

void MixerOutput::Follow(const AudioSystem& audio) {
  // Sounds that ran to their end on the speakers leave their channels free.
  for (auto& [id, p] : playing_)
    if (p.channel >= 0 && !Mix_Playing(p.channel)) p.channel = -1;

  // Where the listener is, looked up (a walk of the scene) only when a sound
  // is played at a point.
  std::optional<Vec3> ear;
  bool earKnown = false;
  std::unordered_set<uint64_t> now;
  for (const Voice& voice : audio.voices()) {
    if (!voice.clip) continue;
    now.insert(voice.id);
    float volume = voice.outputVolume;
    if (voice.atPoint) {
      if (!earKnown) ear = audio.listenerPosition();
      earKnown = true;
      if (ear) volume *= DistanceGain(Vec3::Distance(*ear, voice.position));
    }
    const int mixVolume = MixerVolume(volume);

    auto it = playing_.find(voice.id);
    if (it != playing_.end() && it->second.clip != voice.clip) {  // the clip was swapped under a playing source
      Stop(it->second);
      playing_.erase(it);
      it = playing_.end();
    }
    if (it == playing_.end()) {
      Start(voice, mixVolume);
      continue;
    }
    Playing& p = it->second;
    p.lastTime = voice.time;
    if (p.channel < 0) continue;
    if (p.volume != mixVolume) {
      Mix_Volume(p.channel, mixVolume);
      p.volume = mixVolume;
    }
    if (p.paused) {
      Mix_Resume(p.channel);
      p.paused = false;
    }
  }

  // Voices that ended or stopped; a paused source's clip waits, paused.
  for (auto it = playing_.begin(); it != playing_.end();) {
    Playing& p = it->second;
    if (now.contains(it->first)) {
      ++it;
    } else if (p.channel >= 0 && HeldByPause(audio, it->first, p)) {
      if (!p.paused) Mix_Pause(p.channel);
      p.paused = true;
      ++it;
    } else {
      Stop(p);
      it = playing_.erase(it);
    }
  }
}

// Opens SDL's audio on `driver` (empty: SDL's choice) and the mixer on it.
bool OpenDevice(const std::string& driver, const MixerOptions& options, std::string& why) {
  if (!driver.empty()) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
  bool opened = false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else if (Mix_OpenAudio(options.frequency, AUDIO_S16SYS, 2, options.bufferFrames) != 0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    opened = true;
  }
  if (!driver.empty()) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

}  // namespace

std::unique_ptr<AudioOutput> OpenMixerOutput(const MixerOptions& options) {
  if (g_mixerOpen) {
    Debug::LogError("Audio: the sound output is open already; this one plays silent");
    return std::make_unique<SilentAudioOutput>();
  }
  // SDL's disk driver reads its file name from the environment only.
  if (!options.diskFile.empty()) setenv("SDL_DISKAUDIOFILE", options.diskFile.c_str(), 1);

  std::string why;
  std::string fallbackWhy;
  const bool opened = OpenDevice(options.driver, options, why) || OpenDevice("dummy", options, fallbackWhy);
  if (!opened) {
    Debug::LogError("Audio: no sound output (" + why + "; the silent driver: " + fallbackWhy +
                    "); the game plays silent");
    return std::make_unique<SilentAudioOutput>();
  }
  const std::string driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  if (!why.empty()) {
    const std::string asked = options.driver.empty() ? std::string("the sound device") : "the \"" + options.driver + "\" sound driver";
    Debug::LogWarning("Audio: " + asked + " cannot be opened (" + why + "); the game plays silent");
  }
  const int channels = std::max(1, Mix_AllocateChannels(std::max(1, options.mixerChannels)));
  g_mixerOpen = true;
  return std::make_unique<MixerOutput>(driver, channels);
}

}  // namespace engine
