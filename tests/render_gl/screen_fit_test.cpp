// The screen-fit check on a small canvas with one fault of each kind: it
// names each at fault, and nothing else (not the backdrop, not a label in
// its own button, not a pop-up's button over what its shade covers).
#include "tests/support/screen_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "engine/scene/game_object.h"
#include "tests/engine/ui/ui_test_util.h"
#include "tests/support/offscreen.h"

namespace {

using Kind = knk_test::FitProblem::Kind;
using Found = std::tuple<Kind, std::string, std::string>;

std::vector<Found> Found_(const std::vector<knk_test::FitProblem>& problems) {
  std::vector<Found> out;
  for (const auto& p : problems) out.emplace_back(p.kind, p.path, p.other);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ScreenFit, NamesEachElementCutOffOverlappingOrTooSmallForItsText) {
  knk_test::TestEngine eng(ui_test::UiContent());
  knk_test::Offscreen screen(eng.engine(), 360, 640);
  ASSERT_TRUE(screen.ready()) << screen.error();
  eng.engine().platform().safeAreaInsets = {20, 10, 0, 0};  // a notch 20 px tall, a home bar of 10
  ASSERT_TRUE(
      eng.engine().scenes().LoadSceneFileNow(std::filesystem::path(KNK_TEST_FIXTURES) / "ui" / "ScreenFit.json"));
  eng.Step();

  std::vector<Found> expected{
      {Kind::CutOff, "Canvas/Panel/Corner", ""},
      {Kind::OutsideSafeArea, "Canvas/Panel/Banner", ""},
      {Kind::Overlap, "Canvas/Panel/Play", "Canvas/Panel/Skins"},
      {Kind::Overlap, "Canvas/Panel/Play/Label", "Canvas/Panel/Skins"},  // on its own button, but also on the next
      {Kind::TextTooBig, "Canvas/Panel/Title", ""},
  };
  std::sort(expected.begin(), expected.end());
  const auto problems = knk_test::CheckScreenFit(eng.engine(), screen.renderer());
  EXPECT_EQ(Found_(problems), expected) << knk_test::Describe(problems);

  // Without the faults the same canvas fits; the banner fits the screen once
  // there is no notch.
  for (const char* fault : {"Canvas/Panel/Corner", "Canvas/Panel/Skins", "Canvas/Panel/Title"})
    ui_test::Find(eng.world(), fault).SetActive(false);
  EXPECT_EQ(Found_(knk_test::CheckScreenFit(eng.engine(), screen.renderer())),
            (std::vector<Found>{{Kind::OutsideSafeArea, "Canvas/Panel/Banner", ""}}));
  eng.engine().platform().safeAreaInsets = {};
  EXPECT_TRUE(knk_test::FitsTheScreen(eng.engine(), screen.renderer()));
}

}  // namespace
