// The UI theme's drawing: sliced images keep their corners at every size,
// bad slice borders are named and drawn whole, and text falls back to DejaVu
// Sans where the game's font is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "render_gl/textures.h"
#include "tests/support/offscreen.h"
#include "tests/support/test_engine.h"

namespace {

namespace fs = std::filesystem;
using knk_test::Offscreen;

// At 108 x 192 a canvas unit is a tenth of a pixel; the fixture's sprites
// ("Sprites/Zones*", 32 x 32 at 10 pixels a unit) then draw a sprite pixel
// as a screen pixel. Their picture is red in its 8-pixel corners, blue along
// its edges and green in the middle.
constexpr int kWidth = 108, kHeight = 192;

std::string Canvas(const std::string& sprite, int imageType, int width, int height) {
  return R"({"objects": [{"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fields":
    {"backgroundColor": [0, 0, 0, 1], "clearFlags": 2}}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [{"name": "Button", "components": [
      {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
        "anchoredPosition": [40, 40], "size": [)" +
         std::to_string(width * 10) + ", " + std::to_string(height * 10) + R"(]}},
      {"type": "Image", "fields": {"sprite": ")" + sprite + R"(", "imageType": )" + std::to_string(imageType) +
         "}}]}]}]}";
}

bool Red(knk_test::Rgb c) { return c.r > 160 && c.g < 90 && c.b < 90; }

// How many pixels of the element's row `y` (from its bottom left at 4, 4)
// are red, from its left end on.
int RedRun(const Offscreen& screen, int y) {
  int run = 0;
  while (run < screen.width() - 4 && Red(screen.At(4 + run, 4 + y))) ++run;
  return run;
}

TEST(SlicedImage, CornersKeepTheirPixelSizeAtEveryButtonSizeAndBadBordersDrawWhole) {
  struct Case {
    const char* what;
    const char* sprite;
    int imageType, width, height;  // the element, in screen pixels
    int across, up;                // the red corner's run along the bottom row and up the left column
    const char* logged;            // a warning that must be logged once, or null for none
  };
  const Case cases[] = {
      {"sliced, a small button", "Sprites/Zones", 1, 40, 24, 8, 8, nullptr},
      {"sliced, a big button", "Sprites/Zones", 1, 96, 60, 8, 8, nullptr},
      {"narrower than its two corners: they shrink alike and meet, no edge between", "Sprites/Zones", 1, 12, 60, 12, 8,
       nullptr},
      {"the same sprite drawn simple stretches its corners", "Sprites/Zones", 0, 96, 60, 24, 15, nullptr},
      {"borders wider than the sprite", "Sprites/ZonesTooWide", 1, 96, 60, 24, 15,
       "Renderer: the sprite \"Sprites/ZonesTooWide\" cannot be sliced: its left and right borders (20 + 20) leave no middle "
       "in its width of 32 pixels; drawn stretched whole"},
      {"a negative border", "Sprites/ZonesNegative", 1, 96, 60, 24, 15,
       "Renderer: the sprite \"Sprites/ZonesNegative\" cannot be sliced: its bottom border is -2 (a border is 0 or "
       "more pixels); drawn stretched whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    knk_test::TestEngineOptions options = knk_test::FixtureContent("picture");
    options.screenWidth = kWidth;
    options.screenHeight = kHeight;
    knk_test::TestEngine eng(options);
    Offscreen screen(eng.engine(), kWidth, kHeight);
    ASSERT_TRUE(screen.ready()) << screen.error();
    eng.Load(Canvas(c.sprite, c.imageType, c.width, c.height));
    eng.Step();
    screen.Capture();
    screen.Capture();  // a second frame: the warning is not said again
    int up = 0;
    while (up < c.height && Red(screen.At(5, 4 + up))) ++up;
    // Linear filtering may blend the pixel where two parts meet.
    EXPECT_NEAR(RedRun(screen, 1), c.across, 1) << "bottom row";
    EXPECT_NEAR(up, c.up, 1) << "left column";
    int slicingWarnings = 0;
    for (const std::string& line : eng.log().Texts()) slicingWarnings += line.find("cannot be sliced") != std::string::npos;
    EXPECT_EQ(slicingWarnings, c.logged ? 1 : 0) << testing::PrintToString(eng.log().Texts());
    if (c.logged) {
      EXPECT_TRUE(eng.log().Contains(c.logged)) << testing::PrintToString(eng.log().Texts());
    }
  }
}

// A fonts folder holding copies of the named font files of this machine.
class FontsFolder {
 public:
  explicit FontsFolder(std::initializer_list<const char*> files) {
    dir_ = fs::temp_directory_path() / ("knk-fonts-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                        "-" + std::to_string(counter_++));
    fs::remove_all(dir_);
    for (const char* file : files) {
      const fs::path from = fs::path("/usr/share/fonts/truetype") / file;
      fs::create_directories((dir_ / file).parent_path());
      fs::copy_file(from, dir_ / file);
    }
  }
  ~FontsFolder() { fs::remove_all(dir_); }
  const fs::path& path() const { return dir_; }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
};

TEST(TextFont, QuicksandWhenInstalledElseDejaVuSaidOnceElseNothing) {
  const char* kQuicksandMedium = "quicksand/Quicksand-Medium.ttf";
  const char* kQuicksandBold = "quicksand/Quicksand-Bold.ttf";
  const char* kDejaVu = "dejavu/DejaVuSans.ttf";
  const char* kDejaVuBold = "dejavu/DejaVuSans-Bold.ttf";
  for (const char* f : {kQuicksandMedium, kQuicksandBold, kDejaVu, kDejaVuBold})
    if (!fs::exists(fs::path("/usr/share/fonts/truetype") / f)) GTEST_SKIP() << f << " is not installed (tools/setup.sh)";
  const std::string kFallback =
      "Renderer: the game's font Quicksand is not installed (fonts-quicksand); texts are drawn in DejaVu Sans";
  struct Case {
    const char* what;
    std::initializer_list<const char*> files;
    const char* normal;  // the file the normal weight is drawn with, null: none
    const char* bold;
    bool fallback;
    const char* symbols;  // the face for letters Quicksand lacks
  };
  const Case cases[] = {
      {"Quicksand, both weights", {kQuicksandMedium, kQuicksandBold, kDejaVu}, kQuicksandMedium, kQuicksandBold, false,
       kDejaVu},
      {"Quicksand without its bold face, nor DejaVu", {kQuicksandMedium}, kQuicksandMedium, kQuicksandMedium, false,
       nullptr},
      {"no Quicksand: DejaVu Sans", {kDejaVu, kDejaVuBold}, kDejaVu, kDejaVuBold, true, nullptr},
      {"no font at all", {}, nullptr, nullptr, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::LogCapture log;
    FontsFolder fonts(c.files);
    const gl::FontFaces faces = gl::FindFontFaces(fonts.path());
    EXPECT_EQ(faces.normal, c.normal ? (fonts.path() / c.normal).string() : "");
    EXPECT_EQ(faces.bold, c.bold ? (fonts.path() / c.bold).string() : "");
    EXPECT_EQ(faces.fallback, c.fallback);
    EXPECT_EQ(faces.symbols, c.symbols ? (fonts.path() / c.symbols).string() : "");
    EXPECT_EQ(log.Count(kFallback), c.fallback ? 1u : 0u);
    if (!c.normal) {
      EXPECT_EQ(log.lines().size(), 1u) << "no font is an error of its own";
    }
  }
}

TEST(TextFont, TheFallbackFontDrawsAndBoldIsItsOwnFace) {
  knk_test::TestEngine eng(knk_test::FixtureContent("picture"));
  Offscreen screen(eng.engine(), 64, 64);  // a GL context for the uploads
  ASSERT_TRUE(screen.ready()) << screen.error();
  const gl::FontFaces dejavu{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", true, "", ""};
  for (const gl::FontFaces& faces : {gl::FindFontFaces(), dejavu}) {
    SCOPED_TRACE(faces.normal);
    ASSERT_FALSE(faces.normal.empty());
    gl::TextCache texts(faces);
    const gl::Texture* normal = texts.Get("PLAY 88", 40, 1000, gl::TextAlign::Left);
    const gl::Texture* bold = texts.Get("PLAY 88", 40, 1000, gl::TextAlign::Left, gl::FontWeight::Bold);
    ASSERT_TRUE(normal && bold);
    EXPECT_GT(normal->width, 40);
    EXPECT_NE(normal, bold);
    EXPECT_GT(bold->width, normal->width) << "bold letters are wider";
    EXPECT_EQ(texts.renders(), 2u);
  }
}

TEST(TextFont, ATextWithALetterQuicksandLacksIsDrawnInDejaVu) {
  knk_test::TestEngine eng(knk_test::FixtureContent("picture"));
  Offscreen screen(eng.engine(), 64, 64);
  ASSERT_TRUE(screen.ready()) << screen.error();
  const gl::FontFaces shipped = gl::FindFontFaces();
  if (shipped.fallback || shipped.symbols.empty()) GTEST_SKIP() << "Quicksand and DejaVu Sans are both needed";
  gl::FontFaces quicksandAlone = shipped;
  quicksandAlone.symbols.clear();
  quicksandAlone.symbolsBold.clear();
  const gl::FontFaces dejavu{shipped.symbols, shipped.symbolsBold, true, "", ""};
  auto width = [](const gl::FontFaces& faces, const std::string& text) {
    gl::TextCache texts(faces);
    const gl::Texture* t = texts.Get(text, 80, 1000, gl::TextAlign::Left);
    return t ? t->width : -1;
  };
  const std::string hand = "\u261d";  // the tutorial's pointing hand
  EXPECT_EQ(width(shipped, hand), width(dejavu, hand)) << "the hand comes from DejaVu Sans";
  EXPECT_NE(width(quicksandAlone, hand), width(dejavu, hand)) << "Quicksand alone draws a box in its place";
  EXPECT_EQ(width(shipped, "Hint"), width(quicksandAlone, "Hint")) << "Latin text stays in Quicksand";
  EXPECT_NE(width(shipped, "Hint"), width(dejavu, "Hint"));
}

}  // namespace
