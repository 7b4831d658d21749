#include "engine/audio/audio_output.h"

#include <cmath>

namespace engine {

namespace {
constexpr float kFullVolumeDistance = 1;  // metres
}

float DistanceGain(float distance) {
  if (!(distance > kFullVolumeDistance)) return 1;  // near, or not a number
  return kFullVolumeDistance / distance;
}

}  // namespace engine
