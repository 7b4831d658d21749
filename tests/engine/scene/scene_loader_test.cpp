// The scene loader: a table of small bad inputs (each logs a line naming the
// file, the object and the field, skips only the bad part and loads the
// rest), and the good paths: templates with overrides, references by id.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/mesh_renderer.h"
#include "engine/scene/world.h"
#include "tests/support/probes.h"
#include "tests/support/test_engine.h"

namespace {

using knk_test::Probe;
using Lines = std::vector<std::string>;

// Loads scene JSON, mostly written inline, and checks both the world that results and the exact
// error lines in the log. SceneLoader gives a test its own probe scope and engine; BadScenes adds
// Run, which loads a bad fragment next to a known good object and compares the log with the lines
// the row expects. Rows of one table share a world, so Run clears the log before a load and
// destroys the roots after it. The later tests load through SceneLoader directly: refused JSON,
// templates with overrides and binds, references by id, transforms, and templates that refer to
// themselves.
const std::string kResources = std::string(KNK_TEST_FIXTURES) + "/resources/";

// The helpers are public because the check lambdas call them through a SceneLoader&, where C++
// would refuse access to protected members even inside a derived test.
class SceneLoader : public ::testing::Test {
 public:
  SceneLoader() { eng_.engine().time().fixedDeltaTime = 0; }
  // A path joins names with slashes, as in "Panel/Button". An inactive object is not found,
  // although it is loaded: see "Off" in the transform test.
  engine::GameObject* Find(const char* path) { return eng_.world().Find(path); }
  // Null means either that no object has this path or that the object carries no probe.
  Probe* ProbeOf(const char* path) {
    engine::GameObject* o = Find(path);
    return o ? o->GetComponent<Probe>() : nullptr;
  }
  // Keeps only lines of level Error, in the order they were logged. The result is a copy, so
  // clearing the log later does not change it.
  Lines Errors() {
    Lines out;
    for (const auto& l : eng_.log().lines())
      if (l.level == engine::LogLevel::Error) out.push_back(l.text);
    return out;
  }

 protected:
  // Declared before the engine, so it is built first and destroyed last: the engine's own teardown
  // still runs inside the probe scope.
  knk_test::ProbeScope probes_;
  knk_test::TestEngine eng_;
};

// The objects text is pasted unchanged in front of the good object, so it may hold several entries
// with commas between them but must not end with a comma. A row without a check leaves the
// function empty and Run skips it.
struct BadCase {
  const char* name;
  const char* objects;  // entries of "objects", loaded next to a good object
  Lines errors;         // every error logged, in order
  std::function<void(SceneLoader&)> check = {};
};

class BadScenes : public SceneLoader {
 protected:
  // Runs one row from a clean log to an empty world. Rows depend on that clean-up, because many of
  // them reuse the name "Cup" and paths are looked up by name.
  void Run(const BadCase& c) {
    SCOPED_TRACE(c.name);
    eng_.log().Clear();
    // The good object goes last. Finding it proves that the loader went on past the bad entries,
    // and the row's own entries keep their indexes, so the first is still objects[0] in a message.
    std::string text = std::string(R"({"objects": [)") + c.objects +
                       R"(, {"name": "Good", "components": [{"type": "TestProbe", "fields": {"number": 11}}]}]})";
    engine::BuildResult built = eng_.Load(text, "bad.json");
    // Compares the whole list, so a missing line, an extra line or a different order fails as well
    // as a different wording.
    EXPECT_EQ(Errors(), c.errors);
    // The file's own count: lines about it (a template's loader logs about its own file).
    EXPECT_EQ(built.errors, std::count_if(c.errors.begin(), c.errors.end(),
                                          [](const std::string& e) { return e.rfind("bad.json: ", 0) == 0; }));
    Probe* good = ProbeOf("Good");
    // A failed ASSERT returns from Run only; the caller's loop still goes on to its next row.
    ASSERT_NE(good, nullptr) << "the rest of the file loads";
    EXPECT_EQ(good->number, 11);
    // Must come before the roots are destroyed, since the checks look up live objects. The loop
    // after it walks a copy of the root list, so destroying a root cannot disturb the iteration.
    if (c.check) c.check(*this);
    // Clear the scene for the next case.
    for (engine::GameObject* root : std::vector<engine::GameObject*>(eng_.world().roots()))
      eng_.world().DestroyImmediate(*root);
  }
};

const std::string kCup = "bad.json: object 'Cup'";
// Built from kCup, so it must stay below it: globals of one source file are initialised in the
// order of their definitions.
const std::string kCupProbe = kCup + ", component 'TestProbe'";

// An unknown component or field costs only itself, and a value of the wrong type leaves that field
// at the probe's default, which the checks show to be 7 for number, 1, 2, 3 for list and 0 to 1
// for span.
TEST_F(BadScenes, ComponentsAndFields) {
  // Lists and records are all or nothing. In [4, "x"] element 1 fails, counting from 0, and the 4
  // is dropped too, so the list stays 1, 2, 3. In the same way a span with a good "from" of 5 and
  // a bad "to" stays 0 to 1, not 5 to 1.
  const BadCase cases[] = {
      {"unknown component type", R"({"name": "Cup", "components": [{"type": "Teapot"}, {"type": "TestProbe"}]})",
       {kCup + ", component 'Teapot': unknown component type (skipped)"},
       [](SceneLoader& t) { EXPECT_EQ(t.Find("Cup")->components().size(), 1u); }},
      {"component without a type", R"({"name": "Cup", "components": [{"fields": {}}, 3]})",
       {kCup + ", component 0: needs a \"type\" (skipped)", kCup + ", component 1: expected an object (skipped)"}},
      {"unknown field", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"colour": 1, "number": 5}}]})",
       {kCupProbe + ", field 'colour': no such field (ignored)"},
       [](SceneLoader& t) { EXPECT_EQ(t.ProbeOf("Cup")->number, 5); }},
      {"wrong field type", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"number": "five", "ratio": 2}}]})",
       {kCupProbe + ", field 'number': expected an integer, found a string (the default is kept)"},
       [](SceneLoader& t) {
         // Both fields sit in one object: number is refused and keeps 7, while ratio, written
         // after it, is still set. The JSON integer 2 is accepted for ratio.
         EXPECT_EQ(t.ProbeOf("Cup")->number, 7);
         EXPECT_FLOAT_EQ(t.ProbeOf("Cup")->ratio, 2);
       }},
      {"integer out of range", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"number": 5000000000}}]})",
       {kCupProbe + ", field 'number': the integer 5000000000 is out of range (the default is kept)"},
       [](SceneLoader& t) { EXPECT_EQ(t.ProbeOf("Cup")->number, 7); }},
      {"a list with one bad element", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"list": [4, "x"]}}]})",
       {kCupProbe + ", field 'list': element 1: expected an integer, found a string (the default is kept)"},
       [](SceneLoader& t) { EXPECT_EQ(t.ProbeOf("Cup")->list, (std::vector<int>{1, 2, 3})); }},
      {"a record with one bad field", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"span": {"from": 5, "to": "x"}}}]})",
       {kCupProbe + ", field 'span': field 'to': expected a number, found a string (the default is kept)"},
       [](SceneLoader& t) { EXPECT_EQ(t.ProbeOf("Cup")->span, (knk_test::Span{0, 1})); }},
      {"a record with an unknown field", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"span": {"to": 4, "mid": 2}}}]})",
       {kCupProbe + ", field 'span': TestSpan has no field 'mid' (the default is kept)"},
       [](SceneLoader& t) { EXPECT_EQ(t.ProbeOf("Cup")->span, (knk_test::Span{0, 1})); }},
      {"bad enabled flag", R"({"name": "Cup", "components": [{"type": "TestProbe", "enabled": "no"}]})",
       {kCupProbe + ": \"enabled\": expected true or false, found a string"},
       [](SceneLoader& t) { EXPECT_TRUE(t.ProbeOf("Cup")->enabled()); }},
  };
  for (const BadCase& c : cases) Run(c);
}

// The messages show two kinds of fault. A value with the wrong shape, such as -3 or a list for a
// single reference, keeps the default; a well-formed id that leads nowhere suitable leaves the
// reference empty.
TEST_F(BadScenes, References) {
  // Shape faults are logged before lookup faults: in the row with {"in": 10, "id": 99}, the error
  // for peer comes first although target is written first. Objects and components share one set of
  // ids, so a component with id 1 on an object with id 1 counts as a duplicate. A bad or repeated
  // id costs only the id; the object itself still loads.
  const BadCase cases[] = {
      {"dangling id", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"target": 99, "peer": 98}}]})",
       {kCupProbe + ", field 'target': refers to id 99, which is not in the file (left empty)",
        kCupProbe + ", field 'peer': refers to id 98, which is not in the file (left empty)"},
       [](SceneLoader& t) {
         EXPECT_FALSE(t.ProbeOf("Cup")->target);
         EXPECT_FALSE(t.ProbeOf("Cup")->peer);
       }},
      {"component of the wrong type",
       R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"peer": 5}}]},
          {"id": 6, "name": "Lamp", "components": [{"type": "MeshRenderer", "id": 5}]},
          {"name": "Mat", "components": [{"type": "TestProbe", "fields": {"peer": 6}}]})",
       {kCupProbe + ", field 'peer': id 5 does not refer to a TestProbe (left empty)",
        "bad.json: object 'Mat', component 'TestProbe', field 'peer': id 6 does not refer to a TestProbe (left empty)"},
       [](SceneLoader& t) {
         // Two ways to miss: 5 is the id of a MeshRenderer, not of a probe, and 6 is the id of an
         // object that has no probe. Id 5 stands later in the file than the reference to it, so
         // the lookup cannot depend on file order.
         EXPECT_FALSE(t.ProbeOf("Cup")->peer);
         EXPECT_FALSE(t.ProbeOf("Mat")->peer);
       }},
      {"a reference that is no id", R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"target": -3, "peer": [1]}}]})",
       {kCupProbe + ", field 'target': expected an object id (or null), found an integer (the default is kept)",
        kCupProbe + ", field 'peer': expected an object id (or null), found a list (the default is kept)"}},
      {"a list of references with a bad element",
       R"({"id": 2, "name": "Cup", "components": [{"type": "TestProbe", "fields": {"targets": [2, true]}}]})",
       {kCupProbe + ", field 'targets': element 1: expected an object id (or null), found a bool (the default is kept)"},
       [](SceneLoader& t) { EXPECT_TRUE(t.ProbeOf("Cup")->targets.empty()); }},
      {"an id used twice",
       R"({"id": 1, "name": "Cup", "components": [{"type": "TestProbe", "id": 1}]},
          {"id": 1, "name": "Second", "components": [{"type": "TestProbe", "fields": {"target": 1}}]})",
       {"bad.json: object 'Cup', component 'TestProbe': id 1 is used twice in the file (the second is ignored)",
        "bad.json: object 'Second': id 1 is used twice in the file (the second is ignored)"},
       [](SceneLoader& t) { EXPECT_EQ(t.ProbeOf("Second")->target.get(), t.Find("Cup")); }},
      {"an id that is no positive integer", R"({"id": "one", "name": "Cup"}, {"id": 0, "name": "Zero"})",
       {kCup + ": \"id\" must be a positive integer", "bad.json: object 'Zero': \"id\" must be a positive integer"},
       [](SceneLoader& t) { EXPECT_NE(t.Find("Zero"), nullptr); }},
      {"a field given twice",
       R"({"id": 2, "name": "Cup", "components": [{"type": "TestProbe", "fields": {"targets": [2], "targets": [2, 2, 2, 2, 2]}}]})",
       {kCupProbe + ", field 'targets': given more than once (the first is kept)"},
       [](SceneLoader& t) {
         // The first list has one entry and the second has five, so a size of 1 shows that the
         // second neither replaced the first (5) nor was added to it (6).
         ASSERT_EQ(t.ProbeOf("Cup")->targets.size(), 1u);
         EXPECT_EQ(t.ProbeOf("Cup")->targets[0].get(), t.Find("Cup"));
       }},
      {"into an object that is no template copy",
       R"({"id": 5, "name": "Cup", "components": [{"type": "TestProbe", "fields": {"target": {"in": 5, "id": 1}}}]})",
       {kCupProbe + ", field 'target': id 5 is not a template copy (left empty)"},
       [](SceneLoader& t) { EXPECT_FALSE(t.ProbeOf("Cup")->target); }},
      {"into a template copy, at an id its template lacks",
       R"({"id": 10, "name": "Panel", "template": "Panel", "bind": {"owner": 10, "sound": 10}},
          {"name": "Cup", "components": [{"type": "TestProbe", "fields": {"target": {"in": 10, "id": 99}, "peer": {"in": 10}}}]})",
       {kCupProbe + ", field 'peer': expected an object id, {\"in\": id, \"id\": id} or null, found an object (the default is kept)",
        kCupProbe + ", field 'target': the template of id 10 has no id 99 (left empty)"},
       [](SceneLoader& t) { EXPECT_FALSE(t.ProbeOf("Cup")->target); }},
      {"a template copy whose slots are not all bound",
       R"({"id": 10, "name": "Panel", "template": "Panel", "bind": {"sound": 77, "lamp": 10}})",
       {"bad.json: object 'Panel': the template's slot \"owner\" is not bound (left empty)",
        "bad.json: object 'Panel': slot \"sound\" must be bound to the id of an object in the file (left empty)",
        "bad.json: object 'Panel': the template has no slot \"lamp\" (ignored)"},
       [](SceneLoader& t) {
         EXPECT_FALSE(t.ProbeOf("Panel")->target) << "not the template's stand-in";
         // The button's list holds the sound slot, the owner slot and the id of the template's
         // root, in that order. A slot that is not bound leaves an empty entry instead of
         // shortening the list, so the positions of the others stay fixed.
         const auto& targets = t.ProbeOf("Panel/Button")->targets;
         ASSERT_EQ(targets.size(), 3u);
         EXPECT_FALSE(targets[0]);
         EXPECT_FALSE(targets[1]);
         EXPECT_EQ(targets[2].get(), t.Find("Panel"));  // the copy's own id still works
       }},
      {"slots and binds outside templates",
       R"({"name": "Cup", "bind": {"owner": 1}, "components": [{"type": "TestProbe", "fields": {"target": {"slot": "owner"}}}]})",
       {kCup + ": \"bind\" is for template copies only (ignored)",
        kCupProbe + ", field 'target': a slot (\"owner\") is for templates only (the default is kept)"}},
  };
  for (const BadCase& c : cases) Run(c);
}

// How much is lost depends on the fault. An object that is skipped takes its children with it, as
// "Lost" and "Kid" show; a bad layer, transform value or override costs only that value.
TEST_F(BadScenes, ObjectsLayersAndTemplates) {
  // This line starts with "Template" and not with "bad.json: ", so Run leaves it out of the count:
  // the row that uses it expects two lines in the log but built.errors equal to 1.
  const std::string notFound = "Template \"NoSuch\" not found (" + kResources + "NoSuch.json)";
  const BadCase cases[] = {
      {"an entry that is not an object", R"(5, {"name": "Cup", "children": ["x", {"name": "Kid"}]})",
       {"bad.json: objects[0] is an integer, not an object (skipped)",
        "bad.json: Cup child 0 is a string, not an object (skipped)"},
       [](SceneLoader& t) { EXPECT_NE(t.Find("Cup/Kid"), nullptr); }},
      {"a name that is not a string", R"({"name": 5, "children": [{"name": "Lost"}]})",
       {"bad.json: objects[0]: \"name\" must be a string (object skipped)"},
       [](SceneLoader& t) { EXPECT_EQ(t.Find("Lost"), nullptr); }},
      {"a layer name that does not exist", R"({"name": "Cup", "layer": "Teacups"}, {"name": "Ui", "layer": "UI"})",
       {kCup + ": \"layer\": no layer is named \"Teacups\""},
       [](SceneLoader& t) {
         // An unknown layer name leaves the object on layer 0, while the known name "UI" in the
         // same file gives 5.
         EXPECT_EQ(t.Find("Cup")->layer(), 0);
         EXPECT_EQ(t.Find("Ui")->layer(), 5);
       }},
      {"a layer number out of range", R"({"name": "Cup", "layer": 32})", {kCup + ": \"layer\": a layer must be from 0 to 31"}},
      {"bad transform values", R"({"name": "Cup", "position": [1, 2], "rotation": "up", "scale": {"x": 1}, "active": 3})",
       {kCup + ": \"position\": expected [x, y, z], found a list",
        kCup + ": \"rotation\": expected Euler angles [x, y, z] or a quaternion [x, y, z, w], found a string",
        kCup + ": \"scale\": expected [x, y, z], found an object", kCup + ": \"active\": expected true or false, found an integer"},
       [](SceneLoader& t) {
         // All four bad values are reported in one load, and position and scale keep their
         // defaults. A scale given as {"x": 1} is refused whole, so not even its x is used.
         EXPECT_EQ(t.Find("Cup")->transform().localPosition(), engine::Vec3{});
         EXPECT_EQ(t.Find("Cup")->transform().localScale(), engine::Vec3::one());
       }},
      {"an unknown key", R"({"name": "Cup", "colour": "red"})", {kCup + ": unknown key \"colour\" (ignored)"}},
      {"a template that does not exist", R"({"name": "Cup", "template": "NoSuch", "children": [{"name": "Kid"}]})",
       {notFound, kCup + ": template \"NoSuch\" could not be loaded (object skipped)"},
       [](SceneLoader& t) { EXPECT_EQ(t.Find("Kid"), nullptr); }},
      {"a template path that leaves the content folder", R"({"name": "Cup", "template": "../scenes/flow/scenes/Next"})",
       {"Template \"resources/../scenes/flow/scenes/Next\" leaves the content folder",
        kCup + ": template \"../scenes/flow/scenes/Next\" could not be loaded (object skipped)"},
       [](SceneLoader& t) { EXPECT_EQ(t.Find("N"), nullptr); }},
      {"a template field that leaves the content folder",
       R"({"name": "Cup", "components": [{"type": "TestProbe", "fields": {"target": "../../secret"}}]})",
       {"Template \"resources/../../secret\" leaves the content folder",
        kCupProbe + ", field 'target': template \"../../secret\" could not be loaded (the default is kept)"}},
      {"overrides of a component the object lacks", R"({"name": "Cup", "template": "Cup", "overrides": {"MeshRenderer": {"mesh": "Ball"}}})",
       {kCup + ": overrides: the object has no MeshRenderer component"},
       [](SceneLoader& t) { EXPECT_NE(t.Find("Cup/Handle"), nullptr); }},
      {"overrides with a bad field", R"({"name": "Cup", "template": "Cup", "overrides": {"TestProbe": {"number": [], "ratio": 4}}})",
       {kCupProbe + ", field 'number': expected an integer, found a list (the default is kept)"},
       [](SceneLoader& t) {
         // For an override, the default that is kept is the value the copy already has: 3 from the
         // template, not the 7 of a fresh probe.
         EXPECT_EQ(t.ProbeOf("Cup")->number, 3);  // the template's value
         EXPECT_FLOAT_EQ(t.ProbeOf("Cup")->ratio, 4);
       }},
  };
  for (const BadCase& c : cases) Run(c);
}

// A file that does not parse builds nothing, not even the objects that come before the fault, so
// both the result and the world must have no roots.
TEST_F(SceneLoader, MalformedJsonIsRefusedWholeWithItsLineAndColumn) {
  const struct {
    const char* text;
    const char* where;
  } cases[] = {
      {"{\"objects\": [\n  {\"name\": \"Cup\",}\n]}", "parse error at line 2, column 18"},
      {"{\"objects\": [\n\n  {\"name\": \"Cup\"}", "parse error at line 3, column 18"},
      {"", "parse error at line 1, column 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    eng_.log().Clear();
    engine::BuildResult built = eng_.Load(c.text, "broken.json");
    EXPECT_TRUE(built.roots.empty());
    ASSERT_EQ(Errors().size(), 1u);
    // Only the start is compared, up to the position; the rest of the parser's message may vary.
    // The full line is printed if the check fails.
    const std::string prefix = std::string("broken.json: not valid JSON: ") + c.where;
    EXPECT_EQ(Errors()[0].substr(0, prefix.size()), prefix) << Errors()[0];
    EXPECT_TRUE(eng_.world().roots().empty());
  }
  eng_.log().Clear();
  // This text is valid JSON, but its top level is a list, so it is refused for its shape and the
  // message gives no position.
  eng_.Load(R"([{"name": "Cup"}])", "list.json");
  EXPECT_EQ(Errors(), Lines{"list.json: expected an object with a list \"objects\""});
}

TEST_F(SceneLoader, ATemplatePlacedWithOverridesAndChildren) {
  // References run both ways: the override on MyCup names probe 4, which is defined further down,
  // and that probe names object 1 above it. Overrides are therefore able to use the scene's ids
  // like ordinary fields.
  engine::BuildResult built = eng_.Load(R"({"objects": [
    {"id": 1, "name": "MyCup", "template": "Cup", "position": [1, 0, 0], "layer": 5,
     "overrides": {"TestProbe": {"number": 9, "peer": 4}},
     "children": [{"name": "Saucer"}]},
    {"name": "Table", "components": [{"type": "TestProbe", "id": 4, "fields": {"label": "TableProbe", "target": 1}}]},
    {"name": "Shelf", "template": "Props/Mug"}
  ]})");
  ASSERT_EQ(built.errors, 0) << ::testing::PrintToString(eng_.log().Texts());
  engine::GameObject* cup = Find("MyCup");
  ASSERT_NE(cup, nullptr);
  EXPECT_EQ(cup->layer(), 5);
  EXPECT_EQ(cup->transform().localPosition(), (engine::Vec3{1, 0, 0}));
  ASSERT_EQ(cup->transform().childCount(), 2);
  EXPECT_EQ(cup->transform().GetChild(0)->gameObject().name(), "Handle");  // the template's own child first
  EXPECT_EQ(cup->transform().GetChild(1)->gameObject().name(), "Saucer");

  Probe* p = cup->GetComponent<Probe>();
  EXPECT_EQ(p->label, "CupProbe");  // from the template
  EXPECT_EQ(p->number, 9);          // overridden
  EXPECT_EQ(p->target.get(), &cup->transform().GetChild(0)->gameObject());  // the copy's handle, not the template's
  EXPECT_EQ(p->peer.get(), ProbeOf("Table"));
  // Id 1 was given to the placed object, so it leads to the copy in the scene and not to the
  // template it came from.
  EXPECT_EQ(ProbeOf("Table")->target.get(), cup);

  // The template itself is unchanged, and a template may refer to another.
  engine::GameObject* original = eng_.engine().resources().LoadTemplate("Cup");
  EXPECT_EQ(original->GetComponent<Probe>()->number, 3);
  EXPECT_EQ(ProbeOf("Shelf")->label, "MugProbe");
  // A template named in a field gives the template itself, not a placed copy. The equal pointers
  // also show that asking for "Cup" again returns the object that was loaded before.
  EXPECT_EQ(ProbeOf("Shelf")->target.get(), original);

  // Placed templates take part in the scene's lifecycle like the rest.
  Lines calls = knk_test::TakeCalls();
  // Objects wake in file order, each with its Awake directly followed by its OnEnable. "CupProbe"
  // appears once although the template holds a probe with the same label, so templates do not wake
  // themselves. No frame has been stepped yet, hence no Start.
  EXPECT_EQ(calls, (Lines{"CupProbe.Awake", "CupProbe.OnEnable", "TableProbe.Awake", "TableProbe.OnEnable",
                          "MugProbe.Awake", "MugProbe.OnEnable"}));
}

// A template shared by many scenes (a level's screens): the scene reaches
// into each copy by the template's own ids, and each copy's slots point at
// the scene's objects that its "bind" names.
TEST_F(SceneLoader, ScenesReachIntoTemplateCopiesAndBindTheirSlots) {
  // In {"in": 10, "id": 4}, "in" is the scene's id for the copy and "id" is a number from the
  // template's own file. The same inner ids can thus be used with 10 and with 11 and lead to
  // different objects.
  engine::BuildResult built = eng_.Load(R"({"objects": [
    {"name": "Reader", "components": [{"type": "TestProbe",
      "fields": {"peer": {"in": 10, "id": 4}, "target": {"in": 11, "id": 3}, "targets": [{"in": 10, "id": 1}, {"in": 11, "id": 2}]}}]},
    {"id": 10, "name": "Left", "template": "Panel", "bind": {"owner": 20, "sound": 21}},
    {"id": 11, "name": "Right", "template": "Panel", "bind": {"owner": 21, "sound": 20}},
    {"id": 20, "name": "Manager"},
    {"id": 21, "name": "Sound"}
  ]})");
  ASSERT_EQ(built.errors, 0) << ::testing::PrintToString(eng_.log().Texts());
  Probe* reader = ProbeOf("Reader");
  EXPECT_EQ(reader->peer.get(), ProbeOf("Left/Button"));
  EXPECT_EQ(reader->target.get(), Find("Right/Button"));
  ASSERT_EQ(reader->targets.size(), 2u);
  EXPECT_EQ(reader->targets[0].get(), Find("Left"));
  EXPECT_EQ(reader->targets[1].get(), Find("Right"));  // a component's id: its object

  struct Copy {
    const char* root;
    const char* owner;
    const char* sound;
  };
  // Right binds the same two objects as Left but the other way round, so binds that leaked from
  // one copy to the other would show up here.
  for (const Copy& c : {Copy{"Left", "Manager", "Sound"}, Copy{"Right", "Sound", "Manager"}}) {
    SCOPED_TRACE(c.root);
    const std::string button = std::string(c.root) + "/Button";
    EXPECT_EQ(ProbeOf(c.root)->target.get(), Find(c.owner));
    Probe* b = ProbeOf(button.c_str());
    EXPECT_EQ(b->peer.get(), ProbeOf(c.root));  // references inside the copy stay inside it
    ASSERT_EQ(b->targets.size(), 3u);
    EXPECT_EQ(b->targets[0].get(), Find(c.sound));
    EXPECT_EQ(b->targets[1].get(), Find(c.owner));
    EXPECT_EQ(b->targets[2].get(), Find(c.root));
  }
  // The template keeps its stand-ins: the next scene binds its own copy afresh.
  engine::GameObject* original = eng_.engine().resources().LoadTemplate("Panel");
  EXPECT_NE(original->GetComponent<Probe>()->target.get(), Find("Manager"));
}

TEST_F(SceneLoader, AnObjectIdInAComponentFieldMeansItsFirstComponentOfThatType) {
  // The id 2 belongs to Shelf, whose first component is a MeshRenderer. The peer field needs a
  // TestProbe, so that one is passed over and the probe labelled "first" is taken.
  engine::BuildResult built = eng_.Load(R"({"objects": [
    {"name": "Reader", "components": [{"type": "TestProbe", "fields": {"peer": 2, "target": 3, "targets": [2, null, 3]}}]},
    {"id": 2, "name": "Shelf", "components": [
      {"type": "MeshRenderer"},
      {"type": "TestProbe", "fields": {"label": "first"}},
      {"type": "TestProbe", "fields": {"label": "second"}}]},
    {"name": "Box", "components": [{"type": "MeshRenderer", "id": 3,
      "fields": {"color": "#FF000080", "localBounds": {"center": [0, 1, 0], "extents": {"x": 1, "y": 2, "z": 3}}}}]}
  ]})");
  ASSERT_EQ(built.errors, 0) << ::testing::PrintToString(eng_.log().Texts());
  Probe* reader = ProbeOf("Reader");
  ASSERT_TRUE(reader->peer);
  EXPECT_EQ(reader->peer->label, "first");
  EXPECT_EQ(reader->target.get(), Find("Box"));  // a component's id in an object field: its object
  ASSERT_EQ(reader->targets.size(), 3u);
  EXPECT_EQ(reader->targets[0].get(), Find("Shelf"));
  // A null in the list is a valid empty reference: it logs nothing and keeps its place, so Box
  // stays at index 2.
  EXPECT_FALSE(reader->targets[1]);
  EXPECT_EQ(reader->targets[2].get(), Find("Box"));

  auto* box = Find("Box")->GetComponent<engine::MeshRenderer>();
  EXPECT_FLOAT_EQ(box->color.r, 1);
  EXPECT_FLOAT_EQ(box->color.g, 0);
  // The colour text is read as red, green, blue, alpha, two hex digits each. The last pair, 80, is
  // 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(box->color.a, 128.0f / 255.0f, 1e-6f);
  // A vector in a component field may be written as an object with x, y and z, as here, or as a
  // list, as for "center".
  EXPECT_EQ(box->localBounds.extents, (engine::Vec3{1, 2, 3}));
}

TEST_F(SceneLoader, TransformValuesAndLayersByNameOrNumber) {
  // Three numbers are Euler angles in degrees and four are a quaternion in the order x, y, z, w. A
  // turn of 90 degrees about y has a half angle of 45, and both its sine and cosine are 0.7071068,
  // so the first two objects must face the same way.
  eng_.Load(R"({"objects": [
    {"name": "Euler", "rotation": [0, 90, 0], "layer": "Water", "tag": "Player"},
    {"name": "Quat", "rotation": [0, 0.7071068, 0, 0.7071068], "scale": [1, 2, 3], "layer": 31},
    {"name": "Off", "active": false}
  ]})");
  // Stricter than checking for errors: a line of any level fails the test.
  EXPECT_TRUE(eng_.log().lines().empty()) << ::testing::PrintToString(eng_.log().Texts());
  engine::GameObject* e = Find("Euler");
  engine::GameObject* q = Find("Quat");
  EXPECT_LT(engine::Quat::Angle(e->transform().localRotation(), q->transform().localRotation()), 1e-3f);
  EXPECT_EQ(e->layer(), 4);
  EXPECT_EQ(e->tag(), "Player");
  // 31 is the highest layer; the table of bad cases shows that 32 is refused.
  EXPECT_EQ(q->layer(), 31);
  EXPECT_EQ(q->transform().localScale(), (engine::Vec3{1, 2, 3}));
  EXPECT_EQ(Find("Off"), nullptr);
  // Counts "Off" too, so the lookup that failed was due to its being inactive and not to its being
  // dropped.
  EXPECT_EQ(eng_.world().roots().size(), 3u);
}

// Templates that contain or refer to themselves are refused, not followed
// for ever; a template file with two roots keeps the first.
TEST_F(SceneLoader, TemplatesThatContainThemselvesOrHaveTwoRoots) {
  engine::Resources& res = eng_.engine().resources();
  engine::GameObject* loop = res.LoadTemplate("Loop");
  ASSERT_NE(loop, nullptr);
  // Only the child that would repeat the template is left out; the root that holds it still loads.
  EXPECT_EQ(loop->transform().childCount(), 0);
  // The inner refusal is logged first, followed by the object that asked for the template.
  EXPECT_EQ(Errors(), (Lines{"Template \"Loop\" refers to itself (" + kResources + "Loop.json)",
                             kResources + "Loop.json: object 'Again': template \"Loop\" could not be loaded (object skipped)"}));

  // Without this, Errors() would still return the lines of the template before.
  eng_.log().Clear();
  engine::GameObject* spawner = res.LoadTemplate("Spawner");
  ASSERT_NE(spawner, nullptr);
  // Here the template names itself in a field and not as a child, so only that field is lost;
  // number is still read.
  EXPECT_EQ(spawner->GetComponent<Probe>()->number, 1);
  EXPECT_EQ(Errors(), (Lines{"Template \"Spawner\" refers to itself (" + kResources + "Spawner.json)",
                             kResources + "Spawner.json: object 'Spawner', component 'TestProbe', field 'target': "
                                          "template \"Spawner\" could not be loaded (the default is kept)"}));

  eng_.log().Clear();
  engine::GameObject* two = res.LoadTemplate("TwoRoots");
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->name(), "Kept");
  EXPECT_EQ(Errors(), (Lines{kResources + "TwoRoots.json: a template has one root object; only the first is used"}));
}

}  // namespace
