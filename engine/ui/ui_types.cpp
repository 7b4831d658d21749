// The UI's types by name for scene files, and the descriptions of its types
// that have no .cpp of their own (canvases, graphics, rect transforms).
#include "engine/scene/reflector.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"

namespace engine {

// The string is the key in scene files, so renaming it breaks files that use it; the same goes for
// the other fields here.
void Canvas::Reflect(Reflector<Canvas>& r) { r.Field("sortingOrder", &Canvas::sortingOrder); }

void CanvasGroup::Reflect(Reflector<CanvasGroup>& r) {
  r.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
      .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
      .Action("SetAlpha", &CanvasGroup::SetAlpha)
      .Action("SetInteractable", &CanvasGroup::SetInteractable)
      .Action("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

void Graphic::Reflect(Reflector<Graphic>& r) {
  r.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

void Image::Reflect(Reflector<Image>& r) {
  // Base brings in color and raycastTarget, so they are not listed again here.
  r.Base<Graphic>()
      .Field("sprite", &Image::sprite)
      .Field("imageType", &Image::imageType)
      .Field("fillMethod", &Image::fillMethod)
      .Field("fillAmount", &Image::fillAmount_)
      .Field("fillOrigin", &Image::fillOrigin)
      .Field("fillClockwise", &Image::fillClockwise)
      .Action("SetFillAmount", &Image::SetFillAmount);
}

void Text::Reflect(Reflector<Text>& r) {
  r.Base<Graphic>()
      .Field("text", &Text::text)
      .Field("fontSize", &Text::fontSize)
      .Field("fontStyle", &Text::fontStyle)
      .Field("alignment", &Text::alignment)
      .Field("outlineColor", &Text::outlineColor)
      .Field("outlineWidth", &Text::outlineWidth)
      .Action("SetText", &Text::SetText);
}

void RectTransform::Reflect(Reflector<RectTransform>& r) {
  // Scale is not among these: ChildFrame takes it from the object's Transform.
  r.Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("size", &RectTransform::size)
      .Field("pivot", &RectTransform::pivot);
}

// There is nothing to set: ChildFrame only asks whether the component is present and enabled.
void SafeArea::Reflect(Reflector<SafeArea>&) {}

// Graphic is left out: Image and Text are the concrete types, and each takes over its fields
// through Base.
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

// Covers the types whose Reflect is defined above. Button, InputField and HorizontalLayoutGroup
// are registered here but not listed.
KNK_REFLECTED(engine::Canvas)
KNK_REFLECTED(engine::CanvasGroup)
KNK_REFLECTED(engine::Graphic)
KNK_REFLECTED(engine::Image)
KNK_REFLECTED(engine::Text)
KNK_REFLECTED(engine::RectTransform)
KNK_REFLECTED(engine::SafeArea)
