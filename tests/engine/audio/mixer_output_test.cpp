// The sound output on SDL2_mixer, heard through SDL's disk driver: what the
// speakers get is read back from the file the driver writes.
//
// The driver writes a mixing buffer a millisecond (SDL_DISKAUDIODELAY=1), far
// ahead of real time, on its own thread. The engine steps at a fixed frame
// time; after a change a test skips the few buffers that may have been mixed
// before it and waits for the driver to write the stretch it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "audio_mixer/mixer_output.h"
#include "game/shell/audio_manager.h"
#include "tests/game/shell/shell_test_util.h"
#include "tests/support/test_engine.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioSource;

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;
constexpr int kFrameBytes = 4;  // signed 16-bit stereo, as the output opens the device

// The mixed sound as the disk driver writes it.
class DiskCapture {
 public:
  explicit DiskCapture(fs::path file) : file_(std::move(file)) {}

  // `seconds` of what the speakers get from now on: the buffers that may
  // have been mixed (or held in the file's write buffer) before the last
  // change are skipped.
  std::vector<int16_t> Next(double seconds) { return From(Mark() + 4 * kBufferFrames * kFrameBytes, seconds); }

  // Where the sound written so far ends: taken before a change, it reads
  // everything after the change too (for a short sound heard over silence).
  uintmax_t Mark() const { return Size(); }
  std::vector<int16_t> From(uintmax_t from, double seconds) {
    const uintmax_t bytes = static_cast<uintmax_t>(seconds * kRate) * kFrameBytes;
    // The driver writes far faster than real time; the limit only keeps a
    // broken output from hanging the test.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Size() < from + bytes) {
      if (std::chrono::steady_clock::now() > giveUp) {
        ADD_FAILURE() << file_ << " stopped growing at " << Size() << " bytes";
        return {};
      }
      std::this_thread::yield();
    }
    std::ifstream in(file_, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<int16_t> samples(bytes / 2);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(bytes));
    return samples;
  }

 private:
  uintmax_t Size() const {
    std::error_code ec;
    const uintmax_t n = fs::file_size(file_, ec);
    return ec ? 0 : n;
  }
  fs::path file_;
};

int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// A square wave at ±8000, 44100 Hz mono: the mixer copies it to both sides
// unchanged, so a channel at volume v gives peaks of 8000 × v / 128.
constexpr int kToneAmplitude = 8000;
void WriteTone(const fs::path& file, double seconds) {
  const uint32_t frames = static_cast<uint32_t>(seconds * kRate);
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out.write("RIFF", 4);
  u32(36 + frames * 2);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(frames * 2);
  for (uint32_t i = 0; i < frames; ++i) u16(static_cast<uint16_t>((i / 50) % 2 ? kToneAmplitude : -kToneAmplitude));
}

// Each test's own folder: a content folder with its sounds, and the file
// the disk driver writes.
class SoundOut : public ::testing::Test {
 protected:
  SoundOut() {
    dir_ = fs::path(testing::TempDir()) /
           ("knk-sound-" + std::to_string(getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "content/resources/Sounds");
    const fs::path sounds = dir_ / "content/resources/Sounds";
    WriteTone(sounds / "Tone.wav", 0.5);
    std::ofstream(sounds / "Tone.json") << R"({"type": "AudioClip", "fields": {"file": "Sounds/Tone.wav"}})";
    std::ofstream(sounds / "Missing.json") << R"({"type": "AudioClip", "fields": {"file": "Sounds/Missing.wav", "length": 0.5}})";
    std::ofstream(sounds / "Bad.wav") << "not a sound at all";
    std::ofstream(sounds / "Bad.json") << R"({"type": "AudioClip", "fields": {"file": "Sounds/Bad.wav", "length": 0.5}})";
    setenv("SDL_DISKAUDIODELAY", "1", 1);
  }
  ~SoundOut() override {
    unsetenv("SDL_DISKAUDIODELAY");
    fs::remove_all(dir_);
  }

  knk_test::TestEngineOptions Content() const {
    knk_test::TestEngineOptions o;
    o.contentDir = (dir_ / "content").string();
    return o;
  }
  engine::MixerOptions Disk() const {
    engine::MixerOptions o;
    o.driver = "disk";
    o.diskFile = dir_ / "out.raw";
    o.bufferFrames = kBufferFrames;
    return o;
  }
  // Opens the disk output on `e`, with one frame stepped.
  DiskCapture Open(knk_test::TestEngine& e) {
    e.engine().SetAudioOutput(engine::OpenMixerOutput(Disk()));
    EXPECT_EQ(e.engine().audioOutput().driver(), "disk");
    e.Step();
    return DiskCapture(dir_ / "out.raw");
  }

  fs::path dir_;
};

// The listener at the origin, a looping source and a source for one-shots.
constexpr const char* kRoom = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}, {"type": "AudioListener"}]},
  {"name": "Music", "components": [{"type": "AudioSource",
    "fields": {"clip": "Sounds/Tone", "loop": true, "volume": 0.5, "playOnAwake": false}}]}]})";

TEST_F(SoundOut, TheListenersVolumeSilencesEverythingAtOnce) {
  knk_test::TestEngine e(Content());
  ASSERT_EQ(e.Load(kRoom).errors, 0);
  DiskCapture out = Open(e);
  EXPECT_EQ(Peak(out.Next(0.1)), 0) << "nothing plays yet";

  AudioSource& music = *e.world().Find("Music")->GetComponent<AudioSource>();
  music.Play();
  e.Step();
  EXPECT_EQ(Peak(out.Next(0.6)), kToneAmplitude / 2) << "at the source's volume, past the clip's end (it loops)";

  engine::AudioListener::SetVolume(0);  // "Sound" off
  e.Step();
  EXPECT_EQ(Peak(out.Next(0.3)), 0);
  AudioSource::PlayClipAtPoint(engine::LoadAudioClip(e.engine().resources(), "Sounds/Tone"), {}, 1);
  e.Step();
  EXPECT_EQ(Peak(out.Next(0.3)), 0) << "a sound started while off";
  e.StepSeconds(0.6f);  // the one-shot ends
  out.Next(0.5);

  engine::AudioListener::SetVolume(0.5f);
  e.Step();
  EXPECT_EQ(Peak(out.Next(0.1)), kToneAmplitude / 4) << "the music at half of its half";
}

TEST_F(SoundOut, AOneShotFarFromTheListenerIsQuieter) {
  knk_test::TestEngine e(Content());
  ASSERT_EQ(e.Load(kRoom).errors, 0);
  DiskCapture out = Open(e);
  const engine::AudioClip* tone = engine::LoadAudioClip(e.engine().resources(), "Sounds/Tone");
  struct Case {
    engine::Vec3 at;
    int peak;  // 8000 × round(128 × 0.5 × gain) / 128
  } cases[] = {
      {{0, 0, 0}, kToneAmplitude / 2},
      {{0.6f, 0, 0.6f}, kToneAmplitude / 2},  // within a metre: all of it
      {{0, 0, 8}, 500},                       // an eighth at eight metres
      {{0, 6, -8}, 375},                      // a tenth at ten
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.at.z));
    AudioSource::PlayClipAtPoint(tone, c.at, 0.5f);
    e.Step();
    EXPECT_EQ(Peak(out.Next(0.2)), c.peak);
    e.StepSeconds(0.5f);  // the model lets it end
    EXPECT_TRUE(e.engine().audio().voices().empty());
    out.Next(0.5);  // and the speakers, which run ahead of the frames here, end it too
  }
  // A one-shot on a source (not at a point) is not made quieter by distance.
  e.world().Find("Music")->transform().SetPosition({0, 0, 50});
  e.world().Find("Music")->GetComponent<AudioSource>()->PlayOneShot(tone, 1);
  e.Step();
  EXPECT_EQ(Peak(out.Next(0.2)), kToneAmplitude / 2);
}

TEST_F(SoundOut, StoppedPausedAndDeactivatedSourcesFallSilent) {
  struct Case {
    const char* what;
    void (*act)(AudioSource&, knk_test::TestEngine&);
    bool heard;
  } cases[] = {
      {"stopped", [](AudioSource& s, knk_test::TestEngine&) { s.Stop(); }, false},
      {"paused", [](AudioSource& s, knk_test::TestEngine&) { s.Pause(); }, false},
      {"paused a while, then resumed",
       [](AudioSource& s, knk_test::TestEngine& e) {
         s.Pause();
         e.Step(3);
         s.UnPause();
       },
       true},
      {"deactivated", [](AudioSource& s, knk_test::TestEngine&) { s.gameObject().SetActive(false); }, false},
      {"destroyed", [](AudioSource& s, knk_test::TestEngine&) { s.gameObject().world().Destroy(s.gameObject()); },
       false},
  };
  knk_test::TestEngine e(Content());
  DiskCapture out = Open(e);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    e.world().UnloadScene();
    ASSERT_EQ(e.Load(kRoom).errors, 0);
    AudioSource& music = *e.world().Find("Music")->GetComponent<AudioSource>();
    music.Play();
    e.Step();
    ASSERT_EQ(Peak(out.Next(0.1)), kToneAmplitude / 2);
    c.act(music, e);
    e.Step();
    EXPECT_EQ(Peak(out.Next(0.1)), c.heard ? kToneAmplitude / 2 : 0);
  }
}

TEST_F(SoundOut, AClipWithoutAPlayableFileIsToldOnceAndPlaysNothing) {
  knk_test::TestEngine e(Content());
  DiskCapture out = Open(e);
  const std::string sounds = (dir_ / "content/resources/Sounds/").string();
  for (const char* name : {"Missing", "Bad"}) {
    SCOPED_TRACE(name);
    e.log().Clear();
    const engine::AudioClip* clip = engine::LoadAudioClip(e.engine().resources(), std::string("Sounds/") + name);
    ASSERT_NE(clip, nullptr);
    for (int i = 0; i < 2; ++i) {
      AudioSource::PlayClipAtPoint(clip, {}, 1);
      e.Step();
      EXPECT_EQ(Peak(out.Next(0.1)), 0);
    }
    EXPECT_EQ(e.engine().audio().voices().size(), 2u) << "the model plays on";
    const std::string file = sounds + name + ".wav";
    size_t naming = 0;
    for (const auto& line : e.log().lines()) naming += line.text.find(file) != std::string::npos;
    EXPECT_EQ(naming, 1u) << testing::PrintToString(e.log().Texts());
    e.StepSeconds(0.6f);
  }
}

TEST_F(SoundOut, ADriverThatCannotOpenFallsBackToSilenceWithOneLine) {
  knk_test::TestEngine e(Content());
  ASSERT_EQ(e.Load(kRoom).errors, 0);
  engine::MixerOptions bogus = Disk();
  bogus.driver = "no-such-driver";
  e.engine().SetAudioOutput(engine::OpenMixerOutput(bogus));
  ASSERT_EQ(e.log().lines().size(), 1u);
  EXPECT_EQ(e.log().lines()[0].text,
            "Audio: the \"no-such-driver\" sound driver cannot be opened (Audio target 'no-such-driver' not "
            "available); the game plays silent");
  EXPECT_EQ(e.engine().audioOutput().driver(), "dummy");

  // The game plays on: its sounds start, loop and end in the model as ever.
  e.world().Find("Music")->GetComponent<AudioSource>()->Play();
  AudioSource::PlayClipAtPoint(engine::LoadAudioClip(e.engine().resources(), "Sounds/Tone"), {}, 1);
  e.StepSeconds(1);
  ASSERT_EQ(e.engine().audio().voices().size(), 1u);
  EXPECT_TRUE(e.engine().audio().voices()[0].loop);
  EXPECT_EQ(e.log().lines().size(), 1u);

  // One mixer at a time: a second output is silent, and says so.
  e.log().Clear();
  EXPECT_EQ(engine::OpenMixerOutput(Disk())->driver(), "");
  EXPECT_EQ(e.log().lines().size(), 1u);
  // Once the first is closed, the device opens again.
  e.engine().SetAudioOutput(nullptr);
  EXPECT_EQ(e.engine().audioOutput().driver(), "");
  e.engine().SetAudioOutput(engine::OpenMixerOutput(Disk()));
  EXPECT_EQ(e.engine().audioOutput().driver(), "disk");
}

// The first level as shipped, with the sounds the build made: its music
// plays as it loads, "Sound" off silences it, and a button click is heard.
TEST_F(SoundOut, TheFirstLevelsMusicAndItsButtonClickAreHeard) {
  shell_test::ForgetSoundPlayer forget;
  knk_test::TestEngine e(shell_test::GameContent());
  e.engine().scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"});
  ASSERT_TRUE(e.engine().scenes().LoadSceneNow(2));
  DiskCapture out = Open(e);
  ASSERT_TRUE(game::AudioManager::am);
  ASSERT_TRUE(game::AudioManager::am->audioSource->isPlaying());
  EXPECT_GT(Peak(out.Next(0.5)), 1000) << "the gameplay music at half volume";

  engine::AudioListener::SetVolume(0);  // "Sound" off
  e.Step();
  EXPECT_EQ(Peak(out.Next(0.2)), 0);
  engine::AudioListener::SetVolume(1);

  game::AudioManager::am->audioSource->Stop();
  e.Step();
  EXPECT_EQ(Peak(out.Next(0.2)), 0);
  const uintmax_t silent = out.Mark();
  game::AudioManager::am->PlayAudio(game::AudioClips::Button);  // at the camera, half volume
  e.Step();
  EXPECT_GT(Peak(out.From(silent, 0.3)), 8000) << "the click";
}

}  // namespace
