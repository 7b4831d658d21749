// Layer names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water",
// 5 "UI", and the designers' own layers from the content folder's
// project.json ({"layers": {"8": "Interactive"}}).
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

namespace LayerMask {
int NameToLayer(std::string_view name);   // -1 when no layer has the name
std::string LayerToName(int layer);       // "" for an unnamed layer
int GetMask(std::initializer_list<std::string_view> names);
// Names a layer (8 to 31; the built-in ones are fixed). False when refused.
bool SetLayerName(int layer, std::string name);
void ResetLayerNames();
}  // namespace LayerMask

constexpr int kDefaultLayer = 0;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kAllLayers = ~0;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

}  // namespace engine
