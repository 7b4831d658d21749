// The scene's sound player: what each clip request plays and how loud, the
// music turned down under a jingle for the jingle's length, and which
// player is the scene's.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/world.h"
#include "game/shell/audio_manager.h"
#include "tests/game/shell/shell_test_util.h"

namespace {

using engine::AudioSource;
using game::AudioClips;
using game::AudioManager;

// A player wired as in the main menu, with the camera away from the origin
// so that a click at the camera is told from one anywhere else.
constexpr const char* kPlayerScene = R"({"objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [2, 3, -7], "components": [{"type": "Camera"}]},
  {"name": "Sound", "components": [
    {"type": "AudioManager", "fields": {
      "buttonClickAudio": "Sounds/ButtonClick", "gamePlayAudio": "Sounds/GamePlayMusic",
      "mainMenuAudio": "Sounds/MainMenuMusic", "winSound": "Sounds/Win", "failSound": "Sounds/Fail",
      "audioSource": 11, "levelEndAudio": 12, "coinAudioSource": 13}}],
   "children": [
     {"name": "Music", "components": [{"type": "AudioSource", "id": 11, "fields": {"volume": 1, "playOnAwake": false}}]},
     {"name": "Level End", "components": [{"type": "AudioSource", "id": 12, "fields": {"volume": 1, "playOnAwake": false}}]},
     {"name": "Coin", "components": [{"type": "AudioSource", "id": 13,
       "fields": {"clip": "Sounds/Coin", "volume": 0.8, "playOnAwake": false}}]}]}]})";

class SoundPlayer : public ::testing::Test {
 protected:
  SoundPlayer() : eng_(shell_test::GameContent()) {
    EXPECT_EQ(eng_.Load(kPlayerScene).errors, 0) << testing::PrintToString(eng_.log().Texts());
    eng_.Step();
    player_ = eng_.world().Find("Sound")->GetComponent<AudioManager>();
    music_ = eng_.world().Find("Sound/Music")->GetComponent<AudioSource>();
    jingle_ = eng_.world().Find("Sound/Level End")->GetComponent<AudioSource>();
    coin_ = eng_.world().Find("Sound/Coin")->GetComponent<AudioSource>();
    audio().ClearPlayed();
  }
  engine::AudioSystem& audio() { return eng_.engine().audio(); }

  shell_test::ForgetSoundPlayer forget_;  // first: it outlives the engine
  knk_test::TestEngine eng_;
  AudioManager* player_ = nullptr;
  AudioSource* music_ = nullptr;
  AudioSource* jingle_ = nullptr;
  AudioSource* coin_ = nullptr;
};

TEST_F(SoundPlayer, EachClipPlaysOnItsSourceAtItsVolume) {
  struct Case {
    AudioClips clip;
    const char* played;  // the clip path started, "" for none
    float volume;        // what it was started at
    bool loop;
    bool atCamera;       // a temporary one-shot source at the camera
    float musicVolume;   // the music source afterwards
  } cases[] = {
      {AudioClips::Button, "Sounds/ButtonClick", 0.5f, false, true, 1},
      {AudioClips::MainMenu, "Sounds/MainMenuMusic", 0.5f, true, false, 0.5f},
      {AudioClips::GamePlay, "Sounds/GamePlayMusic", 0.5f, true, false, 0.5f},
      {AudioClips::Coin, "Sounds/Coin", 0.8f, false, false, 1},
      {AudioClips::Win, "Sounds/Win", 0.5f, false, false, 0.35f},
      {AudioClips::Fail, "Sounds/Fail", 0.5f, false, false, 0.35f},
      {static_cast<AudioClips>(6), "", 0, false, false, 1},
      {static_cast<AudioClips>(-1), "", 0, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("clip " + std::to_string(static_cast<int>(c.clip)));
    music_->volume = 1;
    audio().ClearPlayed();
    AudioManager::am->PlayAudio(c.clip);
    if (*c.played == '\0') {
      EXPECT_TRUE(audio().played().empty());
    } else {
      ASSERT_EQ(audio().played().size(), 1u);
      const engine::PlayedSound& p = audio().played().front();
      EXPECT_EQ(p.clipPath, c.played);
      EXPECT_FLOAT_EQ(p.volume, c.volume);
      EXPECT_EQ(p.loop, c.loop);
      if (c.atCamera) {
        EXPECT_EQ(p.position, (engine::Vec3{2, 3, -7}));
      }
    }
    EXPECT_FLOAT_EQ(music_->volume, c.musicVolume);
  }
  // The music source is left looping the last music asked for, the jingle
  // source holding the last jingle.
  EXPECT_EQ(music_->clip, player_->gamePlayAudio);
  EXPECT_TRUE(music_->loop);
  EXPECT_EQ(jingle_->clip, player_->failSound);
}

TEST_F(SoundPlayer, MusicStartsFromTheBeginningWhenAskedAgain) {
  player_->PlayAudio(AudioClips::GamePlay);
  eng_.StepSeconds(2);
  EXPECT_GT(music_->time(), 1.9f);
  player_->PlayAudio(AudioClips::GamePlay);
  EXPECT_TRUE(music_->isPlaying());
  EXPECT_FLOAT_EQ(music_->time(), 0);
}

TEST_F(SoundPlayer, AJingleTurnsTheMusicDownForItsLength) {
  for (AudioClips which : {AudioClips::Win, AudioClips::Fail}) {
    SCOPED_TRACE(which == AudioClips::Win ? "win" : "fail");
    player_->PlayAudio(AudioClips::GamePlay);
    player_->PlayAudio(which);
    const float length = jingle_->clip->length;
    ASSERT_GT(length, 0.5f);
    EXPECT_TRUE(jingle_->isPlaying());
    EXPECT_FLOAT_EQ(jingle_->volume, 0.5f);
    EXPECT_FLOAT_EQ(music_->volume, 0.35f);
    EXPECT_TRUE(music_->isPlaying());  // turned down, not stopped
    eng_.StepSeconds(length - 0.1f);
    EXPECT_FLOAT_EQ(music_->volume, 0.35f);
    eng_.StepSeconds(0.2f);
    EXPECT_FLOAT_EQ(music_->volume, 0.5f);
    EXPECT_FALSE(jingle_->isPlaying());
  }
}

TEST_F(SoundPlayer, ASecondJingleKeepsTheMusicDownUntilItEnds) {
  player_->PlayAudio(AudioClips::GamePlay);
  player_->PlayAudio(AudioClips::Win);
  const float win = player_->winSound->length;
  const float fail = player_->failSound->length;
  eng_.StepSeconds(win * 0.5f);
  player_->PlayAudio(AudioClips::Fail);
  ASSERT_GT(win * 0.5f + fail, win + 0.2f) << "the second jingle must outlast the first";
  // The first jingle's wait is over here; the second one still plays.
  eng_.StepSeconds(win * 0.5f + 0.1f);
  EXPECT_TRUE(jingle_->isPlaying());
  EXPECT_FLOAT_EQ(music_->volume, 0.35f);
  eng_.StepSeconds(fail - win * 0.5f);
  EXPECT_FLOAT_EQ(music_->volume, 0.5f);
}

TEST_F(SoundPlayer, WithoutItsSourcesOrClipsItPlaysWhatItCan) {
  AudioManager& bare = *eng_.world().CreateObject("Bare").AddComponent<AudioManager>();
  for (int clip = 0; clip <= 5; ++clip) bare.PlayAudio(static_cast<AudioClips>(clip));
  eng_.StepSeconds(0.5f);
  EXPECT_TRUE(audio().played().empty());
  // A jingle source with no clip: the music still comes back up.
  AudioManager& half = *eng_.world().CreateObject("Half").AddComponent<AudioManager>();
  half.audioSource = music_;
  half.levelEndAudio = jingle_;
  half.PlayAudio(AudioClips::Win);
  EXPECT_FLOAT_EQ(music_->volume, 0.35f);
  eng_.Step(2);
  EXPECT_FLOAT_EQ(music_->volume, 0.5f);
}

// The game's clips: each loads without a complaint from the sound file the
// build made for it (tools/make_sounds.py), whose length its asset states.
TEST(GameSounds, EveryClipLoadsFromItsSoundFile) {
  knk_test::TestEngine eng(shell_test::GameContent());
  for (const char* path : {"Sounds/ButtonClick", "Sounds/Coin", "Sounds/WarningTick", "Sounds/Win", "Sounds/Fail",
                           "Sounds/MainMenuMusic", "Sounds/GamePlayMusic"}) {
    SCOPED_TRACE(path);
    eng.log().Clear();
    const engine::AudioClip* clip = engine::LoadAudioClip(eng.engine().resources(), path);
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length, 0);
    EXPECT_TRUE(clip->fromFile);
    EXPECT_TRUE(eng.log().lines().empty()) << testing::PrintToString(eng.log().Texts());
  }
}

TEST(SoundPlayerOfTheScene, IsTheFirstOneCreatedUntilItsSceneIsGone) {
  shell_test::ForgetSoundPlayer forget;
  knk_test::TestEngine eng(shell_test::GameContent());
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "First", "components": [{"type": "AudioManager"}]},
                                     {"name": "Second", "components": [{"type": "AudioManager"}]}]})")
                .errors,
            0);
  AudioManager* first = eng.world().Find("First")->GetComponent<AudioManager>();
  EXPECT_EQ(AudioManager::am.get(), first);

  // The next scene's player takes over from the destroyed one.
  eng.world().UnloadScene();
  EXPECT_FALSE(AudioManager::am);
  ASSERT_EQ(eng.Load(R"({"objects": [{"name": "Next", "components": [{"type": "AudioManager"}]}]})").errors, 0);
  EXPECT_EQ(AudioManager::am.get(), eng.world().Find("Next")->GetComponent<AudioManager>());

  // A reference that names a slot now holding another kind of component (as
  // one left from an earlier engine can) does not keep the new player out.
  engine::GameObject& other = eng.world().CreateObject("Other");
  AudioManager::am = engine::Ref<AudioManager>::FromId(other.AddComponent<engine::AudioSource>()->handle());
  AudioManager* fresh = eng.world().CreateObject("Fresh").AddComponent<AudioManager>();
  EXPECT_EQ(engine::ResolveComponent(AudioManager::am.id()), fresh);
}

}  // namespace
