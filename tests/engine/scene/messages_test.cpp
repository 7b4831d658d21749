// Messages by name (SendMessage, BroadcastMessage) and what reflection finds:
// actions and their argument conversions, fields and actions of a base type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "tests/support/test_engine.h"

namespace {

// Each action adds its name and the converted argument to calls, so a test can check both that it
// ran and which value reached it.
class LevelLoader : public engine::Component {
 public:
  // This name identifies the type in the scene text and starts the logged error lines, as in
  // "TestLevelLoader.LoadLevel".
  static constexpr const char* kTypeName = "TestLevelLoader";
  // The strings are the names that SendMessage looks up. The parameter of each method decides
  // which arguments the action accepts.
  static void Reflect(engine::Reflector<LevelLoader>& r) {
    r.Action("LoadLevel", &LevelLoader::LoadLevel)
        .Action("SetVolume", &LevelLoader::SetVolume)
        .Action("SetMuted", &LevelLoader::SetMuted)
        .Action("SetTitle", &LevelLoader::SetTitle)
        .Action("Reset", &LevelLoader::Reset);
  }
  void LoadLevel(int n) { calls.push_back("LoadLevel " + std::to_string(n)); }
  // std::to_string prints a float with six decimals, so a volume of 4 is recorded as "SetVolume
  // 4.000000".
  void SetVolume(float v) { calls.push_back("SetVolume " + std::to_string(v)); }
  void SetMuted(bool b) { calls.push_back(std::string("SetMuted ") + (b ? "true" : "false")); }
  void SetTitle(std::string_view s) { calls.push_back("SetTitle " + std::string(s)); }
  void Reset() { calls.push_back("Reset"); }
  std::vector<std::string> calls;
};

// A base with fields and actions of its own, and a type built on it.
class Mover : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TestMover";
  static void Reflect(engine::Reflector<Mover>& r) {
    r.Field("speed", &Mover::speed).Field("axis", &Mover::axis).Action("Halt", &Mover::Halt);
  }
  void Halt() { speed = 0; }
  // The scene text below uses a speed other than this default, so a field that was not loaded
  // would show.
  float speed = 1;
  engine::Vec3 axis{0, 1, 0};
};

class Rocket : public Mover {
 public:
  static constexpr const char* kTypeName = "TestRocket";
  static void Reflect(engine::Reflector<Rocket>& r) {
    // Base<Mover>() links the two descriptions. Without it "speed", "axis" and "Halt" would not be
    // found through Rocket.
    r.Base<Mover>().Field("fuel", &Rocket::fuel).Action("Refuel", &Rocket::Refuel);
  }
  void Refuel(int amount) { fuel += amount; }
  int fuel = 10;
};

// A component whose first base is not Component: the game's listeners mix
// an interface in front of it.
struct TapListener {
  virtual ~TapListener() = default;
  virtual void Tapped() { ++taps; }
  int taps = 0;
};
// With TapListener first, the Component part usually does not start at the object's own address. A
// Component pointer therefore has to be converted properly, not reinterpreted, before the fields
// and actions of this type are used.
class TapCounter : public TapListener, public engine::Component {
 public:
  static constexpr const char* kTypeName = "TestTapCounter";
  static void Reflect(engine::Reflector<TapCounter>& r) {
    // The scene key "name" fills the member title, so the two names need not match. taps is left
    // out on purpose of the test: it is neither loaded nor copied.
    r.Field("goal", &TapCounter::goal).Field("name", &TapCounter::title).Action("SetGoal", &TapCounter::SetGoal);
  }
  void SetGoal(int g) { goal = g; }
  int goal = 3;
  std::string title = "counter";
};

class Messages : public ::testing::Test {
 protected:
  // The scenes below name these types as text, so they are registered before a test body runs. The
  // fixture is built anew for each test, which repeats the registration.
  Messages() {
    engine::Types().Register<LevelLoader>();
    engine::Types().Register<Mover>();
    engine::Types().Register<Rocket>();
    engine::Types().Register<TapCounter>();
  }
  knk_test::TestEngine eng_;
};

TEST_F(Messages, SendMessageConvertsTheArgumentOrLogsAndSkips) {
  struct Case {
    const char* method;
    engine::ActionArg arg;
    const char* call;   // what the loader records; "" when not called
    const char* error;  // the logged line; "" when none
  };
  // A number is converted only if nothing is lost: 2.0 becomes 2, while 2.5 has a fraction and
  // 1e10 is beyond a 32-bit int. A bool is accepted as an int but not as a float, and an int as a
  // bool but a float not. Strings are never parsed.
  const Case cases[] = {
      {"LoadLevel", 3, "LoadLevel 3", ""},
      {"LoadLevel", 2.0f, "LoadLevel 2", ""},
      {"LoadLevel", true, "LoadLevel 1", ""},
      {"LoadLevel", 2.5f, "", "TestLevelLoader.LoadLevel: takes an int, not the float 2.500000"},
      {"LoadLevel", 1e10f, "", "TestLevelLoader.LoadLevel: takes an int, not the float 10000000000.000000"},
      {"LoadLevel", std::string("3"), "", "TestLevelLoader.LoadLevel: takes an int, not the string \"3\""},
      {"LoadLevel", {}, "", "TestLevelLoader.LoadLevel: takes an int, not nothing"},
      {"SetVolume", 4, "SetVolume 4.000000", ""},
      {"SetVolume", 0.5f, "SetVolume 0.500000", ""},
      {"SetVolume", false, "", "TestLevelLoader.SetVolume: takes a float, not false"},
      {"SetMuted", 1, "SetMuted true", ""},
      {"SetMuted", 0.0f, "", "TestLevelLoader.SetMuted: takes a bool, not the float 0.000000"},
      {"SetTitle", std::string("Cups"), "SetTitle Cups", ""},
      {"SetTitle", 5, "", "TestLevelLoader.SetTitle: takes a string, not the int 5"},
      {"Reset", 9, "Reset", ""},  // an argument the action does not take is dropped
  };
  engine::GameObject& o = eng_.world().CreateObject("Level");
  LevelLoader* loader = o.AddComponent<LevelLoader>();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " with " + engine::DescribeArg(c.arg));
    // All cases share one loader and one log, so both are emptied to keep a case from seeing the
    // results of the one before.
    loader->calls.clear();
    eng_.log().Clear();
    // The result counts the components that ran the action. A refused argument counts as zero,
    // just like a missing action.
    int called = o.SendMessage(c.method, c.arg);
    // The first character of an empty string is the terminating zero, so *c.call is false exactly
    // when no call is expected.
    EXPECT_EQ(called, *c.call ? 1 : 0);
    EXPECT_EQ(loader->calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    if (*c.error) {
      EXPECT_EQ(eng_.log().Texts(), std::vector<std::string>{c.error});
    } else {
      EXPECT_TRUE(eng_.log().lines().empty()) << ::testing::PrintToString(eng_.log().Texts());
    }
  }
}

TEST_F(Messages, OnlyActiveObjectsAndComponentsWithTheActionReceive) {
  engine::GameObject& root = eng_.world().CreateObject("Root");
  engine::GameObject& kid = eng_.world().CreateObject("Kid", &root.transform());
  engine::GameObject& off = eng_.world().CreateObject("Off", &root.transform());
  LevelLoader* a = root.AddComponent<LevelLoader>();
  root.AddComponent<Mover>();  // has no LoadLevel: passed over without a word
  // A second loader on the same object shows that a message goes to every matching component, not
  // just to the first.
  LevelLoader* b = root.AddComponent<LevelLoader>();
  LevelLoader* k = kid.AddComponent<LevelLoader>();
  LevelLoader* x = off.AddComponent<LevelLoader>();
  off.SetActive(false);

  EXPECT_EQ(root.SendMessage("LoadLevel", 4), 2);
  // The three receivers are both loaders on Root and the one on Kid. The broadcast includes the
  // object itself and passes over the inactive Off.
  EXPECT_EQ(root.BroadcastMessage("LoadLevel", 5), 3);
  // Addressing an inactive object directly makes no difference: nothing is called and nothing is
  // logged.
  EXPECT_EQ(off.SendMessage("LoadLevel", 6), 0);
  EXPECT_EQ(root.SendMessage("NoSuchThing"), 0);
  EXPECT_EQ(a->calls, (std::vector<std::string>{"LoadLevel 4", "LoadLevel 5"}));
  EXPECT_EQ(b->calls, a->calls);
  EXPECT_EQ(k->calls, (std::vector<std::string>{"LoadLevel 5"}));
  EXPECT_TRUE(x->calls.empty());
  EXPECT_TRUE(eng_.log().lines().empty()) << ::testing::PrintToString(eng_.log().Texts());
}

TEST_F(Messages, ABaseTypesFieldsAndActionsAreFoundThroughTheDerivedOne) {
  const engine::TypeInfo& rocket = engine::TypeInfo::Of<Rocket>();
  const engine::TypeInfo& mover = engine::TypeInfo::Of<Mover>();
  // Comparing addresses works because there is a single TypeInfo for each type.
  EXPECT_EQ(rocket.base(), &mover);
  EXPECT_TRUE(rocket.IsA(mover));
  EXPECT_FALSE(mover.IsA(rocket));
  ASSERT_NE(rocket.FindField("speed"), nullptr);
  EXPECT_NE(rocket.FindAction("Halt"), nullptr);
  // The lookup goes from a type to its base and never down to a derived type.
  EXPECT_EQ(mover.FindField("fuel"), nullptr);
  std::vector<std::string> fields;
  for (const engine::FieldInfo* f : rocket.AllFields()) fields.push_back(f->name());
  EXPECT_EQ(fields, (std::vector<std::string>{"speed", "axis", "fuel"}));  // base first

  eng_.Load(R"({"objects": [{"name": "Ship", "components": [
    {"type": "TestRocket", "fields": {"speed": 4, "axis": [1, 0, 0], "fuel": 3}}]}]})");
  ASSERT_TRUE(eng_.log().lines().empty()) << ::testing::PrintToString(eng_.log().Texts());
  engine::GameObject& ship = *eng_.world().Find("Ship");
  Rocket* r = ship.GetComponent<Rocket>();
  ASSERT_NE(r, nullptr);
  // Asking for the base type also finds a derived component, both through the template and through
  // the TypeInfo in the next check.
  EXPECT_EQ(ship.GetComponent<Mover>(), r);
  EXPECT_EQ(ship.GetComponent(mover), r);
  EXPECT_FLOAT_EQ(r->speed, 4);
  EXPECT_EQ(r->axis, (engine::Vec3{1, 0, 0}));
  EXPECT_EQ(r->fuel, 3);

  EXPECT_EQ(ship.SendMessage("Refuel", 2), 1);
  EXPECT_EQ(r->fuel, 5);
  // Invoke only schedules the call, even with no delay, so a frame has to run before the speed
  // drops from 4 to 0. The action is found in the base type.
  r->Invoke("Halt", 0);
  eng_.Step();
  EXPECT_FLOAT_EQ(r->speed, 0);

  engine::GameObject& copy = engine::Instantiate(ship);
  Rocket* c = copy.GetComponent<Rocket>();
  // The copy takes the current value, 3 + 2 = 5, not the 3 of the scene text.
  EXPECT_EQ(c->fuel, 5);
  EXPECT_EQ(c->axis, (engine::Vec3{1, 0, 0}));
}

TEST_F(Messages, FieldsAndActionsReachAComponentThatIsNotItsTypesFirstBase) {
  eng_.Load(R"({"objects": [{"name": "Counter", "components": [
    {"type": "TestTapCounter", "fields": {"goal": 8, "name": "taps"}}]}]})");
  ASSERT_TRUE(eng_.log().lines().empty()) << ::testing::PrintToString(eng_.log().Texts());
  engine::GameObject& o = *eng_.world().Find("Counter");
  TapCounter* t = o.GetComponent<TapCounter>();
  ASSERT_NE(t, nullptr);
  // Reading 8 here, instead of the default 3, shows that the loader wrote to the right place in
  // spite of the leading base.
  EXPECT_EQ(t->goal, 8);
  EXPECT_EQ(t->title, "taps");
  t->Tapped();  // the interface part is intact
  EXPECT_EQ(t->taps, 1);
  EXPECT_EQ(o.SendMessage("SetGoal", 12), 1);
  EXPECT_EQ(t->goal, 12);
  // The original has one tap by now, so the zero expected below comes from a newly built object
  // and not from a copy of the whole memory.
  TapCounter* copy = engine::Instantiate(o).GetComponent<TapCounter>();
  EXPECT_EQ(copy->goal, 12);
  EXPECT_EQ(copy->title, "taps");
  EXPECT_EQ(copy->taps, 0);  // not a designer field
}

}  // namespace
