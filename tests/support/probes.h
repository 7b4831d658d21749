// Probe components for engine tests: each hook call is written to one shared
// call log as "<label>.<Hook>", so a test can read the exact order of a frame.
//
// A test that must act inside a hook (start a routine in Start, destroy
// something in Update) registers a reaction for "<label>.<Hook>"; reactions
// run right after the call is logged, also during a scene load.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"
#include "engine/scene/game_object.h"

namespace knk_test {

// The shared call log, in call order.
std::vector<std::string>& Calls();
// Returns what was logged since the last call and clears the log.
std::vector<std::string> TakeCalls();
// Writes a line of the test's own (a routine resuming, a timed callback).
void Note(std::string line);

// A nested record field: read from a JSON object of its own fields.
struct Span {
  static constexpr const char* kTypeName = "TestSpan";
  static void Reflect(engine::Reflector<Span>& r);
  float from = 0, to = 1;
  bool operator==(const Span&) const = default;
};

class Probe;
using Reaction = std::function<void(Probe&)>;
// Runs `fn` whenever "<label>.<Hook>" is logged. Cleared by ProbeScope.
void When(std::string labelDotHook, Reaction fn);
void ClearReactions();

// A component with every hook, a few designer fields and actions.
class Probe : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TestProbe";
  static void Reflect(engine::Reflector<Probe>& r);

  std::string label;  // empty: the object's name
  int number = 7;
  float ratio = 0.5f;
  bool flag = false;
  engine::ObjectRef target;
  engine::Ref<Probe> peer;
  std::vector<int> list{1, 2, 3};
  Span span;
  std::vector<engine::ObjectRef> targets;

  std::string Label() const { return label.empty() ? gameObject().name() : label; }

  void Ping() { Log("Ping"); }
  void Pong() { Log("Pong"); }
  void SetNumber(int n) { number = n; Log("SetNumber"); }
  void SetRatio(float r) { ratio = r; Log("SetRatio"); }
  void SetFlag(bool b) { flag = b; Log("SetFlag"); }
  void SetLabel(std::string s) { label = std::move(s); Log("SetLabel"); }

  void Awake() override { Log("Awake"); }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void Update() override { Log("Update"); }
  void LateUpdate() override { Log("LateUpdate"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(std::string_view hook);
};

// Registers the probe types, and clears the call log and the reactions on
// both ends of a test.
class ProbeScope {
 public:
  ProbeScope();
  ~ProbeScope();
  ProbeScope(const ProbeScope&) = delete;
  ProbeScope& operator=(const ProbeScope&) = delete;
};

}  // namespace knk_test
