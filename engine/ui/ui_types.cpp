#include "engine/scene/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"

namespace engine {

void RegisterUiTypes() {
  Types().Register<RectTransform>();
  Types().Register<Canvas>();
  Types().Register<CanvasGroup>();
  Types().Register<Image>();
  Types().Register<Text>();
  Types().Register<Button>();
  Types().Register<InputField>();
  Types().Register<HorizontalLayoutGroup>();
  Types().Register<SafeArea>();
}

}  // namespace engine
