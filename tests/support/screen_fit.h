// Whether the UI on the screen now fits it: the check every screen of the
// game passes at each phone size.
//
// It walks the active UI as the renderer draws it (the same frames, the same
// order) and reports, naming objects by their paths:
// - a graphic cut off by the screen's edge, or lying outside the safe area
//   (a phone's notch and home bar, PlatformSettings::safeAreaInsets);
// - two buttons that can be pressed, a button and a text, or two texts,
//   overlapping on the same layer (a label may lie on its own button, but
//   not on another one);
// - a text whose letters, as the renderer's font draws them, do not fit its
//   rect (wrapped at its width, too tall or with a word too wide).
//
// A text is measured where its letters are, not by its rect, and an image
// by its rect. What is drawn with a near-zero alpha is not seen.
//
// Backdrops are exempt: a graphic that covers the whole screen (a
// background, the shade behind a pop-up) is meant to run to the edges and
// lie under everything. It also starts a new layer: what is drawn after it
// lies over what is drawn before, so a pop-up's buttons never overlap the
// HUD under its shade. A root canvas starts a new layer too.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/engine.h"
#include "render_gl/gl_renderer.h"

namespace knk_test {

struct FitProblem {
  enum class Kind { CutOff, OutsideSafeArea, Overlap, TextTooBig };
  Kind kind;
  std::string path;   // the object at fault
  std::string other;  // for an overlap, the other one
  std::string detail;
};

std::vector<FitProblem> CheckScreenFit(engine::Engine& engine, gl::Renderer& renderer);
// One line per problem.
std::string Describe(const std::vector<FitProblem>& problems);
// Success when nothing is wrong; otherwise the problems, one a line.
testing::AssertionResult FitsTheScreen(engine::Engine& engine, gl::Renderer& renderer);

}  // namespace knk_test
