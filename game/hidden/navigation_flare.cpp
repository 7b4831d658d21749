/*
 * Runs the chase as one endless coroutine that Start launches once the first row has a mesh. Each
 * pass remembers a colour, tints, waits, restores and only then steps on, so a lit index gets its
 * colour back before the next lights up.
 */
#include "game/hidden/navigation_flare.h"

#include "engine/core/log.h"
#include "engine/scene/reflector.h"

namespace game {

void NavigationFlare::Reflect(engine::Reflector<NavigationFlare>& r) {
  r.Field("navRow", &NavigationFlare::navRow)
      .Field("navRow2", &NavigationFlare::navRow2)
      .Field("transitionDelay", &NavigationFlare::transitionDelay)
      .Field("flareActive", &NavigationFlare::flareActive)
      .Field("transitionColor", &NavigationFlare::transitionColor);
}
namespace {

engine::Color ColorOf(engine::MeshRenderer* r) { return r ? r->material().color : engine::Color::white(); }
void Tint(engine::MeshRenderer* r, engine::Color c) {
  if (r) r->material().color = c;
}

}  // namespace

void NavigationFlare::Start() {
  if (navRow.empty()) {
    engine::Debug::Log("NavigationFlare on " + name() + " has no lights in its first row");
    return;
  }
  StartCoroutine(Chase());
}

engine::Routine NavigationFlare::Chase() {
  size_t i = 0;
  for (;;) {
    // Checked between steps, when nothing is tinted, so switching the flare off lets the lit pair
    // finish its delay and be restored.
    if (!flareActive || navRow.empty()) co_return;
    if (i >= navRow.size()) i = 0;
    engine::MeshRenderer* first = navRow[i].get();
    // A second row shorter than the first just has nothing to light there.
    engine::MeshRenderer* second = i < navRow2.size() ? navRow2[i].get() : nullptr;
    // Read afresh on each visit, before the tint hides it.
    engine::Color kept = ColorOf(first);
    Tint(first, transitionColor);
    Tint(second, transitionColor);
    co_await engine::WaitSeconds(transitionDelay);
    Tint(first, kept);
    Tint(second, kept);
    ++i;
  }
}

}  // namespace game

KNK_REFLECTED(game::NavigationFlare)
