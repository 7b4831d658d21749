// Shared by the app shell's tests: a test engine on the game's own content
// folder (its sound clips, the loading-screen template and the first two
// scenes), with the shell's types registered and the service stand-ins
// reset.
#pragma once

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/scene/world.h"
#include "game/shell/audio_manager.h"
#include "game/shell/shell_types.h"
#include "tests/support/test_engine.h"

namespace shell_test {

inline knk_test::TestEngineOptions GameContent() {
  game::RegisterShellTypes();
  knk_test::TestEngineOptions options;
  options.contentDir = KNK_CONTENT_DIR;
  return options;
}

// Clears the scene's sound player when a test ends. Engines of later tests
// reuse handle slots, and a player left from this one must not be taken
// for whatever their scenes put in the same slot.
struct ForgetSoundPlayer {
  ForgetSoundPlayer() { game::AudioManager::am = nullptr; }
  ~ForgetSoundPlayer() { game::AudioManager::am = nullptr; }
};

inline std::string ReadContent(const std::string& relative) {
  std::ifstream in(std::string(KNK_CONTENT_DIR) + "/" + relative);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The object at `path` ("Root/Child/Name"), active or not; throws (and so
// fails the test) when there is none.
inline engine::GameObject& Find(engine::World& world, std::string_view path) {
  const size_t slash = path.find('/');
  const std::string_view root = path.substr(0, slash);
  for (engine::GameObject* r : world.roots()) {
    if (r->name() != root) continue;
    if (slash == std::string_view::npos) return *r;
    if (engine::Transform* t = r->transform().Find(path.substr(slash + 1))) return t->gameObject();
  }
  throw std::runtime_error("no object at " + std::string(path));
}

}  // namespace shell_test
