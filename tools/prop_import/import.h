// Imports one prop of the catalogue from its archive into the generated
// content folder:
//   resources/Props/<Name>.mesh               the mesh (engine/render/mesh_file.h)
//   resources/Props/<Name>.json               the template "Props/<Name>"
//   resources/Props/Materials/<Name>_<i>.json one material per sub-mesh
//   resources/Props/Textures/<Name>_<i>.png   textures, at most 512 pixels a side
//   resources/Icons/Props/<Name>.json, .png   the HUD icon "Icons/Props/<Name>"
//
// The model is turned upright as the archive's catalogue says, converted to
// the engine's left-handed axes (z flipped), scaled to the entry's size,
// with its pivot at the centre of its base; welded, simplified to the
// entry's triangle budget and ordered for the vertex cache. Untextured
// materials are drawn in their MTL colours; a texture that is missing, does
// not decode, or sits on faces without texture coordinates is reported and
// its material's colour used instead.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/prop_import/archive.h"
#include "tools/prop_import/catalogue.h"

namespace props {

struct ImportResult {
  bool ok = false;
  std::string reason;                 // why the model was left out, when !ok
  std::vector<std::string> warnings;  // fallbacks taken (one line each)
  int sourceTriangles = 0;
  int triangles = 0;
  int subMeshes = 0;
  int hullPoints = 0;
  size_t textureBytes = 0;  // decoded RGBA bytes of the textures written
};

// `outRoot` is the generated content folder (it holds resources/).
ImportResult ImportProp(const PropEntry& entry, const Archive& archive, const std::filesystem::path& outRoot);

// The files ImportProp writes for `name`, relative to `outRoot` (the
// textures aside, whose number depends on the model).
std::vector<std::filesystem::path> PropOutputs(const std::string& name);

}  // namespace props
