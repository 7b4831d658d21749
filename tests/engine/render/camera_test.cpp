// Cameras: world, screen and viewport conversions in both projections, the
// matrices the renderer draws with, the orbiting orthographic view the levels
// use, picking rays, and finding the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/scene/world.h"
#include "tests/engine/render/render_test_util.h"

namespace {

using engine::Camera;
using engine::Quat;
using engine::Vec3;
using render_test::ExpectNear;

struct Screen {
  int width, height;
};
const Screen kScreens[] = {{1080, 1920}, {1920, 1080}, {750, 1334}};

class CameraTest : public ::testing::Test {
 protected:
  Camera& MakeCamera(bool orthographic, Vec3 position, Vec3 euler) {
    engine::GameObject& o = eng_.world().CreateObject("Camera");
    o.transform().SetPosition(position);
    o.transform().SetEulerAngles(euler);
    auto* c = o.AddComponent<Camera>();
    c->orthographic = orthographic;
    return *c;
  }
  void SetScreen(Screen s) {
    eng_.engine().platform().screenWidth = s.width;
    eng_.engine().platform().screenHeight = s.height;
  }

  knk_test::TestEngine eng_{render_test::RenderContent()};
};

// World to screen and back lands on the same point, for points in view and
// out of it, in both projections, on every screen shape, and the screen
// point's z is the distance along the camera's forward.
using CameraProjection = CameraTest;
TEST_F(CameraProjection, WorldToScreenAndBackRoundTrips) {
  const Vec3 points[] = {{0, 0, 10}, {1.5f, -2, 4}, {-3, 2.5f, 20}, {12, 9, 30}, {0.2f, 0.1f, 0.8f}, {-40, 3, 100}};
  struct Pose {
    Vec3 position, euler;
  };
  const Pose poses[] = {{{0, 0, 0}, {0, 0, 0}}, {{2, 5, -8}, {25, -30, 10}}};
  for (bool ortho : {false, true})
    for (const Pose& pose : poses)
      for (Screen screen : kScreens) {
        SetScreen(screen);
        Camera& cam = MakeCamera(ortho, pose.position, pose.euler);
        for (Vec3 local : points) {
          SCOPED_TRACE(::testing::Message() << (ortho ? "orthographic" : "perspective") << ", screen "
                                            << screen.width << "x" << screen.height << ", camera at ("
                                            << pose.position.x << ", " << pose.position.y << ", " << pose.position.z
                                            << "), point " << local.x << ", " << local.y << ", " << local.z);
          // The points are given in the camera's frame, so each pose sees them alike.
          const Vec3 world = cam.transform().TransformPoint(local);
          const Vec3 screenPoint = cam.WorldToScreenPoint(world);
          EXPECT_NEAR(screenPoint.z, local.z, 1e-3f);
          ExpectNear(cam.ScreenToWorldPoint(screenPoint), world, 2e-3f);
          const Vec3 viewport = cam.WorldToViewportPoint(world);
          ExpectNear(cam.ViewportToWorldPoint(viewport), world, 2e-3f);
          ExpectNear(cam.ScreenToViewportPoint(screenPoint), viewport, 1e-4f);
          ExpectNear(cam.ViewportToScreenPoint(viewport), screenPoint, 1e-2f);
        }
      }
}

// Where known points land on a 1080 x 1920 screen: the view's edges are the
// field of view (vertical) or the orthographic size (half the height), times
// the aspect across; the camera's own rectangle and a set aspect move them.
TEST_F(CameraProjection, KnownPointsLandOnTheirPixels) {
  struct Case {
    const char* name;
    bool ortho;
    float aspect;  // 0: the screen's
    engine::ViewportRect rect;
    Vec3 local;     // in the camera's frame
    Vec3 expected;  // pixels
  };
  const float a = 1080.0f / 1920.0f;
  const engine::ViewportRect full;
  const engine::ViewportRect bottomRight{0.5f, 0, 0.5f, 0.5f};
  const Case cases[] = {
      {"on the axis: the centre", false, 0, full, {0, 0, 7}, {540, 960, 7}},
      {"top-right corner of a 90 degree view", false, 0, full, {5 * a, 5, 5}, {1080, 1920, 5}},
      {"bottom-left corner", false, 0, full, {-2 * a, -2, 2}, {0, 0, 2}},
      {"half way up", false, 0, full, {0, 5, 10}, {540, 1440, 10}},
      {"a set aspect", false, 1, full, {3, 3, 3}, {1080, 1920, 3}},
      {"orthographic top edge at any depth", true, 0, full, {0, 5, 40}, {540, 1920, 40}},
      {"orthographic right edge", true, 0, full, {5 * a, 0, 1}, {1080, 960, 1}},
      {"in a camera drawing to the bottom-right quarter", false, 0, bottomRight, {0, 0, 4}, {810, 480, 4}},
      {"that quarter's top-right corner", true, 0, bottomRight, {5 * a, 5, 4}, {1080, 960, 4}},
  };
  SetScreen({1080, 1920});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Camera& cam = MakeCamera(c.ortho, {3, -1, 2}, {10, 200, 0});
    cam.fieldOfView = 90;
    cam.orthographicSize = 5;
    cam.SetAspect(c.aspect);
    cam.rect = c.rect;
    const Vec3 world = cam.transform().TransformPoint(c.local);
    ExpectNear(cam.WorldToScreenPoint(world), c.expected, 0.05f);
    ExpectNear(cam.ScreenToWorldPoint(c.expected), world, 1e-3f);
  }
}

// The aspect follows the screen until it is set.
TEST_F(CameraProjection, AspectFollowsTheScreenUnlessSet) {
  SetScreen({1080, 1920});
  Camera& cam = MakeCamera(false, {}, {});
  EXPECT_FLOAT_EQ(cam.aspect(), 0.5625f);
  SetScreen({1920, 1080});
  EXPECT_FLOAT_EQ(cam.aspect(), 1920.0f / 1080.0f);
  cam.SetAspect(2);
  SetScreen({1080, 1920});
  EXPECT_FLOAT_EQ(cam.aspect(), 2);
  cam.ResetAspect();
  EXPECT_FLOAT_EQ(cam.aspect(), 0.5625f);
}

// The renderer's convention: view space is right-handed and looks down -z;
// depth runs from -1 at the near plane to 1 at the far plane; the combined
// matrix sends a point where WorldToViewportPoint says it is.
TEST_F(CameraProjection, MatricesFollowTheRenderersConvention) {
  SetScreen({1080, 1920});
  for (bool ortho : {false, true}) {
    SCOPED_TRACE(ortho ? "orthographic" : "perspective");
    Camera& cam = MakeCamera(ortho, {1, 2, 3}, {30, 60, 0});
    cam.nearClipPlane = 0.5f;
    cam.farClipPlane = 80;
    const engine::Transform& t = cam.transform();
    const Vec3 ahead = t.position() + t.forward() * 10 + t.right() * 2 + t.up();
    ExpectNear(cam.worldToCameraMatrix().MultiplyPoint(ahead), {2, 1, -10}, 1e-4f);
    ExpectNear(cam.cameraToWorldMatrix().MultiplyPoint({2, 1, -10}), ahead, 1e-4f);

    auto ndc = [&](Vec3 world) { return cam.viewProjectionMatrix().MultiplyPoint(world); };
    EXPECT_NEAR(ndc(t.position() + t.forward() * 0.5f).z, -1, 1e-4f);
    EXPECT_NEAR(ndc(t.position() + t.forward() * 80).z, 1, 1e-3f);
    const Vec3 v = cam.WorldToViewportPoint(ahead);
    EXPECT_NEAR(ndc(ahead).x, v.x * 2 - 1, 1e-4f);
    EXPECT_NEAR(ndc(ahead).y, v.y * 2 - 1, 1e-4f);
  }
}

// Picking rays start on the near plane at the pixel. In perspective they run
// from the camera's position through the pixel; orthographic ones run along
// the camera's forward.
TEST_F(CameraProjection, ScreenPointToRayInBothProjections) {
  const Vec3 pixels[] = {{540, 960, 0}, {0, 0, 0}, {1080, 1920, 0}, {100, 1500, 3}};
  SetScreen({1080, 1920});
  for (bool ortho : {false, true})
    for (Vec3 px : pixels) {
      SCOPED_TRACE(::testing::Message() << (ortho ? "orthographic" : "perspective") << ", pixel " << px.x << ", "
                                        << px.y);
      Camera& cam = MakeCamera(ortho, {0, 4, -6}, {30, 15, 0});
      const engine::Ray ray = cam.ScreenPointToRay(px);
      const engine::Transform& t = cam.transform();
      ExpectNear(ray.origin, cam.ScreenToWorldPoint({px.x, px.y, cam.nearClipPlane}));
      EXPECT_NEAR(Vec3::Dot(ray.origin - t.position(), t.forward()), cam.nearClipPlane, 1e-4f);
      EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-5f);
      if (ortho) {
        ExpectNear(ray.direction, t.forward());
      } else {
        ExpectNear(ray.direction, (ray.origin - t.position()).normalized());
      }
      // Either way, the ray meets the pixel's point at every depth.
      for (float depth : {2.0f, 25.0f}) {
        const Vec3 target = cam.ScreenToWorldPoint({px.x, px.y, depth});
        const float along = Vec3::Dot(target - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), target, 1e-3f);
      }
      ExpectNear(cam.ViewportPointToRay(cam.ScreenToViewportPoint(px)).direction, ray.direction);
    }
}

// The levels' view: an orthographic camera orbiting the board's centre. The
// screen's centre lies on the camera's axis, the orbit centre shows there at
// its distance, the orthographic size is half the screen's height, and a tap
// casts along the camera's forward from the near plane.
using CameraOrbit = CameraTest;
TEST_F(CameraOrbit, OrthographicOrbitAroundTheBoard) {
  const Vec3 target{0, 1, 0};
  const float distance = 12, size = 4;
  struct Case {
    float pitch, yaw;
  };
  const Case cases[] = {{35, 0}, {35, 45}, {60, 130}, {20, 270}, {89, 10}};
  for (Screen screen : kScreens)
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "screen " << screen.width << "x" << screen.height << ", pitch " << c.pitch
                                        << ", yaw " << c.yaw);
      SetScreen(screen);
      const Quat rot = Quat::Euler(c.pitch, c.yaw, 0);
      Camera& cam = MakeCamera(true, target - rot * Vec3::forward() * distance, {c.pitch, c.yaw, 0});
      cam.orthographicSize = size;
      const engine::Transform& t = cam.transform();
      const float cx = screen.width / 2.0f, cy = screen.height / 2.0f;

      ExpectNear(cam.WorldToScreenPoint(target), {cx, cy, distance}, 1e-2f);
      for (float depth : {cam.nearClipPlane, 5.0f, distance, 40.0f})
        ExpectNear(cam.ScreenToWorldPoint({cx, cy, depth}), t.position() + t.forward() * depth, 1e-3f);
      // One orthographic size off the centre is half the screen's height in pixels, either way.
      ExpectNear(cam.WorldToScreenPoint(target + t.up() * size), {cx, static_cast<float>(screen.height), distance},
                 1e-2f);
      ExpectNear(cam.WorldToScreenPoint(target - t.right() * size), {cx - cy, cy, distance}, 1e-2f);

      const Vec3 tap{screen.width * 0.3f, screen.height * 0.8f, 0};
      const engine::Ray ray = cam.ScreenPointToRay(tap);
      ExpectNear(ray.origin, cam.ScreenToWorldPoint({tap.x, tap.y, cam.nearClipPlane}), 1e-3f);
      ExpectNear(ray.direction, t.forward());
      const Vec3 onScreen = cam.WorldToScreenPoint(ray.GetPoint(distance));
      EXPECT_NEAR(onScreen.x, tap.x, 1e-2f);
      EXPECT_NEAR(onScreen.y, tap.y, 1e-2f);
    }
}

// The main camera: the first enabled camera on an active object tagged
// "MainCamera"; nothing else counts, and no camera reads as null.
TEST(CameraMain, FoundByTagWhenEnabledAndActive) {
  knk_test::TestEngine eng(render_test::RenderContent());
  EXPECT_EQ(Camera::main(), nullptr) << "an empty scene";
  eng.Load(R"({"objects": [
    {"name": "Spare", "components": [{"type": "Camera", "fields": {"depth": 3}}]},
    {"name": "Tagged but no camera", "tag": "MainCamera"},
    {"name": "Switched off", "tag": "MainCamera", "components": [{"type": "Camera", "enabled": false}]},
    {"name": "Put away", "tag": "MainCamera", "active": false, "components": [{"type": "Camera"}]},
    {"name": "Rig", "children": [{"name": "Main", "tag": "MainCamera", "components": [{"type": "Camera",
      "fields": {"depth": -1}}]}]},
    {"name": "Second", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
  engine::GameObject* main = engine::GameObject::Find("Rig/Main");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Camera::main(), main->GetComponent<Camera>());

  main->GetComponent<Camera>()->SetEnabled(false);
  EXPECT_EQ(Camera::main(), engine::GameObject::Find("Second")->GetComponent<Camera>());
  engine::GameObject::Find("Second")->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is not the main one";

  main->GetComponent<Camera>()->SetEnabled(true);
  std::vector<Camera*> all = Camera::allCameras();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], main->GetComponent<Camera>()) << "by depth";
  EXPECT_EQ(all[1], engine::GameObject::Find("Spare")->GetComponent<Camera>());
}

}  // namespace
