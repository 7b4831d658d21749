/*
 * Loads sound clips by path and settles how long each lasts. LoadAudioClip gets the asset from
 * Resources and has Prepare complete it once: that finds the sound file, asks ReadWavHeader for
 * its length and format, and falls back on the length in the asset. Designer fields reach the same
 * path through the codec's Read. The samples themselves are not read.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>
#include <fstream>

#include "engine/audio/audio_clip_codec.h"
#include "engine/core/log.h"
#include "engine/scene/reflector.h"
#include "engine/scene/resources.h"

namespace engine {

// Only these two come from the asset; Prepare fills in the rest.
void AudioClip::Reflect(Reflector<AudioClip>& r) {
  r.Field("file", &AudioClip::file).Field("length", &AudioClip::length);
}

namespace {

// WAV numbers are little-endian; putting them together byte by byte works on any host.
uint32_t U32(const unsigned char* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool ReadWavHeader(const std::filesystem::path& file, WavInfo& info, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot be opened";
    return false;
  }
  unsigned char riff[12];
  if (!in.read(reinterpret_cast<char*>(riff), 12) || std::string_view(reinterpret_cast<char*>(riff), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<char*>(riff + 8), 4) != "WAVE") {
    error = "is not a WAV file";
    return false;
  }
  bool haveFormat = false;
  uint32_t byteRate = 0;
  info = WavInfo{};
  unsigned char chunk[8];
  while (in.read(reinterpret_cast<char*>(chunk), 8)) {
    const std::string_view id(reinterpret_cast<char*>(chunk), 4);
    const uint32_t size = U32(chunk + 4);
    if (id == "fmt ") {
      unsigned char fmt[16];
      if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) break;
      info.channels = U16(fmt + 2);
      info.frequency = static_cast<int>(U32(fmt + 4));
      byteRate = U32(fmt + 8);
      info.bitsPerSample = U16(fmt + 14);
      haveFormat = true;
      // Skips what is left of a longer format chunk. Chunks are padded to an even size, so 17
      // bytes, 16 of them read, leave 2 to skip.
      in.seekg(static_cast<std::streamoff>(size) - 16 + (size & 1), std::ios::cur);
    } else if (id == "data") {
      // The length is computed from the byte rate, so the format has to come first and the rate
      // must not be 0.
      if (!haveFormat || byteRate == 0) {
        error = "has no usable format before its sound data";
        return false;
      }
      info.dataBytes = size;
      // At 176400 bytes a second, 88200 bytes last 0.5 s. Dividing the integers directly would
      // give 0.
      info.length = static_cast<float>(static_cast<double>(size) / byteRate);
      return true;
    } else {
      in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
    }
  }
  // Reached when the file ends before a data chunk, or when the format chunk is too short.
  error = haveFormat ? "has no sound data" : "has no format";
  return false;
}

namespace {

void Prepare(AudioClip& clip, std::string_view path, Resources& resources) {
  clip.path.assign(path);
  // Set whatever the outcome, so a clip with a bad sound file logs its problem once and not at
  // every load.
  clip.prepared = true;
  std::string error;
  const std::filesystem::path asset = resources.Resolve(path, ".json", error);
  const std::string fileName = clip.file.empty() ? std::string(path) + ".wav" : clip.file;
  const std::filesystem::path sound = resources.Resolve(fileName, "", error);
  clip.soundFile = sound;
  std::error_code missing;  // a name too long for the system reads as missing, it does not throw
  if (!sound.empty() && std::filesystem::exists(sound, missing)) {
    WavInfo wav;
    if (ReadWavHeader(sound, wav, error)) {
      // A length not given is below 0 and is not compared. Differences up to a millisecond pass as
      // rounding.
      if (clip.length >= 0 && std::abs(clip.length - wav.length) > 0.001f)
        Debug::LogWarning(asset.string() + ": the length " + std::to_string(clip.length) + " differs from " +
                          sound.string() + ", which lasts " + std::to_string(wav.length) + " s (the file wins)");
      clip.length = wav.length;
      clip.frequency = wav.frequency;
      clip.channels = wav.channels;
      clip.fromFile = true;
      return;
    }
    Debug::LogError(sound.string() + " " + error);
  } else if (sound.empty()) {
    Debug::LogError(asset.string() + ": the sound file " + error);
  }
  // Written as a negation so that NaN is caught as well. A missing sound file with a length in the
  // asset is normal and logs nothing.
  if (!(clip.length >= 0)) {
    Debug::LogError(asset.string() + ": no length and no readable sound file (the clip lasts 0 s)");
    clip.length = 0;
  }
}

}  // namespace

const AudioClip* LoadAudioClip(Resources& resources, std::string_view path) {
  AudioClip* clip = resources.LoadAsset<AudioClip>(path);
  if (clip && !clip->prepared) Prepare(*clip, path, resources);
  return clip;
}

// False is for a value of the wrong kind or a context without resources. Null is valid and means
// no clip.
bool FieldCodec<const AudioClip*>::Read(const AudioClip*& v, const JsonIn& in, LoadContext& ctx, std::string& error) {
  if (in.kind() == JsonIn::Kind::Null) {
    v = nullptr;
    return true;
  }
  std::string_view path;
  if (!in.GetString(path)) {
    error = std::string("expected the path of an audio clip, found ") + in.KindName();
    return false;
  }
  if (!ctx.resources) {
    error = "audio clips cannot be loaded here";
    return false;
  }
  v = LoadAudioClip(*ctx.resources, path);
  // A missing clip leaves only this reference empty, not the whole field
  // (a state list, say) that holds it.
  if (!v) Debug::LogError(ctx.where + ": audio clip \"" + std::string(path) + "\" could not be loaded (left empty)");
  return true;
}

}  // namespace engine

KNK_REFLECTED(engine::AudioClip)
