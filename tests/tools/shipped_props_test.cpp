// The shipped prop catalogue as the game meets it: every entry imported
// into the build's generated content, a prop placed by its template, a
// scene naming an unknown prop, and the importer run again on its own
// output (nothing unchanged is imported twice).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "tests/support/test_engine.h"
#include "tests/tools/prop_fixture.h"
#include "tools/prop_import/catalogue.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCatalogue = fs::path(KNK_CONTENT_DIR) / "props";
const fs::path kGenerated = KNK_GENERATED_DIR;

// Only the content folder differs from the defaults; frame time, seed and screen size stay those
// of the other tests.
knk_test::TestEngineOptions ShippedContent() {
  knk_test::TestEngineOptions o;
  o.contentDir = KNK_CONTENT_DIR;
  return o;
}

TEST(ShippedProps, EveryCatalogueEntryIsImportedWithItsLicenceAndCreator) {
  props::Catalogue cat = props::ReadCatalogue(kCatalogue);
  EXPECT_TRUE(cat.errors.empty()) << cat.errors.front();
  ASSERT_FALSE(cat.props.empty());
  std::ifstream in(kGenerated / "props-report.json");
  nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
  // A missing or broken report parses to a discarded value, which is not an object, so the test
  // stops here rather than at a confusing lookup.
  ASSERT_TRUE(report.is_object());
  for (const auto& e : cat.props) {
    SCOPED_TRACE(e.file + ": " + e.name);
    // Expectations, not assertions, inside the loop: one run then names each entry that is
    // missing.
    EXPECT_TRUE(report.contains(e.name)) << "left out by the importer (see the build's output)";
    EXPECT_TRUE(fs::exists(kGenerated / "resources/Props" / (e.name + ".json")));
    EXPECT_TRUE(fs::exists(kGenerated / "resources/Icons/Props" / (e.name + ".png")));
    EXPECT_TRUE(e.licence == "CC0" || e.licence == "CC-BY-3.0") << e.licence;
    // Holds both ways: a CC0 entry must come from this archive, and an entry from this archive
    // must be CC0. A prop from a new CC0 source needs this line changed too.
    EXPECT_EQ(e.licence == "CC0", e.archive == "BlendSwap-CC-0");
    EXPECT_FALSE(e.creator.empty());
    // Looking up an absent name would add a null to the report, and reading that as an int throws.
    if (report.contains(e.name)) {
      // A tenth over the budget and 12 more, in whole numbers: a budget of 300 allows 342. The
      // fixed 12 gives very small budgets some room.
      EXPECT_LE(report[e.name]["triangles"].get<int>(), e.triangles * 11 / 10 + 12);
    }
  }
}

TEST(ShippedProps, APropPlacedByItsTemplateHasItsMeshCollidersAndIcon) {
  knk_test::TestEngine eng(ShippedContent());
  engine::BuildResult built = eng.Load(R"({"objects": [
    {"name": "Cup", "template": "Props/CoffeeCup", "position": [0, 0.74, 0]}]})");
  ASSERT_EQ(built.errors, 0) << ::testing::PrintToString(eng.log().Texts());
  engine::GameObject* cup = engine::GameObject::Find("Cup");
  ASSERT_NE(cup, nullptr);
  auto* renderer = cup->GetComponent<engine::MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  const engine::Mesh* mesh = renderer->sharedMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->triangleCount(), 100);
  // One material for each part of the mesh, neither missing nor spare.
  EXPECT_EQ(renderer->sharedMaterials().size(), static_cast<size_t>(mesh->subMeshCount()));
  // Real size: the catalogue's 10 x 10 x 4.3 cm, standing on its base.
  EXPECT_NEAR(mesh->bounds.size().y, 0.043, 1e-3);
  EXPECT_NEAR(mesh->bounds.min().y, 0, 1e-4);
  auto* box = cup->GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_NEAR(box->size().x, 0.1, 1e-3);
  const auto* icon = eng.engine().resources().LoadAsset<engine::Sprite>("Icons/Props/CoffeeCup");
  ASSERT_NE(icon, nullptr);
  // The name comes from the icon's own data, the label with a space, not from the file name
  // CoffeeCup.
  EXPECT_EQ(icon->name, "Coffee cup");
}

TEST(ShippedProps, ASceneNamingAnUnknownPropIsRefusedWithTheFileObjectAndName) {
  knk_test::TestEngine eng(ShippedContent());
  engine::BuildResult built = eng.Load(R"({"objects": [
    {"name": "Shelf", "children": [{"name": "Mystery", "template": "Props/FlyingTeapot"}]}]})", "kitchen.json");
  EXPECT_EQ(engine::GameObject::Find("Mystery"), nullptr);
  const auto texts = eng.log().Texts();
  // Compared as a whole line, so a change to the wording of the message has to be made here too.
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "kitchen.json: object 'Mystery': unknown prop \"FlyingTeapot\": it is not in the prop "
                      "catalogue (content/props/), or its import failed (object skipped)"),
            texts.end())
      << ::testing::PrintToString(texts);
}

// A physical level's prop: the hull stored with its mesh stands it on the
// floor at its base (a box around it would stand a round ball on a corner).
TEST(ShippedProps, AConvexHullColliderStandsAPropOnTheFloorByItsOwnShape) {
  knk_test::TestEngine eng(ShippedContent());
  engine::BuildResult built = eng.Load(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "scale": [10, 1, 10], "components": [{"type": "BoxCollider"}]},
    {"name": "Crate", "template": "Props/Crate", "position": [0, 0.6, 0],
     "components": [{"type": "ConvexHullCollider"}, {"type": "Rigidbody", "fields": {"mass": 2}}]},
    {"name": "Ball", "template": "Props/SoccerBall", "position": [2, 0.5, 0],
     "components": [{"type": "ConvexHullCollider"}, {"type": "Rigidbody", "fields": {"mass": 0.4}}]},
    {"name": "Block", "position": [-3, 2, 0], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube"}}, {"type": "ConvexHullCollider"}]}]})");
  ASSERT_EQ(built.errors, 0) << ::testing::PrintToString(eng.log().Texts());
  // 180 frames at the default 1/60 s, time for the crate dropped from 0.6 and the ball from 0.5 to
  // come to rest.
  eng.StepSeconds(3);
  const engine::GameObject* crate = engine::GameObject::Find("Crate");
  const engine::GameObject* ball = engine::GameObject::Find("Ball");
  // The floor is 1 high with its middle at -0.5, so its top is at 0. A prop's origin is at its
  // base, so a prop at rest upright has y near 0, here within 2 cm.
  EXPECT_NEAR(crate->transform().position().y, 0, 0.02);
  EXPECT_NEAR(ball->transform().position().y, 0, 0.02);
  auto* hull = crate->GetComponent<engine::ConvexHullCollider>();
  ASSERT_NE(hull, nullptr);
  EXPECT_EQ(hull->shape().kind, engine::ColliderShape::Kind::Hull);
  EXPECT_GE(hull->shape().points->size(), 8u);
  // It turns about its middle, not about the pivot under its base (on which a
  // prop would rock, swing wide on the finger and never rest).
  const engine::Bounds around = crate->GetComponent<engine::MeshRenderer>()->bounds();
  // Both this point and the bounds are in world space after the fall, so they can be compared
  // directly.
  const engine::Vec3 com = crate->GetComponent<engine::Rigidbody>()->worldCenterOfMass();
  EXPECT_NEAR(com.y, around.center.y, 0.02);
  // Tells the middle from the pivot: a centre of mass left at the base would be near 0 by now.
  EXPECT_GT(com.y, 0.2);
  // A primitive has no hull: a box stands in, and says so.
  auto* block = engine::GameObject::Find("Block")->GetComponent<engine::ConvexHullCollider>();
  // Block has no Rigidbody and takes no part in the fall; it is here only for the shape it falls
  // back to.
  EXPECT_EQ(block->shape().kind, engine::ColliderShape::Kind::Box);
  const auto texts = eng.log().Texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Block: ConvexHullCollider: the mesh \"Cube\" has no convex hull; a box around its bounds stands in"),
            texts.end());
}

// Every shipped scene names props the catalogue has.
TEST(ShippedProps, NoShippedSceneNamesAnUnknownProp) {
  for (const auto& file : fs::directory_iterator(fs::path(KNK_CONTENT_DIR) / "scenes")) {
    SCOPED_TRACE(file.path().filename().string());
    // A new engine for each scene starts with an empty log, so a line found below belongs to the
    // scene named in the trace.
    knk_test::TestEngine eng(ShippedContent());
    // A scene that does not load ends the whole test, as its log would say nothing about its
    // props.
    ASSERT_TRUE(eng.engine().scenes().LoadSceneFileNow(file.path()));
    for (const std::string& line : eng.log().Texts()) {
      EXPECT_EQ(line.find("unknown prop"), std::string::npos) << line;
      EXPECT_EQ(line.find("is neither a primitive nor a prop"), std::string::npos) << line;
    }
  }
}

// A file that cannot be opened gives an empty text, which then fails the comparison with the
// expected credits.
std::string ReadText(const fs::path& f) {
  std::ifstream in(f);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ShippedProps, TheCreditsFileAndScreenNameEveryCcByCreatorOfTheCatalogue) {
  props::Catalogue cat = props::ReadCatalogue(kCatalogue);
  // The whole text must match, so an edit to the catalogue that changes the credits fails here
  // until the file is written anew with the command below.
  EXPECT_EQ(ReadText(fs::path(KNK_CONTENT_DIR).parent_path() / "CREDITS"), props::CreditsText(cat))
      << "CREDITS is out of date: run build/default/tools/prop_import/knk_prop_import --catalogue content/props "
         "--credits CREDITS";
  std::ifstream in(kGenerated / "resources/Credits.json");
  nlohmann::json screen = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(screen.is_object());
  std::vector<std::string> lines;
  for (const props::Credit& c : props::Credits(cat)) lines.push_back(props::CreditLine(c));
  // The order counts as well as the content: the screen must list the credits just as Credits
  // returns them.
  EXPECT_EQ(screen["fields"]["lines"].get<std::vector<std::string>>(), lines);
  // Every CC-BY creator is there; a CC0 one needs no credit.
  for (const auto& e : cat.props) {
    // rfind from position 0 only asks whether the line starts with the text. The " (" after the
    // name keeps a creator "Ann" from being found in a line for "Anna".
    const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(e.creator + " (", 0) == 0; });
    // A CC0 creator passes whether listed or not.
    if (props::NeedsCredit(e.licence)) {
      EXPECT_TRUE(listed) << e.name << " by " << e.creator;
    }
  }
}

// Runs the real tool through the shell and returns what it prints, with errors merged in by 2>&1.
// The exit code is dropped, so callers judge a run by its text; if the tool cannot be started,
// their searches find nothing and fail.
std::string RunImporter(const std::string& args) {
  std::string out;
  FILE* p = popen((std::string(KNK_PROP_IMPORT_BINARY) + " " + args + " 2>&1").c_str(), "r");
  std::array<char, 512> buf;
  while (p && fgets(buf.data(), buf.size(), p)) out += buf.data();
  if (p) pclose(p);
  return out;
}

// Four runs on one output folder, each after a different change: nothing made yet, nothing
// changed, a new size, a deleted mesh. Each run builds on what the one before it left, so their
// order matters.
TEST(PropImportTool, ImportsWhatChangedOnlyAndGoesOnPastABadModel) {
  prop_test::TempDir dir;
  prop_test::FixtureArchive good;
  good.Write(dir.path() / "Toys.sh3f");
  fs::create_directories(dir.path() / "catalogue");
  auto writeCatalogue = [&](const std::string& boxSize) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the importer starts. Ghost names a model the fixture archive does not hold.
    std::ofstream(dir.path() / "catalogue/toys.json")
        << R"({"props": [
      {"name": "ToyBox", "archive": "Toys", "model": "toys/box/box.obj", "category": "Bedroom",
       "size": )" << boxSize << R"(, "triangles": 100, "licence": "CC0", "creator": "Tester"},
      {"name": "Ghost", "archive": "Toys", "model": "toys/ghost.obj", "category": "Bedroom",
       "size": [0.1, 0.1, 0.1], "triangles": 100, "licence": "CC0", "creator": "Tester"}]})";
  };
  writeCatalogue("[0.1, 0.3, 0.2]");
  // The single quotes keep the shell from splitting a path that has spaces.
  const std::string args = "--catalogue '" + (dir.path() / "catalogue").string() + "' --archives '" +
                           dir.path().string() + "' --out '" + (dir.path() / "gen").string() + "'";
  std::string first = RunImporter(args);
  EXPECT_NE(first.find("prop Ghost (Toys: toys/ghost.obj) left out: the model \"toys/ghost.obj\" is missing from the archive"),
            std::string::npos)
      << first;
  // The bad model is counted as left out and ToyBox is still imported.
  EXPECT_NE(first.find("props: 1 imported, 0 unchanged, 1 left out"), std::string::npos) << first;
  const fs::path mesh = dir.path() / "gen/resources/Props/ToyBox.mesh";
  ASSERT_TRUE(fs::exists(mesh));
  const auto made = fs::last_write_time(mesh);

  std::string second = RunImporter(args);
  // Ghost is left out again, not counted as unchanged: a failed import is reported on each run.
  EXPECT_NE(second.find("props: 0 imported, 1 unchanged, 1 left out"), std::string::npos) << second;
  // The count is only what the tool says; the equal time shows that the mesh was not written
  // again.
  EXPECT_EQ(fs::last_write_time(mesh), made);

  writeCatalogue("[0.2, 0.3, 0.2]");  // a changed entry is imported again
  EXPECT_NE(RunImporter(args).find("props: 1 imported, 0 unchanged, 1 left out"), std::string::npos);
  // The catalogue is the same as in the run before, so only the missing file can cause this
  // import.
  fs::remove(mesh);  // so is one whose files went missing
  EXPECT_NE(RunImporter(args).find("props: 1 imported, 0 unchanged, 1 left out"), std::string::npos);
  EXPECT_TRUE(fs::exists(mesh));
}

}  // namespace
