// The sound output's share of a frame: N looping sources playing on the
// mixer (SDL's silent dummy driver, which mixes as a device would), each
// frame's Follow checking every channel and volume. Measures Engine::Step
// against the same scene with the silent output.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio/audio_source.h"
#include "audio_mixer/mixer_output.h"
#include "engine/runtime/engine.h"
#include "engine/runtime/facades.h"
#include "engine/scene/world.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_SoundOutputFrame(benchmark::State& state) {
  const int sources = static_cast<int>(state.range(0));
  const bool mixer = state.range(1) != 0;
  engine::EngineConfig config;
  config.contentDir = KNK_CONTENT_DIR;
  engine::ScopedEngine running(std::move(config));
  engine::Engine& engine = *running;
  if (mixer) {
    engine::MixerOptions options;
    options.driver = "dummy";
    engine.SetAudioOutput(engine::OpenMixerOutput(options));
  }
  const engine::AudioClip* music = engine::LoadAudioClip(engine.resources(), "Sounds/GamePlayMusic");
  for (int i = 0; i < sources; ++i) {
    engine::GameObject& o = engine.world().CreateObject("Speaker " + std::to_string(i));
    auto* s = o.AddComponent<engine::AudioSource>();
    s->clip = music;
    s->loop = true;
    s->volume = 0.5f;
    s->Play();
  }
  engine.Step(kFrame);  // the channels start here, outside the measured frames
  for (auto _ : state) engine.Step(kFrame);
  state.SetLabel(mixer ? "mixer" : "silent");
}
BENCHMARK(BM_SoundOutputFrame)->Args({24, 0})->Args({24, 1});

}  // namespace
