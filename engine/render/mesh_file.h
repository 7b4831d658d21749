// The engine's own mesh file (".mesh"), written by the prop importer
// (tools/prop_import) and read when a renderer names a prop's mesh.
//
// Little-endian, in this order:
//   "KNKMESH1"                                   8 bytes
//   u32 vertexCount, indexCount, subMeshCount, hullCount
//   f32 bounds: min xyz, max xyz
//   vertexCount vertices of 28 bytes: f32 position xyz; i16 normal xyz as
//     fractions of 32767 and two bytes of padding; f32 uv
//   indexCount indices: u16 when vertexCount <= 65536, else u32
//   subMeshCount x (u32 indexStart, u32 indexCount)
//   hullCount x f32 xyz: points of the convex hull, for physical levels
//
// Every count is checked against the file's size before anything is read,
// and every index against the vertices: a short or damaged file is refused.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/mesh.h"

namespace engine {

// Writes `mesh` (with its hull) to `file`; false with `error` when it cannot.
bool WriteMeshFile(const Mesh& mesh, const std::filesystem::path& file, std::string& error);
// The mesh in `file`, named `name`; null with `error` when the file is
// missing, short, of another format, or its indices point past its vertices.
std::shared_ptr<Mesh> ReadMeshFile(const std::filesystem::path& file, const std::string& name, std::string& error);
// The same, from bytes in memory (what the file reader and the fuzzer use).
std::shared_ptr<Mesh> ReadMeshBytes(const std::string& bytes, const std::string& name, std::string& error);

}  // namespace engine
