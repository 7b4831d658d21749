/*
 * Lays out a row in two passes: the first measures the active children that have a RectTransform,
 * the second places them from the left edge.
 */
#include "engine/ui/layout_group.h"

#include <vector>

#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void HorizontalLayoutGroup::Reflect(Reflector<HorizontalLayoutGroup>& r) {
  r.Field("spacing", &HorizontalLayoutGroup::spacing);
}

void HorizontalLayoutGroup::Arrange() {
  std::vector<std::pair<RectTransform*, float>> row;  // element and its width
  float total = 0;
  for (Transform* child : transform().children()) {
    GameObject& object = child->gameObject();
    if (!object.activeSelf()) continue;
    auto* rect = object.GetComponent<RectTransform>();
    if (!rect) continue;
    const float width = rect->size.x * child->localScale().x;
    row.emplace_back(rect, width);
    total += width;
  }
  if (row.empty()) return;
  total += spacing * static_cast<float>(row.size() - 1);
  // Widths 100 and 50 with spacing 10 total 160, so x starts at -80 and the centres land at -30
  // and 55.
  float x = -total / 2;
  for (auto& [rect, width] : row) {
    rect->anchoredPosition.x = x + width / 2;
    x += width + spacing;
  }
}

}  // namespace engine

KNK_REFLECTED(engine::HorizontalLayoutGroup)
