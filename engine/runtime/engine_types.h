// Registers the engine's own component types with the type registry, so
// scene files can name them. Idempotent.
#pragma once

namespace engine {
void RegisterEngineTypes();
}
