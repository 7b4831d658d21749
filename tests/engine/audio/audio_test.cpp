// The headless audio model: clip lengths, sources playing for as long as
// their clips last, one-shots, temporary sources, and the output volume.
// Clips are in tests/fixtures/ui/resources/Sounds.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/runtime/facades.h"
#include "tests/engine/ui/ui_test_util.h"

namespace {

using engine::AudioClip;
using engine::AudioSource;

// Click lasts half a second (30 frames); the speaker sits at (1, 2, 3).
constexpr const char* kSpeaker = R"({"objects": [{"name": "Speaker", "position": [1, 2, 3], "components": [
  {"type": "AudioSource", "fields": {"clip": "Sounds/Click", "volume": 0.8, "playOnAwake": false}}]}]})";

// Runs the audio model frame by frame without a device and reads back what it believes is
// sounding. Each test gets its own engine; sources and clips are driven through their public
// calls, and the results are checked in the list of current voices, the record of started sounds
// and the log. Time moves only when the engine is stepped, at 60 frames a second, so clip lengths
// turn into exact frame counts: half a second is 30 steps, a quarter is 15.
class Audio : public ::testing::Test {
 protected:
  Audio() : eng_(ui_test::UiContent()) {}
  engine::World& world() { return eng_.world(); }
  engine::AudioSystem& audio() { return eng_.engine().audio(); }
  const AudioClip* Clip(const char* path) { return engine::LoadAudioClip(eng_.engine().resources(), path); }
  // Loads the scene anew on each call, so a test that calls it in a loop unloads the previous
  // scene first.
  AudioSource& Speaker() {
    eng_.Load(kSpeaker);
    return *ui_test::Find(world(), "Speaker").GetComponent<AudioSource>();
  }

  knk_test::TestEngine eng_;
};

TEST_F(Audio, ClipLengthsComeFromTheSoundFileOrTheAsset) {
  const std::string dir = std::string(KNK_TEST_FIXTURES) + "/ui/resources/Sounds/";
  struct Case {
    const char* path;
    float length;
    bool fromFile;
    // Matched as a part of the log; when empty, the load must log nothing.
    std::string logged;  // "" for nothing
  } cases[] = {
      {"Sounds/Click", 0.5f, false, ""},
      {"Sounds/Blip", 0.25f, true, ""},
      {"Sounds/Stale", 0.25f, true,
       dir + "Stale.json: the length 2.000000 differs from " + dir + "Blip.wav, which lasts 0.250000 s (the file wins)"},
      {"Sounds/Noise", 0.75f, false, dir + "Noise.wav is not a WAV file"},
      {"Sounds/Silent", 0, false, dir + "Silent.json: no length and no readable sound file (the clip lasts 0 s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Cleared for each clip so that a line from the previous case cannot satisfy or spoil this
    // one.
    eng_.log().Clear();
    const AudioClip* clip = Clip(c.path);
    ASSERT_NE(clip, nullptr);
    EXPECT_FLOAT_EQ(clip->length, c.length);
    EXPECT_EQ(clip->fromFile, c.fromFile);
    EXPECT_EQ(clip->path, c.path);
    if (c.logged.empty()) EXPECT_TRUE(eng_.log().lines().empty());
    else EXPECT_TRUE(eng_.log().Contains(c.logged)) << testing::PrintToString(eng_.log().Texts());
    EXPECT_EQ(Clip(c.path), clip) << "loaded once";
  }
  EXPECT_EQ(Clip("Sounds/Blip")->frequency, 1000);
  EXPECT_EQ(Clip("Sounds/Blip")->channels, 1);
  EXPECT_EQ(Clip("Sounds/Nothing"), nullptr);
}

TEST_F(Audio, SourcesPlayForTheirClipsLength) {
  struct Case {
    bool loop;
    // Click ends on its 30th frame: 29 steps leave it playing, 30 end it unless it loops.
    int frames;
    bool playing;
  } cases[] = {{false, 29, true}, {false, 30, false}, {true, 30, true}, {true, 181, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.loop ? "looping, " : "once, ") << c.frames << " frames");
    // Drops the previous case's source, which may still be looping, so that the voice count below
    // is about this case alone.
    world().UnloadScene();
    AudioSource& source = Speaker();
    eng_.Step();
    EXPECT_FALSE(source.isPlaying()) << "no playOnAwake";
    source.loop = c.loop;
    source.Play();
    eng_.Step(c.frames);
    EXPECT_EQ(source.isPlaying(), c.playing);
    const auto voices = audio().voices();
    // A source that has ended leaves the list, so the voice's details are read only when one is
    // expected.
    ASSERT_EQ(voices.size(), c.playing ? 1u : 0u);
    if (c.playing) {
      EXPECT_EQ(voices[0].clipPath, "Sounds/Click");
      EXPECT_FLOAT_EQ(voices[0].volume, 0.8f);
      EXPECT_EQ(voices[0].position, (engine::Vec3{1, 2, 3}));
      EXPECT_EQ(voices[0].loop, c.loop);
      // A looping voice's time wraps at the clip's length: 181 frames is six rounds of 30 and one
      // more, so 1/60 s. A single play after 29 frames stands at 29/60 s.
      EXPECT_NEAR(voices[0].time, c.loop ? 1 / 60.0f * (c.frames % 30) : c.frames / 60.0f, 1e-4);
    }
  }
  // The record of started sounds outlasts the start itself: the last Play was 181 frames ago, with
  // loop set.
  ASSERT_FALSE(audio().played().empty());
  EXPECT_EQ(audio().played().back().clipPath, "Sounds/Click");
  EXPECT_TRUE(audio().played().back().loop);
}

TEST_F(Audio, PlayClipAtPointLeavesNoObjectBehind) {
  eng_.Step();
  engine::GameObject* made = AudioSource::PlayClipAtPoint(Clip("Sounds/Blip"), {5, 0, -2}, 0.6f);
  ASSERT_NE(made, nullptr);
  // The object is destroyed when its clip ends, so its life is followed through this reference and
  // the raw pointer is not used afterwards.
  const engine::ObjectRef ref(made);
  const auto voices = audio().voices();
  ASSERT_EQ(voices.size(), 1u);
  EXPECT_EQ(voices[0].position, (engine::Vec3{5, 0, -2}));
  EXPECT_FLOAT_EQ(voices[0].volume, 0.6f);
  // Blip lasts 15 frames, so after 14 the object must still exist and the next step removes it.
  eng_.Step(14);
  EXPECT_TRUE(ref) << "still sounding";
  eng_.Step();  // a quarter second
  EXPECT_FALSE(ref) << "gone at the end of the frame its clip ended";
  EXPECT_TRUE(audio().voices().empty());
  EXPECT_EQ(AudioSource::PlayClipAtPoint(nullptr, {}, 1), nullptr);
}

TEST_F(Audio, OneShotsPauseAndDeactivation) {
  AudioSource& source = Speaker();
  source.Play();
  // Six frames put the clip at 0.1 s, the place the pause must hold.
  eng_.Step(6);
  source.PlayOneShot(Clip("Sounds/Blip"), 0.5f);
  EXPECT_EQ(audio().voices().size(), 2u);
  // 0.8 × 0.5 = 0.4. The one-shot comes second because the source's own clip started first.
  EXPECT_FLOAT_EQ(audio().voices()[1].volume, 0.4f) << "the source's volume times the scale";
  EXPECT_TRUE(audio().voices()[1].oneShot);

  source.Pause();
  // As many frames as Blip lasts: the one-shot runs out while the source's own clip stands still.
  eng_.Step(15);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.1f, 1e-4) << "a paused clip holds its place";
  EXPECT_TRUE(audio().voices().empty()) << "the one-shot ran out meanwhile";
  source.UnPause();
  // The 6 frames before the pause and these 23 make 29, one short of the clip's 30; the next step
  // ends it.
  eng_.Step(23);
  EXPECT_TRUE(source.isPlaying());
  eng_.Step();
  EXPECT_FALSE(source.isPlaying()) << "half a second of playing in all";

  // Sound follows the unscaled clock: a paused game finishes its clicks.
  engine::Time::SetTimeScale(0);
  source.Play();
  eng_.Step(30);
  EXPECT_FALSE(source.isPlaying());
  engine::Time::SetTimeScale(1);

  // A deactivated source falls silent, and cannot be played.
  source.Play();
  source.gameObject().SetActive(false);
  // Read without a step in between: deactivating silences the source at once rather than on the
  // next frame.
  EXPECT_TRUE(audio().voices().empty());
  source.Play();
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(eng_.log().Contains("AudioSource on 'Speaker' is disabled or inactive and cannot play"));
  // With playOnAwake it starts again as it comes back.
  source.playOnAwake = true;
  // Again no step: the sound starts within the activation itself.
  source.gameObject().SetActive(true);
  EXPECT_TRUE(source.isPlaying());
}

TEST_F(Audio, ListenerVolumeIsRecordedWithEachVoice) {
  // The source does not name playOnAwake, so the voice found below also shows that it is on by
  // default.
  eng_.Load(R"({"objects": [{"name": "Main Camera", "components": [{"type": "AudioListener"}]},
    {"name": "Music", "components": [{"type": "AudioSource", "fields": {"clip": "Sounds/Click", "loop": true, "volume": 0.8}}]}]})");
  EXPECT_NE(audio().listener(), nullptr);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
  engine::AudioListener::SetVolume(0.5f);
  eng_.Step();
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.5f);
  ASSERT_EQ(audio().voices().size(), 1u) << "playOnAwake";
  EXPECT_FLOAT_EQ(audio().voices()[0].volume, 0.8f);
  // The voice keeps the source's own volume, and the listener's is multiplied in separately: 0.8 ×
  // 0.5 = 0.4.
  EXPECT_FLOAT_EQ(audio().voices()[0].outputVolume, 0.4f);
  // The listener's volume is held between 0 and 1, so 3 becomes 1 and -1 becomes 0. The voice's
  // output follows without a step.
  engine::AudioListener::SetVolume(3);
  EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 1);
  engine::AudioListener::SetVolume(-1);
  EXPECT_FLOAT_EQ(audio().voices()[0].outputVolume, 0);
}

}  // namespace
