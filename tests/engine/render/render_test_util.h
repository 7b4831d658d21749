// Shared pieces of the render model's tests: the fixture content folder,
// near-equality for vectors and boxes, and a check that a mesh is a sound
// closed-or-flat surface the renderer can draw as it is.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "tests/support/test_engine.h"

namespace render_test {

inline knk_test::TestEngineOptions RenderContent() { return knk_test::FixtureContent("render"); }

inline size_t Errors(const engine::LogCapture& log) {
  size_t n = 0;
  for (const engine::LogLine& l : log.lines()) n += l.level == engine::LogLevel::Error;
  return n;
}

// Lines logged that contain `fragment`.
inline size_t Logged(const engine::LogCapture& log, std::string_view fragment) {
  size_t n = 0;
  for (const engine::LogLine& l : log.lines()) n += l.text.find(fragment) != std::string::npos;
  return n;
}

inline void ExpectNear(engine::Vec3 a, engine::Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << "x";
  EXPECT_NEAR(a.y, b.y, eps) << "y";
  EXPECT_NEAR(a.z, b.z, eps) << "z";
}

inline void ExpectBounds(const engine::Bounds& b, engine::Vec3 center, engine::Vec3 extents, float eps = 1e-4f) {
  {
    SCOPED_TRACE("center");
    ExpectNear(b.center, center, eps);
  }
  {
    SCOPED_TRACE("extents");
    ExpectNear(b.extents, extents, eps);
  }
}

inline void ExpectColor(engine::Color a, engine::Color b, float eps = 1e-4f) {
  EXPECT_NEAR(a.r, b.r, eps) << "r";
  EXPECT_NEAR(a.g, b.g, eps) << "g";
  EXPECT_NEAR(a.b, b.b, eps) << "b";
  EXPECT_NEAR(a.a, b.a, eps) << "a";
}

// Every array has a value per vertex, normals are unit length, indices are in
// range and cover the sub-meshes exactly, no triangle is degenerate, and each
// triangle winds clockwise seen from the side its normals face (its winding
// normal points the way its vertex normals do).
inline void ExpectSoundSurface(const engine::Mesh& m) {
  ASSERT_FALSE(m.vertices.empty());
  ASSERT_EQ(m.normals.size(), m.vertices.size());
  ASSERT_EQ(m.uv.size(), m.vertices.size());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  uint32_t covered = 0;
  for (const engine::SubMesh& s : m.subMeshes) {
    EXPECT_EQ(s.indexStart, covered) << "sub-meshes follow each other";
    covered += s.indexCount;
  }
  EXPECT_EQ(covered, m.indices.size());
  for (engine::Vec3 n : m.normals) ASSERT_NEAR(n.magnitude(), 1.0f, 1e-4f);
  int against = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
    ASSERT_LT(std::max({a, b, c}), m.vertices.size());
    const engine::Vec3 winding = engine::Vec3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    ASSERT_GT(winding.magnitude(), 0.0f) << "triangle " << t / 3 << " is degenerate";
    const engine::Vec3 normal = m.normals[a] + m.normals[b] + m.normals[c];
    if (engine::Vec3::Dot(winding, normal) <= 0) ++against;
  }
  EXPECT_EQ(against, 0) << "triangles wound against their normals";
}

}  // namespace render_test
