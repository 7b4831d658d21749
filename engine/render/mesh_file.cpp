/*
 * Turns a mesh into bytes and back. Writing gathers the whole file in memory, then puts it on disk
 * through a temporary file and a rename. Reading checks the magic, the header and the total size
 * first, because the field reads themselves check nothing; indices and sub-mesh ranges are tested
 * as they arrive. Nothing in the data marks where a field starts, so writer and reader must keep
 * the same order, field sizes and index width rule.
 */
#include "engine/render/mesh_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {

constexpr char kMagic[8] = {'K', 'N', 'K', 'M', 'E', 'S', 'H', '1'};
// 12 bytes of position, 8 for three normal parts and padding, 8 of uv. It must change along with
// the vertex loops below.
constexpr size_t kVertexBytes = 28;

class Writer {
 public:
  // The type of `v` sets how many bytes are written, so callers cast to the file's width first.
  template <class T>
  void Put(T v) {
    char b[sizeof(T)];
    std::memcpy(b, &v, sizeof(T));
    out_.append(b, sizeof(T));
  }
  void PutVec(Vec3 v) {
    Put(v.x);
    Put(v.y);
    Put(v.z);
  }
  void Raw(const char* p, size_t n) { out_.append(p, n); }
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(const std::string& b) : b_(b) {}
  size_t left() const { return b_.size() - pos_; }
  // Has no bounds check: the caller must know that enough bytes are left. Copying with memcpy also
  // works at unaligned offsets.
  template <class T>
  T Get() {
    T v{};
    std::memcpy(&v, b_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return v;
  }
  Vec3 GetVec() {
    // Separate declarators run left to right; three Get calls as function arguments could run in
    // any order and swap the axes.
    float x = Get<float>(), y = Get<float>(), z = Get<float>();
    return {x, y, z};
  }
  // Compares at the start of the buffer, so it has to be the first read.
  bool Magic() {
    if (left() < sizeof(kMagic) || std::memcmp(b_.data(), kMagic, sizeof(kMagic)) != 0) return false;
    pos_ += sizeof(kMagic);
    return true;
  }

 private:
  const std::string& b_;
  size_t pos_ = 0;
};

// The clamp keeps the result within int16: 1 gives 32767, and 2 gives the same instead of
// overflowing.
int16_t Snorm(float v) { return static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f)); }

}  // namespace

bool WriteMeshFile(const Mesh& mesh, const std::filesystem::path& file, std::string& error) {
  Writer w;
  w.Raw(kMagic, sizeof(kMagic));
  const auto vertexCount = static_cast<uint32_t>(mesh.vertices.size());
  w.Put(vertexCount);
  w.Put(static_cast<uint32_t>(mesh.indices.size()));
  w.Put(static_cast<uint32_t>(mesh.subMeshes.size()));
  w.Put(static_cast<uint32_t>(mesh.hull.size()));
  w.PutVec(mesh.bounds.min());
  w.PutVec(mesh.bounds.max());
  for (size_t i = 0; i < mesh.vertices.size(); ++i) {
    w.PutVec(mesh.vertices[i]);
    // A missing normal becomes +y and a missing uv zero, so each vertex still fills its 28 bytes.
    Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3{0, 1, 0};
    w.Put(Snorm(n.x));
    w.Put(Snorm(n.y));
    w.Put(Snorm(n.z));
    w.Put(int16_t{0});
    Vec2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vec2{};
    w.Put(uv.x);
    w.Put(uv.y);
  }
  // With 65536 vertices the highest index is 65535, which just fits 16 bits. The reader repeats
  // this test to learn the width.
  const bool shortIndices = vertexCount <= 65536;
  for (uint32_t index : mesh.indices) {
    if (shortIndices)
      w.Put(static_cast<uint16_t>(index));
    else
      w.Put(index);
  }
  for (const SubMesh& s : mesh.subMeshes) {
    w.Put(s.indexStart);
    w.Put(s.indexCount);
  }
  for (Vec3 p : mesh.hull) w.PutVec(p);

  // Writes beside the target and renames afterwards, so a failed write leaves an existing file
  // untouched. The inner block closes the stream before the rename.
  std::filesystem::path temp = file;
  temp += ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(w.bytes().data(), static_cast<std::streamsize>(w.bytes().size()));
    if (!out) {
      error = "cannot write " + temp.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

std::shared_ptr<Mesh> ReadMeshBytes(const std::string& bytes, const std::string& name, std::string& error) {
  Reader r(bytes);
  if (!r.Magic()) {
    error = "not a mesh file";
    return nullptr;
  }
  // Four counts and six bounds floats, 40 bytes, must be there before they are read.
  if (r.left() < 4 * 4 + 6 * 4) {
    error = "the file ends inside its header";
    return nullptr;
  }
  const auto vertexCount = r.Get<uint32_t>();
  const auto indexCount = r.Get<uint32_t>();
  const auto subMeshCount = r.Get<uint32_t>();
  const auto hullCount = r.Get<uint32_t>();
  const Vec3 lo = r.GetVec(), hi = r.GetVec();
  const size_t indexBytes = vertexCount <= 65536 ? 2 : 4;
  // Summed in 64 bits so large counts cannot wrap. Three vertices, three indices and one sub-mesh
  // need 84 + 6 + 8 = 98 bytes. The match must be exact, so extra bytes are refused too, and it
  // comes before the resizes so that a bad count cannot cause a huge allocation.
  const uint64_t need = uint64_t{vertexCount} * kVertexBytes + uint64_t{indexCount} * indexBytes +
                        uint64_t{subMeshCount} * 8 + uint64_t{hullCount} * 12;
  if (need != r.left()) {
    error = "the file's size does not match its counts";
    return nullptr;
  }
  if (indexCount % 3 != 0) {
    error = "the index count is not a whole number of triangles";
    return nullptr;
  }
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  mesh->vertices.resize(vertexCount);
  mesh->normals.resize(vertexCount);
  mesh->uv.resize(vertexCount);
  for (uint32_t i = 0; i < vertexCount; ++i) {
    mesh->vertices[i] = r.GetVec();
    float nx = r.Get<int16_t>() / 32767.0f, ny = r.Get<int16_t>() / 32767.0f, nz = r.Get<int16_t>() / 32767.0f;
    // Steps over the padding; without it the uv would be read two bytes early.
    r.Get<int16_t>();
    Vec3 n{nx, ny, nz};
    // Rounding leaves stored normals slightly off unit length, so they are normalized again; one
    // near zero has no direction and becomes +y.
    mesh->normals[i] = n.sqrMagnitude() > 1e-12f ? n.normalized() : Vec3{0, 1, 0};
    float u = r.Get<float>(), v = r.Get<float>();
    mesh->uv[i] = {u, v};
  }
  mesh->indices.resize(indexCount);
  for (uint32_t i = 0; i < indexCount; ++i) {
    uint32_t index = indexBytes == 2 ? r.Get<uint16_t>() : r.Get<uint32_t>();
    if (index >= vertexCount) {
      error = "an index points past the vertices";
      return nullptr;
    }
    mesh->indices[i] = index;
  }
  for (uint32_t i = 0; i < subMeshCount; ++i) {
    // Braces evaluate left to right, so the start is read before the count.
    SubMesh s{r.Get<uint32_t>(), r.Get<uint32_t>()};
    // In 32 bits, a start of 4294967295 plus a count of 2 would wrap to 1 and pass.
    if (uint64_t{s.indexStart} + s.indexCount > indexCount) {
      error = "a sub-mesh runs past the indices";
      return nullptr;
    }
    mesh->subMeshes.push_back(s);
  }
  mesh->hull.resize(hullCount);
  for (uint32_t i = 0; i < hullCount; ++i) mesh->hull[i] = r.GetVec();
  // The bounds come from the header and are not recomputed from the vertices.
  mesh->bounds.SetMinMax(lo, hi);
  return mesh;
}

std::shared_ptr<Mesh> ReadMeshFile(const std::filesystem::path& file, const std::string& name, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open " + file.string();
    return nullptr;
  }
  std::ostringstream s;
  s << in.rdbuf();
  std::shared_ptr<Mesh> mesh = ReadMeshBytes(s.str(), name, error);
  if (!mesh) error = file.string() + ": " + error;
  return mesh;
}

}  // namespace engine
