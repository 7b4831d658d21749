// The first level drawn as a player sees it, small: after the intro the
// picture shows the sky in the camera's colour where nothing is in the way,
// the findable objects in their own colours where they are, and the red
// flash after four quick taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <array>
#include <limits>
#include <optional>
#include <string>

#include "app/script_player.h"
#include "engine/camera/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/camera/camera_motion_controls.h"
#include "game/camera/touch_handler.h"
#include "tests/game/hidden/shipped_level1.h"
#include "tests/support/offscreen.h"

namespace {

using engine::Vec2;
using knk_test::Rgb;

constexpr int kWidth = 180, kHeight = 320;

// Where a ray first meets the box, or infinity.
float HitDistance(const engine::Ray& ray, const engine::Bounds& box) {
  float lo = 0, hi = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis], d = ray.direction[axis];
    const float a = box.min()[axis], b = box.max()[axis];
    if (std::abs(d) < 1e-9f) {
      if (o < a || o > b) return std::numeric_limits<float>::infinity();
      continue;
    }
    float t0 = (a - o) / d, t1 = (b - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return std::numeric_limits<float>::infinity();
  }
  return lo;
}

// The renderer drawn nearest under a screen point, or null for the sky.
const engine::Renderer* NearestAt(engine::World& world, const engine::Camera& camera, Vec2 p) {
  const engine::Ray ray = camera.ScreenPointToRay({p.x, p.y, 0});
  const engine::Renderer* nearest = nullptr;
  float best = std::numeric_limits<float>::infinity();
  for (const engine::Renderer* r : world.FindObjectsOfType<engine::Renderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const float d = HitDistance(ray, r->bounds());
    if (d < best) best = d, nearest = r;
  }
  return nearest;
}

bool UnderUi(engine::World& world, Vec2 p) {
  for (const engine::Graphic* g : world.FindObjectsOfType<engine::Graphic>())
    if (g->isActiveAndEnabled() && g->EffectiveAlpha() > 0 && engine::FrameOf(g->gameObject()).rect().Contains(p))
      return true;
  return false;
}

// Colour without its brightness: each channel over the largest.
std::array<float, 3> Hue(float r, float g, float b) {
  const float m = std::max({r, g, b, 1e-6f});
  return {r / m, g / m, b / m};
}

class LevelPicture : public spine_test::SpineTest {
 protected:
  void PlayPastTheIntro(spine_test::Shipped& s) {
    auto& controls = *engine::Camera::main()->gameObject().GetComponent<game::CameraMotionControls>();
    s.engine.Step();
    for (int i = 0; i < 600 && (!controls.canControl || controls.preLevelStart); ++i) s.engine.Step();
    ASSERT_FALSE(controls.preLevelStart) << "the intro never ended";
    s.engine.StepSeconds(0.5f);
  }
};

// On the first level as it was drawn with primitives: flat colours, so
// that each object's pixels show its own material colour.
TEST_F(LevelPicture, AfterTheIntroTheSkyTheObjectsAndTheRedFlashShow) {
  spine_test::Shipped s({{"Tutorial", 1}}, {},
                        std::filesystem::path(KNK_TEST_FIXTURES) / "levels" / "PrimitiveLevel1.json");
  knk_test::Offscreen screen(s.engine.engine(), kWidth, kHeight);
  ASSERT_TRUE(screen.ready()) << screen.error();
  PlayPastTheIntro(s);
  screen.Capture();
  engine::World& world = s.engine.world();
  const engine::Camera& camera = *engine::Camera::main();

  EXPECT_GT(screen.DistinctColours(), 100u) << "a blank or flat picture";

  // The sky: a point no object and no UI covers is the camera's background colour.
  std::optional<Vec2> sky;
  for (int y = 4; y < kHeight && !sky; y += 8)
    for (int x = 4; x < kWidth && !sky; x += 8)
      if (!NearestAt(world, camera, {float(x), float(y)}) && !UnderUi(world, {float(x), float(y)})) sky = Vec2{float(x), float(y)};
  ASSERT_TRUE(sky) << "nowhere on the screen is open sky";
  const Rgb skyColour = screen.At(sky->x, sky->y);
  EXPECT_TRUE(knk_test::Near(skyColour, knk_test::ToRgb(camera.backgroundColor), 2)) << "at " << sky->x << ", " << sky->y;

  // A findable object, where the camera shows it, in its own colour.
  int checked = 0;
  for (const auto& object : s.handler->objs_Hidden) {
    Vec2 at;
    if (!app::ScriptPlayer::TapPoint(s.engine.engine(), object->gameObject(), at) || UnderUi(world, at)) continue;
    const engine::Renderer* seen = NearestAt(world, camera, at);
    auto* mesh = object->gameObject().GetComponent<engine::MeshRenderer>();
    if (!mesh || seen != mesh) continue;
    const engine::Color c = mesh->ColorForDraw(0);
    const Rgb px = screen.At(at.x, at.y);
    const auto want = Hue(c.r, c.g, c.b), got = Hue(float(px.r), float(px.g), float(px.b));
    SCOPED_TRACE(object->gameObject().name() + " at " + std::to_string(at.x) + ", " + std::to_string(at.y));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 0.2f) << "channel " << i;
    ++checked;
  }
  EXPECT_GT(checked, 0) << "no findable object is in open view";

  // Four quick taps on the floor: the red flash covers the screen.
  engine::GameObject* floor = world.Find("Floor");
  ASSERT_NE(floor, nullptr);
  Vec2 at;
  ASSERT_TRUE(app::ScriptPlayer::TapPoint(s.engine.engine(), *floor, at));
  for (int i = 0; i < 4; ++i) {
    for (auto phase : {engine::TouchPhase::Began, engine::TouchPhase::Ended}) {
      engine::InputEvent e;
      e.kind = engine::InputEvent::Kind::Touch;
      e.phase = phase;
      e.position = at;
      s.engine.engine().input().Queue(e);
      s.engine.Step();
    }
    s.engine.StepSeconds(0.1f);
  }
  s.engine.StepSeconds(0.4f);  // the flash has faded in
  screen.Capture();
  const Rgb flashed = screen.At(sky->x, sky->y);
  EXPECT_GT(flashed.r - flashed.b, skyColour.r - skyColour.b + 60) << "the sky is not reddened: " << flashed.r << ", "
                                                                  << flashed.g << ", " << flashed.b;
}

// On the primitive first level too: the real props' textured edges differ
// between the two qualities by their smoothing alone, which would hide what
// the sun's shadow changes.
TEST_F(LevelPicture, TheObjectsCastShadowsOnTheFloorAndCounter) {
  spine_test::Shipped s({{"Tutorial", 1}}, {},
                        std::filesystem::path(KNK_TEST_FIXTURES) / "levels" / "PrimitiveLevel1.json");
  knk_test::Offscreen screen(s.engine.engine(), kWidth, kHeight);
  ASSERT_TRUE(screen.ready()) << screen.error();
  PlayPastTheIntro(s);
  screen.renderer().SetQuality(gl::Quality::Low);
  screen.Capture();
  const std::vector<uint8_t> low = screen.rows();
  screen.renderer().SetQuality(gl::Quality::High);
  // Smoothed with samples, edges change the least (the edge filter, the
  // default on a software rasterizer, reaches into the neighbours).
  screen.renderer().SetMultisampling(true);
  screen.Capture();
  // Where only the sun's shadow differs, high quality is darker: under and beside the props.
  int shadowed = 0, lighter = 0;
  for (size_t i = 0; i + 3 < low.size(); i += 4) {
    const int before = low[i] + low[i + 1] + low[i + 2];
    const int after = screen.rows()[i] + screen.rows()[i + 1] + screen.rows()[i + 2];
    if (after < before - 60) ++shadowed;
    if (after > before + 60) ++lighter;
  }
  const int pixels = kWidth * kHeight;
  EXPECT_GT(shadowed, pixels / 100) << "no shadows to speak of";
  EXPECT_LT(shadowed, pixels / 4) << "shadow over much of the level: the map does not fit it";
  EXPECT_LT(lighter, pixels / 200) << "high quality brightens what it should only shade";
}

}  // namespace
