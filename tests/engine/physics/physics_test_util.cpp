/*
 * Runs physics tests on an engine whose frame time equals its fixed physics step, and turns
 * contact callbacks into lines of text. The recorder's hooks append to one log shared by the whole
 * process, which tests drain or count. The fixture clears that log when it is built and when it is
 * destroyed, so lines don't carry over between tests. Scenes come from a file or from inline JSON,
 * and a load counts as good when the engine log is still empty afterwards.
 */
#include "tests/engine/physics/physics_test_util.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/scene/reflector.h"

namespace knk_test {

void ContactRecorder::Reflect(engine::Reflector<ContactRecorder>&) {}
namespace {

TestEngineOptions OneStepPerFrame() {
  TestEngineOptions options;
  options.dt = kStep;
  return options;
}

std::string Line(const engine::Component& self, std::string_view hook, const engine::Collider& other) {
  return self.gameObject().name() + "." + std::string(hook) + "(" + other.gameObject().name() + ")";
}

}  // namespace

std::vector<std::string>& ContactLog() {
  static std::vector<std::string> log;
  return log;
}

std::vector<std::string> TakeContactLog() {
  std::vector<std::string> out;
  // Swapping with an empty vector leaves the log empty, so a second call returns only what was
  // added in between.
  out.swap(ContactLog());
  return out;
}

size_t CountIn(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

void ContactRecorder::OnTriggerEnter(engine::Collider& other) {
  ContactLog().push_back(Line(*this, "OnTriggerEnter", other));
  // The line is logged before the test's own callback runs, so anything the callback logs comes
  // after it.
  if (onTriggerEnter) onTriggerEnter(*this, other);
}

void ContactRecorder::OnTriggerExit(engine::Collider& other) {
  ContactLog().push_back(Line(*this, "OnTriggerExit", other));
}

void ContactRecorder::OnCollisionEnter(const engine::Collision& collision) {
  ContactLog().push_back(Line(*this, "OnCollisionEnter", *collision.collider));
  collisions.push_back(collision);
}

PhysicsTest::PhysicsTest() : eng_(OneStepPerFrame()) {
  // Registered before a test can load a scene that names the recorder as a component.
  engine::Types().Register<ContactRecorder>();
  eng_.engine().time().fixedDeltaTime = kStep;
  ContactLog().clear();
}

PhysicsTest::~PhysicsTest() { ContactLog().clear(); }

void PhysicsTest::LoadFixture(std::string_view file) {
  const std::string path = std::string(KNK_TEST_FIXTURES) + "/physics/" + std::string(file);
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream text;
  text << in.rdbuf();
  eng_.Load(text.str(), std::string(file));
  ASSERT_TRUE(eng_.log().Texts().empty()) << eng_.log().Texts().front();
}

void PhysicsTest::LoadText(std::string_view json) {
  eng_.Load(json);
  ASSERT_TRUE(eng_.log().Texts().empty()) << eng_.log().Texts().front();
}

engine::GameObject& PhysicsTest::Find(std::string_view name) {
  engine::GameObject* o = eng_.world().Find(name);
  EXPECT_NE(o, nullptr) << name;
  return *o;
}

engine::GameObject& PhysicsTest::Make(std::string name, engine::Vec3 position, int layer) {
  engine::GameObject& o = eng_.world().CreateObject(std::move(name));
  o.transform().SetPosition(position);
  o.SetLayer(layer);
  return o;
}

}  // namespace knk_test

KNK_REFLECTED(knk_test::ContactRecorder)
