/*
 * One table of 32 names, shared by the whole process, backs every lookup here. The built-in names
 * are filled in on first use, and only slots 8 to 31 can be renamed or cleared afterwards.
 */
#include "engine/scene/layers.h"

#include <array>

namespace engine::LayerMask {
namespace {
std::array<std::string, 32>& Names() {
  static std::array<std::string, 32> names = [] {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
  // Unnamed layers hold an empty string, so without this check "" would match layer 3.
  if (name.empty()) return -1;
  const auto& names = Names();
  for (int i = 0; i < 32; ++i)
    if (names[static_cast<size_t>(i)] == name) return i;
  return -1;
}

std::string LayerToName(int layer) {
  return layer >= 0 && layer < 32 ? Names()[static_cast<size_t>(layer)] : std::string();
}

// Unknown names add no bit: {"Default", "Water", "Nope"} gives 1 | 16 = 17.
int GetMask(std::initializer_list<std::string_view> names) {
  int mask = 0;
  for (auto n : names)
    if (int l = NameToLayer(n); l >= 0) mask |= 1 << l;
  return mask;
}

bool SetLayerName(int layer, std::string name) {
  if (layer < 8 || layer > 31) return false;
  Names()[static_cast<size_t>(layer)] = std::move(name);
  return true;
}

void ResetLayerNames() {
  for (int i = 8; i < 32; ++i) Names()[static_cast<size_t>(i)].clear();
}

}  // namespace engine::LayerMask
