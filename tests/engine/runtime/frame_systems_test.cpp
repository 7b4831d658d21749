// The engine's list of frame systems is never changed while a frame walks
// it: a system that adds or removes systems during its own hook must not
// make the walk skip, repeat or call a removed system.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/reflector.h"
#include "tests/support/test_engine.h"

namespace {

struct Recorder : engine::FrameSystem {
  Recorder(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
  void AfterInput() override {
    log.push_back(name + ":input");
    if (onInput) std::exchange(onInput, nullptr)();
  }
  void Draw() override { log.push_back(name + ":draw"); }
  void EndFrame() override { log.push_back(name + ":end"); }
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> onInput;  // once, in the first frame's input hook
};

struct Case {
  const char* what;
  std::function<void(engine::Engine&, Recorder& a, Recorder& b, Recorder& c)> atInputOfA;
  std::vector<std::string> frame1, frame2;
};

class FrameSystemChanges : public ::testing::TestWithParam<Case> {};

TEST_P(FrameSystemChanges, TakeEffectSafelyDuringTheWalk) {
  knk_test::TestEngine t;
  std::vector<std::string> log;
  Recorder a("a", log), b("b", log), c("c", log);
  t.engine().AddSystem(&a);
  t.engine().AddSystem(&b);
  a.onInput = [&] { GetParam().atInputOfA(t.engine(), a, b, c); };

  t.Step();
  EXPECT_EQ(log, GetParam().frame1);
  log.clear();
  t.Step();
  EXPECT_EQ(log, GetParam().frame2);
  t.engine().RemoveSystem(&a);
  t.engine().RemoveSystem(&b);
  t.engine().RemoveSystem(&c);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, FrameSystemChanges,
    ::testing::Values(
        // An added system joins at the end of the frame: no hook of its first frame.
        Case{"AddsAnother", [](engine::Engine& e, Recorder&, Recorder&, Recorder& c) { e.AddSystem(&c); },
             {"a:input", "b:input", "a:draw", "b:draw", "a:end", "b:end"},
             {"a:input", "b:input", "c:input", "a:draw", "b:draw", "c:draw", "a:end", "b:end", "c:end"}},
        // A removed system hears nothing more, and the walk goes on past its place.
        Case{"RemovesTheNext", [](engine::Engine& e, Recorder&, Recorder& b, Recorder&) { e.RemoveSystem(&b); },
             {"a:input", "a:draw", "a:end"},
             {"a:input", "a:draw", "a:end"}},
        Case{"RemovesItself", [](engine::Engine& e, Recorder& a, Recorder&, Recorder&) { e.RemoveSystem(&a); },
             {"a:input", "b:input", "b:draw", "b:end"},
             {"b:input", "b:draw", "b:end"}},
        // Added and taken back within one frame: it never runs.
        Case{"AddsAndRemovesAnother",
             [](engine::Engine& e, Recorder&, Recorder&, Recorder& c) {
               e.AddSystem(&c);
               e.RemoveSystem(&c);
             },
             {"a:input", "b:input", "a:draw", "b:draw", "a:end", "b:end"},
             {"a:input", "b:input", "a:draw", "b:draw", "a:end", "b:end"}},
        // Removed and added again: it goes to the end of the list next frame.
        Case{"RemovesAndAddsItselfAgain",
             [](engine::Engine& e, Recorder& a, Recorder&, Recorder&) {
               e.RemoveSystem(&a);
               e.AddSystem(&a);
             },
             {"a:input", "b:input", "b:draw", "b:end"},
             {"b:input", "a:input", "b:draw", "a:draw", "b:end", "a:end"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

struct Witness : engine::Component {
  static constexpr const char* kTypeName = "ShutdownWitness";
  static void Reflect(engine::Reflector<Witness>&) {}
  std::vector<std::string>* log = nullptr;
  ~Witness() override { log->push_back("object gone"); }
};
struct Listener : engine::FrameSystem {
  Listener(engine::Engine& e, std::string name, std::vector<std::string>& log)
      : e(e), name(std::move(name)), log(log) {}
  void WorldEnded() override {
    log.push_back(name + " heard");
    e.RemoveSystem(this);
  }
  engine::Engine& e;
  std::string name;
  std::vector<std::string>& log;
};

// The engine's shutdown hook: every system hears once that the world has
// ended (its objects already gone), and one that leaves then does not make
// the walk skip the next.
TEST(FrameSystemShutdown, EverySystemHearsOnceThatTheWorldEndedAfterItsObjects) {
  std::vector<std::string> log;
  {
    auto t = std::make_unique<knk_test::TestEngine>();
    t->world().CreateObject("Witness").AddComponent<Witness>()->log = &log;
    Listener first(t->engine(), "first", log), second(t->engine(), "second", log);
    t->engine().AddSystem(&first);
    t->engine().AddSystem(&second);
    t->Step();
    t.reset();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"object gone", "first heard", "second heard"}));
}

}  // namespace
