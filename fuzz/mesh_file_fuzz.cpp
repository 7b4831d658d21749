// The engine's mesh file reader (engine/render/mesh_file.h) on any bytes: it
// refuses what it cannot read and never hands out a mesh whose indices or
// sub-meshes point past its data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/render/mesh_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto mesh = engine::ReadMeshBytes(std::string(reinterpret_cast<const char*>(data), size), "fuzz", error);
  if (!mesh) return 0;
  for (uint32_t i : mesh->indices)
    if (i >= mesh->vertices.size()) std::abort();
  for (const engine::SubMesh& s : mesh->subMeshes)
    if (uint64_t{s.indexStart} + s.indexCount > mesh->indices.size()) std::abort();
  if (mesh->normals.size() != mesh->vertices.size() || mesh->uv.size() != mesh->vertices.size()) std::abort();
  return 0;
}
