// A small hidden-object level for the spine's tests, built to the shape a
// case needs: the camera, a point light before the directional one, the
// state machine, the level controller with its variants, and the in-game
// canvas with every panel the level switches.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/canvas_manager.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"
#include "game/hidden/timer.h"
#include "tests/support/test_engine.h"

namespace spine_test {

// Turns a few numbers into a playable level and gives the tests handles to drive it. A LevelShape
// goes through LevelScene, which writes it out as JSON; Level loads that text into its own engine
// and finds the controller, canvas and timer in it. SpineTest resets the static state that
// outlives an engine, and SpineLoadProbe notes which scene would be loaded instead of loading it.
// Prefs and engine settings have to be in place before the load, so Level takes them in its
// constructor.
struct LevelShape {
  int levelType = 0;
  std::vector<int> childrenPerVariant{6, 6};
  int objectsToBeFound = 3;
  float levelTime = 90;
  float childScale = 1;    // of every candidate object
  bool withGuide = false;  // a tutorial guide object set on the state machine
};

// Ids: variant v's environment 100 + v, its set 200 + v, its child i
// 1000 + 100 × v + i (named "Obj<v>_<i>").
inline std::string LevelScene(const LevelShape& s) {
  // One pass over the variants fills four fragments that must stay in step: entry v of the sets,
  // environments, set ids and icons all belong to variant v. The comma goes before every entry but
  // the first, as JSON allows none at the end.
  std::string sets, envs, parents, icons;
  static const char* kIcons[] = {"Icons/Cup", "Icons/Key", "Icons/Duck"};
  for (size_t v = 0; v < s.childrenPerVariant.size(); ++v) {
    const std::string vs = std::to_string(v);
    std::string children;
    for (int i = 0; i < s.childrenPerVariant[v]; ++i) {
      const std::string scale = std::to_string(s.childScale);
      // Variant 1's child 2 gets 1000 + 100 + 2 = 1102. A variant can hold at most 100 children,
      // because child 100 of variant 0 would take the id of child 0 of variant 1.
      children += std::string(i ? "," : "") + R"({"id": )" + std::to_string(1000 + 100 * v + i) +
                  R"(, "name": "Obj)" + vs + "_" + std::to_string(i) + R"(", "active": false, "position": [)" +
                  std::to_string(i) + R"(, 0, 0], "scale": [)" + scale + "," + scale + "," + scale +
                  R"(], "components": [{"type": "MeshRenderer", "fields": {"mesh": "Cube", "materials": ["Wood"]}}, {"type": "BoxCollider"}],
                     "children": [{"name": "Ghost", "active": false}]})";
    }
    // Environments, sets and candidates all start inactive, so one that a test finds active was
    // switched on by the level.
    envs += std::string(v ? "," : "") + R"({"id": )" + std::to_string(100 + v) + R"(, "name": "Env)" + vs +
            R"(", "active": false})";
    sets += std::string(v ? "," : "") + R"({"id": )" + std::to_string(200 + v) + R"(, "name": "Set)" + vs +
            R"(", "active": false, "children": [)" + children + "]}";
    parents += std::string(v ? "," : "") + std::to_string(200 + v);
    // With more than three variants the icons repeat: variant 3 gets the cup again.
    icons += std::string(v ? "," : "") + "\"" + kIcons[v % 3] + "\"";
  }
  std::string envIds;
  for (size_t v = 0; v < s.childrenPerVariant.size(); ++v) envIds += std::string(v ? "," : "") + std::to_string(100 + v);
  // The components refer to objects by id, also to ones further down, as levelComplete does to 47,
  // the Win panel; a changed id must be changed in both places. The shape needs at least one
  // variant, since with none the comma between envs and sets would stand alone and break the JSON.
  // The Guide object is always present, but userGuide points to it only when withGuide is set.
  return R"({"objects": [
    {"id": 1, "name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -10],
     "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 5}}]},
    {"id": 2, "name": "Lamp", "components": [{"type": "Light", "fields": {"type": 2}}]},
    {"id": 3, "name": "Sun", "position": [1, 2, 3], "components": [{"type": "Light", "id": 4, "fields": {"type": 1}}]},
    {"id": 5, "name": "Second Sun", "components": [{"type": "Light", "fields": {"type": 1}}]},
    {"id": 6, "name": "Guide", "active": false, "components": [{"type": "Guide"}]},
    {"id": 10, "name": "Level", "components": [
      {"type": "GameHandler", "fields": {"levelType": )" + std::to_string(s.levelType) +
         R"(, "iconsPrefab": 61, "userGuide": )" + (s.withGuide ? "6" : "null") + R"(}},
      {"type": "Level_Handler", "fields": {"multipleObjectsParent": [)" + parents +
         R"(], "multipleEnvParent": [)" + envIds + R"(], "multipleObjectsIcons": [)" + icons +
         R"(], "findableObjects": 10, "icon_": ["", "", ""], "objectsToBeFound": )" +
         std::to_string(s.objectsToBeFound) + R"(, "levelTime": )" + std::to_string(s.levelTime) + R"(}}]},
    )" + envs + "," + sets + R"(,
    {"id": 40, "name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "CanvasManager", "fields": {"levelComplete": 47, "levelFailed": 48, "pausePanel": 49, "TimerObj": 42,
        "settings": 50, "hUD": 41, "objective": 45, "revive": 51, "hintParent": 52, "hintPopup": 53,
        "timerText": 44, "objectiveText": 46, "objectiveIcon": 54, "hintPointer": 55}}],
     "children": [
      {"id": 41, "name": "HUD", "children": [
        {"id": 42, "name": "TimerObj", "active": false, "components": [
          {"type": "AudioSource", "id": 43, "fields": {"clip": "Sounds/Tick", "loop": true, "playOnAwake": false}},
          {"type": "Timer", "fields": {"timerAudio": 43}}],
         "children": [{"id": 44, "name": "Clock", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
        {"id": 60, "name": "Icons", "children": [
          {"id": 61, "name": "Icon", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
        {"id": 52, "name": "HintParent"}]},
      {"id": 45, "name": "Objective", "active": false, "children": [
        {"id": 46, "name": "ObjectiveText", "components": [{"type": "Text"}]},
        {"id": 54, "name": "ObjectiveIcon", "components": [{"type": "Image"}]}]},
      {"id": 47, "name": "Win", "active": false},
      {"id": 48, "name": "Lose", "active": false},
      {"id": 49, "name": "Pause", "active": false},
      {"id": 50, "name": "Settings", "active": false},
      {"id": 51, "name": "Revive", "active": false},
      {"id": 53, "name": "HintPopup"},
      {"id": 55, "name": "HintPointer", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]}
  ]})";
}

// Records the build indices the loading screen is asked to load.
class SpineLoadProbe : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SpineLoadProbe";
  static void Reflect(engine::Reflector<SpineLoadProbe>& r) { r.Action("LoadLevel", &SpineLoadProbe::LoadLevel); }
  // Static, so tests can read it without holding the component, and inline, so several test files
  // can include this header. It outlives the engine and has to be cleared between cases.
  static inline std::vector<int> requested;
  void LoadLevel(int index) { requested.push_back(index); }
};

// Fresh statics before and after each case (each engine has fresh services).
class SpineTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  // Static and without arguments, so a test with several levels can call it between them. SetUp
  // and TearDown alone run only once per test.
  static void Clean() {
    game::GameHandler::gameState = game::GameState::LevelLoading;
    // The event is static as well; handlers left on it by one level would still be there when the
    // next one finds an object.
    game::Objects_Hidden::OnObjectFound.Clear();
    SpineLoadProbe::requested.clear();
    // Runs at least twice in every test, so registering the same type again has to be harmless.
    engine::Types().Register<SpineLoadProbe>();
  }
};

inline knk_test::TestEngineOptions SpineOptions(uint32_t seed = 1) {
  knk_test::TestEngineOptions o;
  o.contentDir = std::string(KNK_TEST_FIXTURES) + "/spine";
  // The seed fixes the random choices: two levels with the same shape, prefs and seed draw the
  // same objects.
  o.seed = seed;
  return o;
}

// A loaded level, with its build list of `scenes` entries (menu at 1, levels from 2).
struct Level {
  // The order of the steps matters: the engine exists first, because the prefs are written to its
  // store; prepare, the build list and the prefs come next; the load is last, so components
  // already find all of it when they wake.
  explicit Level(const LevelShape& shape = {}, uint32_t seed = 1, int scenes = 6,
                 const std::vector<std::pair<std::string, int>>& prefs = {},
                 const std::function<void(knk_test::TestEngine&)>& prepare = {})
      : engine(SpineOptions(seed)) {
    if (prepare) prepare(engine);
    std::vector<std::string> list;
    // With the default of 6 this gives S0 to S5, which holds levels 1 to 4, level n at index n +
    // 1.
    for (int i = 0; i < scenes; ++i) list.push_back("scenes/S" + std::to_string(i) + ".json");
    engine.engine().scenes().SetBuildList(list);
    for (const auto& [key, value] : prefs) engine::PlayerPrefs::SetInt(key, value);
    // A fatal ASSERT can't be used in a constructor, so a bad scene is only recorded here and the
    // test runs on.
    EXPECT_EQ(engine.Load(LevelScene(shape)).errors, 0) << testing::PrintToString(engine.log().Texts());
    handler = engine.world().FindObjectOfType<game::Level_Handler>();
    screens = engine.world().FindObjectOfType<game::CanvasManager>();
    // The argument includes inactive objects: TimerObj is off until play begins, and the plain
    // search would miss it.
    timer = engine.world().FindObjectOfType<game::Timer>(true);
  }
  // Any object of the scene by name, active or not.
  engine::GameObject* Obj(const std::string& name) const {
    // Searches each root and its children depth first, and the first match wins, so names a test
    // asks for should be unique. An unknown name gives null, which the tests mostly use without a
    // check.
    for (engine::GameObject* root : engine.world().roots())
      if (engine::GameObject* o = FindIn(*root, name)) return o;
    return nullptr;
  }
  static engine::GameObject* FindIn(engine::GameObject& o, const std::string& name) {
    if (o.name() == name) return &o;
    for (engine::Transform* c : o.transform().children())
      if (engine::GameObject* f = FindIn(c->gameObject(), name)) return f;
    return nullptr;
  }
  // The first frame (the level starts) and the second (the chosen objects
  // start), then the objective panel's animation event: play begins.
  void StartPlay() {
    engine.Step(2);
    handler->StartGamePlay();
  }
  std::vector<std::string> HiddenNames() const {
    std::vector<std::string> out;
    for (const auto& h : handler->objs_Hidden) out.push_back(h->gameObject().name());
    return out;
  }
  // Whether a logged line holds `piece`.
  bool LoggedLineWith(const std::string& piece) const {
    for (const std::string& line : engine.log().Texts())
      if (line.find(piece) != std::string::npos) return true;
    return false;
  }
  std::string Clock() const { return screens->timerText->text; }
  // Finds every object still listed, one per frame.
  void FindAll() {
    while (!handler->objs_Hidden.empty()) {
      // The front is read anew each round because a find takes the object off the list; if it did
      // not, the loop would never end. A frame also follows the last find.
      handler->objs_Hidden.front()->ObjectFound();
      engine.Step(1);
    }
  }
  // Mutable so that const helpers such as Obj can use the engine freely. The three pointers below
  // point into its world and own nothing, so they are good only as long as the engine and the
  // loaded scene are.
  mutable knk_test::TestEngine engine;
  game::Level_Handler* handler;
  game::CanvasManager* screens;
  game::Timer* timer;
};

}  // namespace spine_test
