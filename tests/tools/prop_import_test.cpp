// The prop importer on tiny fixture archives: what a good model becomes,
// the models it leaves out and why, the colours it falls back to.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "engine/render/mesh_file.h"
#include "tests/tools/prop_fixture.h"
#include "tools/prop_import/import.h"

namespace {

namespace fs = std::filesystem;
using prop_test::FixtureArchive;
using prop_test::TempDir;

// The catalogue entry that goes with the fixture's box. The file's 1 x 2 x 3 units become 0.1 x
// 0.2 x 0.3, so one scale of 0.1 fits all three axes.
props::PropEntry BoxEntry() {
  props::PropEntry e;
  e.name = "ToyBox";
  e.label = "Toy box";
  e.archive = "Toys";
  e.model = "toys/box/box.obj";
  e.category = "Bedroom";
  e.size = {0.1f, 0.3f, 0.2f};  // width, depth, height
  // Far above the box's 12 triangles, so the box itself is not simplified.
  e.triangles = 500;
  e.licence = "CC0";
  e.creator = "Tester";
  return e;
}

// With exceptions off, a missing or broken file gives a discarded value instead of throwing here.
// Looking up a key in that value does throw, which fails the test that asked for it.
nlohmann::json ReadJson(const fs::path& f) {
  std::ifstream in(f);
  return nlohmann::json::parse(in, nullptr, false);
}

// Each test gets a fixture object of its own, and with it a fresh folder. Calls to Import within
// one test share that folder, so a later call writes its archive over the earlier one.
class PropImport : public ::testing::Test {
 protected:
  props::ImportResult Import(const FixtureArchive& fixture, const props::PropEntry& entry = BoxEntry()) {
    fixture.Write(dir_.path() / "Toys.sh3f");
    std::string error;
    auto archive = props::Archive::Open(dir_.path() / "Toys.sh3f", error);
    EXPECT_TRUE(archive) << error;
    if (!archive) return {};
    return props::ImportProp(entry, *archive, out());
  }
  fs::path out() const { return dir_.path() / "gen"; }
  // Numbered in the order the model uses its materials: 0 is Red, 1 is Wood.
  nlohmann::json Material(int i) const {
    return ReadJson(out() / ("resources/Props/Materials/ToyBox_" + std::to_string(i) + ".json"));
  }
  TempDir dir_;
};

TEST_F(PropImport, AGoodModelBecomesAMeshAtRealSizeWithItsMaterialsIconAndTemplate) {
  props::ImportResult r = Import(FixtureArchive());
  ASSERT_TRUE(r.ok) << r.reason;
  // The streamed part runs only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
  EXPECT_EQ(r.sourceTriangles, 12);
  EXPECT_EQ(r.triangles, 12);
  EXPECT_EQ(r.subMeshes, 2);

  std::string error;
  auto mesh = engine::ReadMeshFile(out() / "resources/Props/ToyBox.mesh", "Props/ToyBox", error);
  ASSERT_TRUE(mesh) << error;
  // 0.1 wide, 0.2 high, 0.3 deep, standing on the origin at its base's centre.
  const engine::Vec3 lo = mesh->bounds.min(), hi = mesh->bounds.max();
  EXPECT_NEAR(lo.y, 0, 1e-5);
  EXPECT_NEAR(hi.y, 0.2, 1e-5);
  EXPECT_NEAR(hi.x - lo.x, 0.1, 1e-5);
  EXPECT_NEAR(hi.z - lo.z, 0.3, 1e-5);
  EXPECT_NEAR(mesh->bounds.center.x, 0, 1e-5);
  EXPECT_NEAR(mesh->bounds.center.z, 0, 1e-5);
  // Six sides with four corners each make 24; sharing corners between sides would give 8 and round
  // off the shading.
  EXPECT_EQ(mesh->vertices.size(), 24u);  // no normals in the file: each side flat, with corners of its own
  EXPECT_GE(mesh->hull.size(), 8u);
  // Every triangle faces out of the box after the flip into our axes.
  for (size_t t = 0; t < mesh->indices.size(); t += 3) {
    const auto& v = mesh->vertices;
    engine::Vec3 a = v[mesh->indices[t]], b = v[mesh->indices[t + 1]], c = v[mesh->indices[t + 2]];
    // From the middle of the box to the middle of the triangle. The box is convex, so this points
    // outward for each side, and a triangle wound the wrong way gives a dot product below zero.
    engine::Vec3 outward = (a + b + c) * (1.0f / 3) - mesh->bounds.center;
    EXPECT_GT(engine::Vec3::Dot(engine::Vec3::Cross(b - a, c - a), outward), 0) << "triangle " << t / 3;
  }

  // Kd has three numbers; the fourth, 1.0, is the alpha the importer adds. JSON numbers are
  // compared exactly, so 0.8 has to be written as 0.8 and not as the nearest float widened to a
  // double.
  EXPECT_EQ(Material(0)["fields"]["color"], nlohmann::json({0.8, 0.1, 0.1, 1.0}));
  EXPECT_EQ(Material(1)["fields"]["textures"]["_MainTex"], "Props/Textures/ToyBox_1");
  // The 1024-pixel texture is halved to 512.
  EXPECT_EQ(r.textureBytes, 512u * 4 * 4);
  EXPECT_TRUE(fs::exists(out() / "resources/Props/Textures/ToyBox_1.jpg"));

  nlohmann::json icon = ReadJson(out() / "resources/Icons/Props/ToyBox.json");
  EXPECT_EQ(icon["fields"]["name"], "Toy box");
  EXPECT_EQ(icon["fields"]["texture"], "Icons/Props/ToyBox");
  EXPECT_TRUE(fs::exists(out() / "resources/Icons/Props/ToyBox.png"));

  nlohmann::json t = ReadJson(out() / "resources/Props/ToyBox.json");
  ASSERT_EQ(t["objects"].size(), 1u);
  EXPECT_EQ(t["objects"][0]["name"], "ToyBox");
  EXPECT_EQ(t["objects"][0]["components"][0]["fields"]["mesh"], "Props/ToyBox");
  EXPECT_EQ(t["objects"][0]["components"][1]["type"], "BoxCollider");
  // In x, y, z order, while the entry gives width, depth, height: its 0.1, 0.3, 0.2 turns into
  // 0.1, 0.2, 0.3.
  EXPECT_EQ(t["objects"][0]["components"][1]["fields"]["size"], nlohmann::json({0.1, 0.2, 0.3}));
}

TEST_F(PropImport, AModelStoodUprightByItsArchivesRotation) {
  FixtureArchive f;
  // Lying on its side in the file: the archive turns y into z.
  f.entries["PluginFurnitureCatalog.properties"] =
      "model#1=/toys/box/box.obj\nicon#1=/toys/box.png\nmodelRotation#1=1 0 0 0 0 1 0 -1 0\n";
  // The nine numbers form a 3 x 3 matrix that swaps y and z, one of them negated. The box, 2 high
  // and 3 deep in the file, is then 3 high and 2 deep, and its height of 3 has to shrink to 0.2.
  props::ImportResult r = Import(f);
  ASSERT_TRUE(r.ok) << r.reason;
  std::string error;
  auto mesh = engine::ReadMeshFile(out() / "resources/Props/ToyBox.mesh", "m", error);
  ASSERT_TRUE(mesh) << error;
  // The turn can put the box below zero, so the base must be moved to the floor after it, not
  // before.
  EXPECT_NEAR(mesh->bounds.min().y, 0, 1e-5);
  EXPECT_NEAR(mesh->bounds.size().y, 0.2, 1e-5);  // scaled to the entry's height whatever the file's axes
}

// Each case spoils one entry of an otherwise good archive; nullopt leaves the entry out
// altogether. The import must fail with a reason a person can act on.
TEST_F(PropImport, BadModelsAreLeftOutWithTheReason) {
  struct Case {
    const char* what;
    std::string entry;
    std::optional<std::string> bytes;
    const char* reason;
  };
  const Case cases[] = {
      {"a missing model", "toys/box/box.obj", std::nullopt, "the model \"toys/box/box.obj\" is missing from the archive"},
      {"an empty model", "toys/box/box.obj", std::string(" \n"), "the model file is empty"},
      {"a model without faces", "toys/box/box.obj", std::string("mtllib box.mtl\nv 0 0 0\nv 1 0 0\n"), "the model has no faces"},
      {"a missing MTL", "toys/box/box.mtl", std::nullopt, "its material file \"box.mtl\" is missing from the archive"},
      {"a colour that is not a number", "toys/box/box.mtl", std::string("newmtl Red\nKd 0.8 red 0.1\nnewmtl Wood\nKd 1 1 1\n"),
       "its material file \"box.mtl\" is broken: line 2: \"Kd\" has \"red\", not a number"},
      {"a statement before any material", "toys/box/box.mtl", std::string("Kd 1 1 1\nnewmtl Red\nnewmtl Wood\n"),
       "is broken: line 1: \"Kd\" before any newmtl"},
      {"a material the MTL lacks", "toys/box/box.mtl", std::string("newmtl Red\nKd 1 0 0\n"),
       "its faces use the material \"Wood\", which its material file does not define"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureArchive f;
    f.entries[c.entry] = c.bytes;
    props::ImportResult r = Import(f);
    EXPECT_FALSE(r.ok);
    // A part of the reason is enough, which lets a case quote only the telling end of a long
    // message.
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << r.reason;
  }
}

// A bad texture costs the model its picture, not its place: the import succeeds with exactly one
// warning. In the last case the picture itself decodes, and only the faces lack what is needed to
// map it.
TEST_F(PropImport, ATextureThatCannotBeUsedFallsBackToTheMaterialsColour) {
  struct Case {
    const char* what;
    std::optional<std::string> texture;
    bool uvs;
    const char* warning;
  };
  const Case cases[] = {
      {"missing", std::nullopt, true, "the texture \"wood.png\" of the material \"Wood\" is missing from the archive"},
      {"undecodable", std::string("not a picture at all"), true, "the texture \"wood.png\" of the material \"Wood\" does not decode"},
      {"on faces without uvs", prop_test::Png(4, 4), false,
       "the material \"Wood\" names the texture \"wood.png\" but its faces have no texture coordinates"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FixtureArchive f;
    f.entries["toys/box/wood.png"] = c.texture;
    f.entries["toys/box/box.obj"] = prop_test::BoxObj(c.uvs);
    props::ImportResult r = Import(f);
    ASSERT_TRUE(r.ok) << r.reason;
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find(c.warning), std::string::npos) << r.warnings[0];
    // Wood's own Kd from BoxMtl, with the alpha added.
    EXPECT_EQ(Material(1)["fields"]["color"], nlohmann::json({0.5, 0.4, 0.3, 1.0}));
    EXPECT_FALSE(Material(1)["fields"].contains("textures"));
    EXPECT_EQ(r.textureBytes, 0u);
  }
}

TEST_F(PropImport, ADenseModelIsSimplifiedToItsBudget) {
  // A 40 x 40 grid of quads: 3,200 triangles, one material.
  std::ostringstream o;
  const int n = 40;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) o << "v " << i << ' ' << 0.3 * std::sin(i * 0.4) * std::cos(j * 0.3) << ' ' << j << "\n";
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // The corners of one grid square, counted from 1 with 41 vertices to a row. The first square
      // is 1, 2, 42, 43 and the last ends at 1681, which is 41 x 41, the number of vertices
      // written.
      int a = i * (n + 1) + j + 1, b = a + 1, c = a + n + 1, d = c + 1;
      o << "f " << a << ' ' << c << ' ' << d << "\nf " << a << ' ' << d << ' ' << b << "\n";
    }
  FixtureArchive f;
  f.entries["toys/box/box.obj"] = o.str();
  props::PropEntry e = BoxEntry();
  // The grid has more than ten times this many triangles, so the importer has to simplify.
  e.triangles = 300;
  props::ImportResult r = Import(f, e);
  ASSERT_TRUE(r.ok) << r.reason;
  EXPECT_EQ(r.sourceTriangles, 3200);
  // The budget may be passed by 5%: 300 + 15. The lower bound below catches a simplifier that
  // throws away far more than was asked.
  EXPECT_LE(r.triangles, 315);
  EXPECT_GE(r.triangles, 100);
}

TEST(MeshFile, ADamagedFileIsRefusedNotReadPastItsEnd) {
  engine::Mesh m;
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  m.uv = {{0, 0}, {1, 0}, {0, 1}};
  m.indices = {0, 1, 2};
  m.subMeshes = {{0, 3}};
  m.hull = m.vertices;
  m.RecalculateBounds();
  TempDir dir;
  std::string error;
  ASSERT_TRUE(engine::WriteMeshFile(m, dir.path() / "m.mesh", error)) << error;
  std::ifstream in(dir.path() / "m.mesh", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string good = s.str();
  auto back = engine::ReadMeshBytes(good, "m", error);
  // The undamaged bytes must read back first; otherwise the refusals below could come from a
  // reader that refuses everything.
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->indices, m.indices);
  EXPECT_EQ(back->hull.size(), 3u);

  std::string badIndex = good;
  // The last 2 in the sum steps over the first index, two bytes long. The second index was 1 and
  // becomes 9, while the size of the file stays right, so only a check of the index values can
  // catch it.
  badIndex[8 + 16 + 24 + 3 * 28 + 2] = 9;  // the second index points at vertex 9 of 3
  struct Case {
    const char* what;
    std::string bytes;
    const char* error;
  };
  const Case cases[] = {
      {"another format", "PNG....", "not a mesh file"},
      {"cut inside the header", good.substr(0, 20), "the file ends inside its header"},
      {"cut inside the vertices", good.substr(0, good.size() - 20), "the file's size does not match its counts"},
      {"an index past the vertices", badIndex, "an index points past the vertices"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The string is shared by all the cases, and an old message left in it could pass for a new
    // one.
    error.clear();
    EXPECT_FALSE(engine::ReadMeshBytes(c.bytes, "m", error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
