/*
 * Turns one catalogue entry into a mesh, materials, textures, an icon with its sprite and a
 * template under an output root. The OBJ's triangles are grouped by material, turned, scaled to
 * the catalogue's size, welded, simplified to the budget and centred again; bounds and hull are
 * taken from that final shape. The groups keep one order throughout, which ties each sub-mesh to
 * its material by position. Unusable geometry or material files, and a mesh or JSON file that
 * cannot be written, end the import with a reason, while trouble with a picture gives a warning
 * and a plainer result.
 */
#include "tools/prop_import/import.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <meshoptimizer.h>
#include <tiny_obj_loader.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/render/mesh_file.h"

namespace props {

namespace fs = std::filesystem;
using engine::Vec2;
using engine::Vec3;

// Lists the outputs whose paths follow from the name alone. Material and texture files are left
// out, as their number depends on the model. The paths must stay in step with the ones ImportProp
// writes.
std::vector<fs::path> PropOutputs(const std::string& name) {
  return {fs::path("resources/Props") / (name + ".mesh"), fs::path("resources/Props") / (name + ".json"),
          fs::path("resources/Icons/Props") / (name + ".json"), fs::path("resources/Icons/Props") / (name + ".png")};
}

namespace {

constexpr int kMaxTexture = 512;
constexpr int kHullDirections = 96;

// The slash is kept so that a file name can be appended directly: "a/b/c.obj" gives "a/b/", and
// "c.obj" gives an empty string.
std::string Folder(const std::string& entry) {
  const size_t slash = entry.rfind('/');
  return slash == std::string::npos ? std::string() : entry.substr(0, slash + 1);
}

// MTL files of the model, read from the archive next to the OBJ. A file
// named but missing, or a statement that does not parse, makes the model
// unusable: the reason is kept.
class ArchiveMaterials : public tinyobj::MaterialReader {
 public:
  ArchiveMaterials(const Archive& a, std::string folder) : archive_(a), folder_(std::move(folder)) {}
  // tinyobj calls this for a "mtllib" name while it parses the OBJ. It treats a material file that
  // cannot be read as a mere warning, so the reason is kept in `failure` for ImportProp to look at
  // afterwards.
  bool operator()(const std::string& matId, std::vector<tinyobj::material_t>* materials,
                  std::map<std::string, int>* matMap, std::string* warn, std::string* err) override {
    std::optional<std::string> text = archive_.Read(folder_ + matId);
    if (!text) {
      if (failure.empty()) failure = "its material file \"" + matId + "\" is missing from the archive";
      return false;
    }
    std::string bad = Check(*text);
    if (!bad.empty() && failure.empty()) failure = "its material file \"" + matId + "\" is broken: " + bad;
    std::istringstream in(*text);
    tinyobj::LoadMtl(matMap, materials, &in, warn, err);
    return true;
  }
  // Empty while all is well; otherwise the first reason met, which later ones do not replace.
  std::string failure;

 private:
  // Colour, shininess and opacity statements need numbers; every statement
  // but a comment comes after a "newmtl".
  static std::string Check(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool inMaterial = false;
    while (std::getline(in, line)) {
      ++number;
      std::istringstream words(line);
      std::string key;
      if (!(words >> key) || key[0] == '#') continue;
      if (key == "newmtl") {
        std::string n;
        if (!(words >> n)) return "line " + std::to_string(number) + ": a material without a name";
        inMaterial = true;
        continue;
      }
      if (!inMaterial) return "line " + std::to_string(number) + ": \"" + key + "\" before any newmtl";
      static const std::map<std::string, int> numeric{{"Kd", 3}, {"Ka", 3}, {"Ks", 3}, {"Ke", 3}, {"Ns", 1},
                                                      {"d", 1},  {"Tr", 1}, {"Ni", 1}, {"illum", 1}};
      auto it = numeric.find(key);
      // Statements outside the table, such as texture maps, pass without a look at their values.
      if (it == numeric.end()) continue;
      for (int i = 0; i < it->second; ++i) {
        std::string w;
        if (!(words >> w)) {
          if (i > 0 && it->second == 3) break;  // "Kd 0.5" is a grey
          return "line " + std::to_string(number) + ": \"" + key + "\" needs a number";
        }
        char* end = nullptr;
        std::strtod(w.c_str(), &end);
        // The whole word must be used up, so "0.5x" is refused although strtod reads 0.5 from its
        // start.
        if (end == w.c_str() || *end != '\0')
          return "line " + std::to_string(number) + ": \"" + key + "\" has \"" + w + "\", not a number";
      }
    }
    return {};
  }
  // Held by reference, so the archive must outlive this reader.
  const Archive& archive_;
  std::string folder_;
};

// Welding compares corners byte by byte. The eight floats leave no padding between them; a field
// added here must be set for every corner, or equal corners would no longer match.
struct Corner {
  float p[3];
  float n[3];
  float uv[2];
};

// The triangles of one material, gathered from all shapes of the model; each slot becomes one
// sub-mesh.
struct Slot {
  int material = -1;          // tinyobj material id, -1 for none
  bool hasUv = true;          // every corner had texture coordinates
  std::vector<Corner> corners;  // three per triangle
};

// An SDL surface scaled down (an average of the pixels each one covers) so
// its longer side is at most `limit`; RGBA8888 in memory order.
SDL_Surface* Shrink(SDL_Surface* src, int limit) {
  // The conversion makes a new surface: the caller still owns `src` and must free the returned one
  // as well.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ABGR8888, 0);
  if (!rgba) return nullptr;
  const int longer = std::max(rgba->w, rgba->h);
  if (longer <= limit) return rgba;
  // 2048 by 1024 with a limit of 512 gives 512 by 256. The floor of 1 is for very thin pictures:
  // 4096 by 4 would otherwise get a height of 0.
  const int w = std::max(1, rgba->w * limit / longer), h = std::max(1, rgba->h * limit / longer);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!out) {
    SDL_FreeSurface(rgba);
    return nullptr;
  }
  for (int y = 0; y < h; ++y) {
    // Each output row covers the source rows from y0 up to but not including y1, and the next one
    // starts where it ends. From 1000 rows to 512, row 0 covers source row 0 and row 1 covers rows
    // 1 and 2.
    const int y0 = y * rgba->h / h, y1 = std::max(y0 + 1, (y + 1) * rgba->h / h);
    for (int x = 0; x < w; ++x) {
      const int x0 = x * rgba->w / w, x1 = std::max(x0 + 1, (x + 1) * rgba->w / w);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(sy) * rgba->pitch;
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += row[sx * 4 + c];
      }
      const unsigned count = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      auto* dst = static_cast<uint8_t*>(out->pixels) + static_cast<size_t>(y) * out->pitch + x * 4;
      for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint8_t>(sum[c] / count);
    }
  }
  SDL_FreeSurface(rgba);
  return out;
}

// Decides between PNG and JPEG for a texture. Values from 250 up count as opaque, so slight noise
// in the alpha channel does not force a PNG. Expects the four-byte pixels that Shrink returns.
bool HasAlpha(SDL_Surface* rgba) {
  for (int y = 0; y < rgba->h; ++y) {
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
    for (int x = 0; x < rgba->w; ++x)
      if (row[x * 4 + 3] < 250) return true;
  }
  return false;
}

// The 1 makes SDL_image close the stream, also when decoding fails. The caller frees the surface.
SDL_Surface* Decode(const std::string& bytes) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

bool WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::trunc);
  out << text;
  return static_cast<bool>(out);
}

// Rounds to four decimals in double, so that 0.1f is written to JSON as 0.1 and not with the
// float's long tail of digits.
double Round(float v) { return std::round(static_cast<double>(v) * 10000.0) / 10000.0; }

nlohmann::json Vec(Vec3 v) { return nlohmann::json::array({Round(v.x), Round(v.y), Round(v.z)}); }

}  // namespace

ImportResult ImportProp(const PropEntry& entry, const Archive& archive, const fs::path& outRoot) {
  ImportResult result;
  auto fail = [&](std::string reason) {
    result.ok = false;
    result.reason = std::move(reason);
    return result;
  };
  std::optional<std::string> obj = archive.Read(entry.model);
  if (!obj) return fail("the model \"" + entry.model + "\" is missing from the archive");
  if (obj->find_first_not_of(" \t\r\n") == std::string::npos) return fail("the model file is empty");

  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  // Material files and textures are looked up relative to this folder, so the path is made normal
  // before it is cut.
  const std::string folder = Folder(NormalEntry(entry.model));
  ArchiveMaterials reader(archive, folder);
  std::istringstream objStream(*obj);
  // The last argument asks tinyobj to split polygons into triangles. The reader's own reason is
  // checked before the result, as it says more exactly what went wrong.
  const bool loaded = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &objStream, &reader, true);
  if (!reader.failure.empty()) return fail(reader.failure);
  if (!loaded) return fail("the model does not parse: " + err);
  // A face that names a material the MTL does not define: tinyobj says so in its warnings.
  if (const size_t at = warn.find("material [ '"); at != std::string::npos) {
    // The name starts 12 characters in, the length of the text searched for, and runs to the
    // closing quote; without one it is left empty.
    const size_t end = warn.find("' ]", at);
    return fail("its faces use the material \"" + warn.substr(at + 12, end == std::string::npos ? 0 : end - at - 12) +
                "\", which its material file does not define");
  }

  // Corners per material, in the archive's axes.
  std::map<int, Slot> slots;
  // The map is keyed by material id, so shapes that share a material share a slot. It is walked in
  // rising order, with the faces without a material (-1) first.
  for (const auto& shape : shapes) {
    const auto& mesh = shape.mesh;
    size_t offset = 0;
    for (size_t f = 0; f < mesh.num_face_vertices.size(); ++f) {
      const int fv = mesh.num_face_vertices[f];
      if (fv != 3) {
        // The offset must move past a skipped face too, or the faces after it would read the wrong
        // corners.
        offset += static_cast<size_t>(fv);
        continue;
      }
      const int mat = f < mesh.material_ids.size() ? mesh.material_ids[f] : -1;
      Slot& slot = slots[mat];
      slot.material = mat;
      Corner c[3];
      bool haveNormals = true;
      for (int k = 0; k < 3; ++k) {
        const tinyobj::index_t idx = mesh.indices[offset + static_cast<size_t>(k)];
        // The test looks at the last of the three floats: with 4 vertices there are 12, so index 3
        // ends at 11 and passes, while index 4 ends at 14 and fails.
        if (idx.vertex_index < 0 || static_cast<size_t>(idx.vertex_index) * 3 + 2 >= attrib.vertices.size())
          return fail("a face points at a vertex the model does not have");
        for (int a = 0; a < 3; ++a) c[k].p[a] = attrib.vertices[static_cast<size_t>(idx.vertex_index) * 3 + a];
        if (idx.normal_index >= 0 && static_cast<size_t>(idx.normal_index) * 3 + 2 < attrib.normals.size()) {
          for (int a = 0; a < 3; ++a) c[k].n[a] = attrib.normals[static_cast<size_t>(idx.normal_index) * 3 + a];
        } else {
          haveNormals = false;
        }
        if (idx.texcoord_index >= 0 && static_cast<size_t>(idx.texcoord_index) * 2 + 1 < attrib.texcoords.size()) {
          c[k].uv[0] = attrib.texcoords[static_cast<size_t>(idx.texcoord_index) * 2];
          c[k].uv[1] = attrib.texcoords[static_cast<size_t>(idx.texcoord_index) * 2 + 1];
        } else {
          c[k].uv[0] = c[k].uv[1] = 0;
          // One corner without coordinates settles it for the whole slot, which is then drawn in
          // its colour even if the material names a texture.
          slot.hasUv = false;
        }
      }
      // One missing normal is enough to give the whole triangle a flat one. A triangle without
      // area has no direction of its own and gets straight up.
      if (!haveNormals) {
        Vec3 a{c[0].p[0], c[0].p[1], c[0].p[2]}, b{c[1].p[0], c[1].p[1], c[1].p[2]}, d{c[2].p[0], c[2].p[1], c[2].p[2]};
        Vec3 n = Vec3::Cross(b - a, d - a);  // counter-clockwise faces outward in the archive's axes
        n = n.sqrMagnitude() > 0 ? n.normalized() : Vec3{0, 1, 0};
        for (auto& k : c) k.n[0] = n.x, k.n[1] = n.y, k.n[2] = n.z;
      }
      slot.corners.insert(slot.corners.end(), c, c + 3);
      offset += 3;
    }
  }
  size_t cornerCount = 0;
  for (const auto& [id, s] : slots) cornerCount += s.corners.size();
  // Past this point sourceTriangles is at least 1, which the division for the budget's share
  // relies on.
  if (cornerCount == 0) return fail("the model has no faces");
  result.sourceTriangles = static_cast<int>(cornerCount / 3);

  // Upright (the archive's rotation, rows), then our axes: z flipped.
  const ArchiveModel* info = archive.Model(entry.model);
  const std::array<float, 9> rot = info ? info->rotation : std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Each row of the rotation gives one coordinate, and the minus mirrors z: with no rotation (0,
  // 0, 1) becomes (0, 0, -1). Normals can take the same path, because a rotation and a mirror both
  // keep angles.
  auto turn = [&](const float v[3]) {
    return Vec3{rot[0] * v[0] + rot[1] * v[1] + rot[2] * v[2], rot[3] * v[0] + rot[4] * v[1] + rot[5] * v[2],
                -(rot[6] * v[0] + rot[7] * v[1] + rot[8] * v[2])};
  };
  Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
  for (auto& [id, s] : slots)
    for (Corner& c : s.corners) {
      Vec3 p = turn(c.p), n = turn(c.n);
      c.p[0] = p.x, c.p[1] = p.y, c.p[2] = p.z;
      c.n[0] = n.x, c.n[1] = n.y, c.n[2] = n.z;
      lo = Vec3::Min(lo, p);
      hi = Vec3::Max(hi, p);
    }
  // Scale each axis to the catalogue's size; the base's centre at the origin.
  const Vec3 extent = hi - lo;
  // The entry gives width, depth, height but y is up here, so the last two change places: [0.10,
  // 0.10, 0.043] becomes (0.10, 0.043, 0.10).
  const Vec3 target{entry.size[0], entry.size[2], entry.size[1]};
  // A model that is flat along an axis has no extent to divide by and keeps its scale of 1 there.
  auto axisScale = [](float want, float have) { return have > 1e-9f ? want / have : 1.0f; };
  const Vec3 scale{axisScale(target.x, extent.x), axisScale(target.y, extent.y), axisScale(target.z, extent.z)};
  const Vec3 base{(lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f};
  for (auto& [id, s] : slots)
    for (Corner& c : s.corners) {
      c.p[0] = (c.p[0] - base.x) * scale.x;
      c.p[1] = (c.p[1] - base.y) * scale.y;
      c.p[2] = (c.p[2] - base.z) * scale.z;
      // Normals are divided by the scale so that they stay at right angles to a stretched surface.
      // With x doubled, a slope's normal (1, 1, 0) becomes (0.5, 1, 0) before it is brought back
      // to length 1.
      Vec3 n{c.n[0] / scale.x, c.n[1] / scale.y, c.n[2] / scale.z};
      n = n.sqrMagnitude() > 0 ? n.normalized() : Vec3{0, 1, 0};
      c.n[0] = n.x, c.n[1] = n.y, c.n[2] = n.z;
    }

  // Materials: colour, or a texture that decodes on faces that have uvs.
  fs::create_directories(outRoot / "resources/Props/Materials");
  // The image writers do not create folders, so these must exist before the first texture or icon
  // is saved.
  fs::create_directories(outRoot / "resources/Props/Textures");
  fs::create_directories(outRoot / "resources/Icons/Props");
  struct SlotOut {
    std::vector<uint32_t> indices;
    nlohmann::json material;
  };
  std::vector<SlotOut> outSlots;
  std::vector<Corner> all;
  // Welding runs over the corners of all slots at once; this remembers which slot each corner came
  // from, so the indices can be handed back afterwards.
  std::vector<uint32_t> slotOf;  // per corner
  int slotIndex = 0;
  for (auto& [id, s] : slots) {
    // Faces without a material have no entry here and are drawn in an opaque light grey.
    const tinyobj::material_t* m = id >= 0 && static_cast<size_t>(id) < materials.size() ? &materials[id] : nullptr;
    const std::string matName = m ? m->name : std::string("(none)");
    nlohmann::json fields;
    float r = 0.8f, g = 0.8f, b = 0.8f;
    float alpha = 1.0f;
    if (m) {
      r = m->diffuse[0], g = m->diffuse[1], b = m->diffuse[2];
      alpha = std::clamp(m->dissolve, 0.0f, 1.0f);
    }
    std::string texture;
    if (m && !m->diffuse_texname.empty()) {
      const std::string tex = m->diffuse_texname;
      if (!s.hasUv) {
        result.warnings.push_back("the material \"" + matName + "\" names the texture \"" + tex +
                                  "\" but its faces have no texture coordinates; drawn in its colour");
      } else if (std::optional<std::string> bytes = archive.Read(folder + tex); !bytes) {
        result.warnings.push_back("the texture \"" + tex + "\" of the material \"" + matName +
                                  "\" is missing from the archive; drawn in its colour");
      } else if (SDL_Surface* decoded = Decode(*bytes); !decoded) {
        result.warnings.push_back("the texture \"" + tex + "\" of the material \"" + matName +
                                  "\" does not decode (" + IMG_GetError() + "); drawn in its colour");
      } else {
        SDL_Surface* small = Shrink(decoded, kMaxTexture);
        SDL_FreeSurface(decoded);
        if (small) {
          // The path is relative to "resources" and has no extension, which is how the material
          // refers to it; the extension is added only for the file on disk.
          texture = "Props/Textures/" + entry.name + "_" + std::to_string(slotIndex);
          const bool alphaTex = HasAlpha(small);
          const fs::path file = outRoot / "resources" / (texture + (alphaTex ? ".png" : ".jpg"));
          // An earlier import may have chosen the other format. Its file is removed, so that the
          // path without extension does not stand for two pictures.
          fs::remove(outRoot / "resources" / (texture + (alphaTex ? ".jpg" : ".png")));
          const int saved = alphaTex ? IMG_SavePNG(small, file.string().c_str())
                                     : IMG_SaveJPG(small, file.string().c_str(), 88);
          // Counts the pixels unpacked at four bytes each, not the file's size: 512 by 256 adds
          // 524288.
          result.textureBytes += static_cast<size_t>(small->w) * small->h * 4;
          SDL_FreeSurface(small);
          if (saved != 0) {
            result.warnings.push_back("the texture \"" + tex + "\" cannot be written: " + IMG_GetError());
            // The colour has not been touched yet, so clearing the path falls back to the MTL's
            // own colour.
            texture.clear();
          } else {
            r = g = b = 1.0f;  // the texture carries the colour
          }
        }
      }
    }
    fields["color"] = {Round(r), Round(g), Round(b), Round(alpha)};
    // Blending follows the MTL's opacity alone; the texture's alpha channel plays no part in this
    // choice.
    if (alpha < 0.99f) fields["blend"] = 1;
    if (!texture.empty()) fields["textures"] = {{"_MainTex", texture}};
    SlotOut out;
    out.material = {{"type", "Material"}, {"fields", fields}};
    outSlots.push_back(std::move(out));
    for (const Corner& c : s.corners) {
      all.push_back(c);
      slotOf.push_back(static_cast<uint32_t>(slotIndex));
    }
    ++slotIndex;
  }

  // Weld equal corners into shared vertices.
  std::vector<uint32_t> remap(all.size());
  // Corners merge only when position, normal and texture coordinates are all the same, so hard
  // edges and texture seams keep separate vertices. A cube with flat sides and no coordinates goes
  // from 36 corners to 24 vertices.
  const size_t vertexCount = meshopt_generateVertexRemap(remap.data(), nullptr, all.size(), all.data(), all.size(), sizeof(Corner));
  std::vector<Corner> vertices(vertexCount);
  meshopt_remapVertexBuffer(vertices.data(), all.data(), all.size(), sizeof(Corner), remap.data());
  for (size_t i = 0; i < all.size(); ++i) outSlots[slotOf[i]].indices.push_back(remap[i]);

  // Simplify each sub-mesh to its share of the budget, then order it for the cache.
  const double share = std::min(1.0, static_cast<double>(entry.triangles) / result.sourceTriangles);
  std::vector<uint32_t> indices;
  std::vector<engine::SubMesh> subMeshes;
  for (SlotOut& s : outSlots) {
    std::vector<uint32_t>& in = s.indices;
    // Rounded down to whole triangles: 33 indices at 0.25 give 8, then 6. The floor of 3 keeps a
    // small slot from vanishing, so many small slots together may end slightly above the budget.
    size_t targetIndices = std::max<size_t>(3, static_cast<size_t>(in.size() * share) / 3 * 3);
    if (targetIndices < in.size()) {
      std::vector<uint32_t> simplified(in.size());
      // Keep the shape while the error stays small; let it go further where
      // the budget needs it; fall back to clustering for what will not fold.
      size_t n = meshopt_simplify(simplified.data(), in.data(), in.size(), &vertices[0].p[0], vertices.size(),
                                  sizeof(Corner), targetIndices, 0.01f, 0, nullptr);
      // A result up to a twentieth over the target is accepted: for 750 indices that is 787. Each
      // further attempt starts again from the full indices, not from the attempt before.
      if (n > targetIndices * 21 / 20)
        n = meshopt_simplify(simplified.data(), in.data(), in.size(), &vertices[0].p[0], vertices.size(),
                             sizeof(Corner), targetIndices, 1.0f, 0, nullptr);
      if (n > targetIndices * 21 / 20)
        n = meshopt_simplifySloppy(simplified.data(), in.data(), in.size(), &vertices[0].p[0], vertices.size(),
                                   sizeof(Corner), targetIndices, 1.0f, nullptr);
      // If the last attempt left no triangle at all, the slot keeps its full indices, so that its
      // sub-mesh is not empty.
      if (n >= 3) {
        simplified.resize(n);
        in = std::move(simplified);
      }
    }
    meshopt_optimizeVertexCache(in.data(), in.data(), in.size(), vertices.size());
    // Start and count within the joined index list. This must come before the insert, while the
    // list's size is still the start of this slot.
    subMeshes.push_back({static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(in.size())});
    indices.insert(indices.end(), in.begin(), in.end());
  }
  // Keep only the vertices still used, in the order they are drawn.
  std::vector<uint32_t> fetch(vertices.size());
  // Done once over the joined list, because the sub-meshes share one vertex buffer. The same table
  // must then be applied to vertices and indices, or the triangles would point at the wrong
  // corners.
  const size_t used = meshopt_optimizeVertexFetchRemap(fetch.data(), indices.data(), indices.size(), vertices.size());
  std::vector<Corner> packed(used);
  meshopt_remapVertexBuffer(packed.data(), vertices.data(), vertices.size(), sizeof(Corner), fetch.data());
  meshopt_remapIndexBuffer(indices.data(), indices.data(), indices.size(), fetch.data());

  // Simplifying may have moved the outermost corners: stand the result on
  // the origin again.
  Vec3 plo{1e30f, 1e30f, 1e30f}, phi{-1e30f, -1e30f, -1e30f};
  for (const Corner& c : packed) {
    plo = Vec3::Min(plo, {c.p[0], c.p[1], c.p[2]});
    phi = Vec3::Max(phi, {c.p[0], c.p[1], c.p[2]});
  }
  // Only moves the mesh, without scaling it again, so a simplified prop may come out a little
  // smaller than the catalogue's size.
  const Vec3 shift{(plo.x + phi.x) * 0.5f, plo.y, (plo.z + phi.z) * 0.5f};
  engine::Mesh mesh;
  mesh.name = "Props/" + entry.name;
  for (const Corner& c : packed) {
    mesh.vertices.push_back(Vec3{c.p[0], c.p[1], c.p[2]} - shift);
    mesh.normals.push_back({c.n[0], c.n[1], c.n[2]});
    mesh.uv.push_back({c.uv[0], c.uv[1]});
  }
  // Our triangles wind the other way round: the z flip mirrored them.
  for (size_t t = 0; t + 2 < indices.size(); t += 3) std::swap(indices[t + 1], indices[t + 2]);
  mesh.indices = std::move(indices);
  mesh.subMeshes = subMeshes;
  // Needs the final vertices; the template's box is made from these bounds.
  mesh.RecalculateBounds();
  // The convex hull for physics: the farthest vertex along evenly spread
  // directions (the hull of these points hugs the mesh; at most 96 of them).
  std::set<uint32_t> hullIds;
  const float golden = 2.39996323f;
  for (int i = 0; i < kHullDirections; ++i) {
    // y steps evenly from about 0.99 down to -0.99, half a step short of each pole, while the
    // golden angle turns each direction about 137.5 degrees from the last. Equal steps in y cover
    // equal areas of the sphere, so no side of the mesh is favoured.
    const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / kHullDirections;
    // Rounding could take the difference just below zero, where the square root is not a number.
    const float rad = std::sqrt(std::max(0.0f, 1.0f - y * y));
    const Vec3 dir{std::cos(golden * i) * rad, y, std::sin(golden * i) * rad};
    uint32_t best = 0;
    float bestDot = -1e30f;
    for (uint32_t v = 0; v < mesh.vertices.size(); ++v) {
      const float d = Vec3::Dot(mesh.vertices[v], dir);
      if (d > bestDot) bestDot = d, best = v;
    }
    // Several directions often find the same corner, above all on boxy props; the set keeps it
    // once.
    hullIds.insert(best);
  }
  for (uint32_t id : hullIds) mesh.hull.push_back(mesh.vertices[id]);

  std::string error;
  const fs::path props = outRoot / "resources/Props";
  if (!engine::WriteMeshFile(mesh, props / (entry.name + ".mesh"), error)) return fail(error);

  nlohmann::json materialPaths = nlohmann::json::array();
  // The position in this list is what ties a material to its sub-mesh, and the number in the file
  // name is the one the slot's texture carries.
  for (size_t i = 0; i < outSlots.size(); ++i) {
    const std::string path = "Props/Materials/" + entry.name + "_" + std::to_string(i);
    materialPaths.push_back(path);
    if (!WriteText(outRoot / "resources" / (path + ".json"), outSlots[i].material.dump() + "\n"))
      return fail("cannot write " + path);
  }

  // The HUD icon: the archive's own picture.
  std::string iconEntry = !entry.icon.empty() ? entry.icon : (info ? info->icon : std::string());
  // The sprite is written even when there is no picture; it then has no "size" field.
  nlohmann::json sprite = {{"type", "Sprite"}, {"fields", {{"name", entry.label}, {"texture", "Icons/Props/" + entry.name}}}};
  const fs::path iconPng = outRoot / "resources/Icons/Props" / (entry.name + ".png");
  std::optional<std::string> iconBytes = iconEntry.empty() ? std::nullopt : archive.Read(iconEntry);
  SDL_Surface* icon = iconBytes ? Decode(*iconBytes) : nullptr;
  if (!icon) {
    result.warnings.push_back("no icon (\"" + iconEntry + "\" is missing or does not decode); the HUD shows none");
    // Removes the picture of an earlier import, which would otherwise still be shown for this
    // prop.
    fs::remove(iconPng);
  } else {
    // The icon keeps its own size, as it does not go through Shrink.
    sprite["fields"]["size"] = {icon->w, icon->h};
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba || IMG_SavePNG(rgba, iconPng.string().c_str()) != 0)
      result.warnings.push_back(std::string("the icon cannot be written: ") + IMG_GetError());
    if (rgba) SDL_FreeSurface(rgba);
    SDL_FreeSurface(icon);
  }
  if (!WriteText(outRoot / "resources/Icons/Props" / (entry.name + ".json"), sprite.dump() + "\n"))
    return fail("cannot write the icon's sprite");

  // The template: the mesh with its materials, and a box for taps.
  const engine::Bounds& bb = mesh.bounds;
  nlohmann::json renderer = {{"type", "MeshRenderer"},
                             {"fields", {{"mesh", "Props/" + entry.name}, {"materials", materialPaths}}}};
  nlohmann::json box = {{"type", "BoxCollider"},
                        {"fields", {{"center", Vec(bb.center)}, {"size", Vec(bb.size())}}}};
  nlohmann::json root = {{"name", entry.name}, {"components", {renderer, box}}};
  nlohmann::json templ = {{"name", "Props/" + entry.name}, {"objects", {root}}};
  // Written last, after the mesh and the materials it names.
  if (!WriteText(props / (entry.name + ".json"), templ.dump(1) + "\n")) return fail("cannot write the template");

  result.ok = true;
  result.triangles = mesh.triangleCount();
  result.subMeshes = mesh.subMeshCount();
  result.hullPoints = static_cast<int>(mesh.hull.size());
  return result;
}

}  // namespace props
