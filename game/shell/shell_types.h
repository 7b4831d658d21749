// The app shell's component types, by name for scene files.
#pragma once

namespace game {
void RegisterShellTypes();
}
