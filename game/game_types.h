// Registers every game component type with the type registry, so scene
// files can name them. Each subsystem lists its own types.
#pragma once

namespace game {
void RegisterGameTypes();  // also registers the engine's types
}
