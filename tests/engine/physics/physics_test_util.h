// Shared pieces of the physics tests: an engine stepping one physics step per
// frame, a component that writes every contact hook it receives to a log,
// and small helpers to find objects and read fixture scenes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/scene/world.h"
#include "tests/support/test_engine.h"

namespace knk_test {

constexpr float kStep = 0.02f;

// "Ball.OnTriggerEnter(Zone)": the receiving object, the hook, the other
// collider's object; in call order.
std::vector<std::string>& ContactLog();
std::vector<std::string> TakeContactLog();
size_t CountIn(const std::vector<std::string>& lines, std::string_view line);

// Writes each contact hook it receives to the contact log; a test may also
// react inside the hook.
class ContactRecorder : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TestContactRecorder";
  static void Reflect(engine::Reflector<ContactRecorder>&);

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;

  std::function<void(ContactRecorder&, engine::Collider&)> onTriggerEnter;
  std::vector<engine::Collision> collisions;  // copies, as received
};

// One physics step per frame (the frame time is the physics step).
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest();
  ~PhysicsTest() override;

  // Loads a scene from tests/fixtures/physics/<file>, or from JSON text.
  void LoadFixture(std::string_view file);
  void LoadText(std::string_view json);
  engine::GameObject& Find(std::string_view name);
  engine::GameObject& Make(std::string name, engine::Vec3 position, int layer = 0);
  template <class T>
  T& Get(std::string_view name) {
    T* c = Find(name).GetComponent<T>();
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }
  void Steps(int n) { eng_.Step(n); }
  engine::PhysicsWorld& physics() { return eng_.engine().physics(); }

  TestEngine eng_;
};

}  // namespace knk_test
