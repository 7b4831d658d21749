#include "engine/ui/button.h"

#include "engine/scene/game_object.h"
#include "engine/ui/canvas.h"

namespace engine {

bool Button::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

void Button::Press() {
  if (IsInteractable()) onClick.Invoke(world());
}

}  // namespace engine
