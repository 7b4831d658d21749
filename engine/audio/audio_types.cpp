/*
 * Makes the two audio components known to the type registry.
 */
#include "engine/audio/audio_source.h"
#include "engine/scene/reflection.h"

namespace engine {

void RegisterAudioTypes() {
  Types().Register<AudioSource>();
  Types().Register<AudioListener>();
}

}  // namespace engine
