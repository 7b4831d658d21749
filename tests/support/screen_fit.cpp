/*
 * Finds UI that is cut off, outside the safe area, too big for its rect or overlapping, in the
 * layout as it stands. CheckScreenFit walks the world to collect what shows, sorts it into drawing
 * order, then checks each entry alone while splitting the list into layers, and last compares
 * pairs within a layer. The renderer is needed to measure text, whose letters can take more or
 * less room than its rect. FitsTheScreen turns the list of problems into a test assertion.
 */
#include "tests/support/screen_fit.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "engine/scene/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace knk_test {
namespace {

using engine::Rect;

// Below this alpha nothing is seen (a panel fading in from nothing).
constexpr float kUnseenAlpha = 0.02f;
// Rounding of pixels: edges this close count as touching, not crossing.
constexpr float kSlack = 1.0f;

// The object is borrowed from the world, so an entry is good only while the check runs. Canvas and
// index are both numbers from the same walk: the canvas's own and the object's.
struct Drawn {
  engine::GameObject* object;
  Rect box;   // where it shows: an image's rect, a text's letters
  Rect rect;  // its rect
  bool text = false;
  int order, canvas, index;  // drawing order, as the renderer sorts it
  auto key() const { return std::tie(order, canvas, index); }
};

template <class T>
T* EnabledOn(const engine::GameObject& object) {
  for (T* c : object.GetComponents<T>())
    if (c->enabled()) return c;
  return nullptr;
}

// The renderer's walk: the outermost canvas is the screen.
void Collect(engine::GameObject& object, const engine::UiFrame& parent, bool onCanvas, int order, int canvas,
             int& counter, gl::Renderer& renderer, std::vector<Drawn>& out) {
  if (!object.activeInHierarchy()) return;
  // Taken before the children are visited, so a parent sorts ahead of its children within a
  // canvas. The counter runs on across roots, which keeps the numbers unique.
  const int index = counter++;
  engine::UiFrame frame;
  if (engine::Canvas* c = object.GetComponent<engine::Canvas>()) {
    // A disabled canvas hides its whole subtree, nested canvases included.
    if (!c->enabled()) return;
    frame = onCanvas ? engine::ChildFrame(object, parent) : engine::ScreenFrame();
    onCanvas = true;
    // Replaces the inherited order rather than adding to it: a canvas of order 1 inside one of
    // order 5 sorts before it.
    order = c->sortingOrder;
    canvas = index;
  } else {
    frame = onCanvas ? engine::ChildFrame(object, parent) : parent;
  }
  if (onCanvas) {
    for (engine::Graphic* g : object.GetComponents<engine::Graphic>()) {
      if (!g->enabled() || g->EffectiveAlpha() <= kUnseenAlpha) continue;
      Drawn d{&object, frame.rect(), frame.rect(), false, order, canvas, index};
      if (auto* text = dynamic_cast<engine::Text*>(g)) {
        if (!renderer.TextBox(*text, frame, d.box)) continue;
        d.text = true;
      } else if (d.rect.width <= 0 || d.rect.height <= 0) {
        continue;
      }
      out.push_back(d);
      break;  // one entry per object: its first seen graphic
    }
  }
  for (engine::Transform* child : object.transform().children())
    Collect(child->gameObject(), frame, onCanvas, order, canvas, counter, renderer, out);
}

// The slack applies at each edge: a span from -1 to 101 still counts as covered by one from 0 to
// 100.
bool Covers(const Rect& outer, const Rect& inner) {
  return outer.x <= inner.x + kSlack && outer.y <= inner.y + kSlack &&
         outer.x + outer.width >= inner.x + inner.width - kSlack &&
         outer.y + outer.height >= inner.y + inner.height - kSlack;
}

bool Overlap(const Rect& a, const Rect& b) {
  // Negative when there is a gap. Spans 0 to 10 and 9 to 20 share 1 pixel, which is not more than
  // the slack, so they only touch.
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  return w > kSlack && h > kSlack;
}

std::string Show(const Rect& r) {
  char s[96];
  std::snprintf(s, sizeof s, "(%.0f, %.0f) %.0f x %.0f", r.x, r.y, r.width, r.height);
  return s;
}

bool IsBelow(const engine::GameObject& object, const engine::GameObject& ancestor) {
  for (const engine::Transform* t = object.transform().parent(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

}  // namespace

std::vector<FitProblem> CheckScreenFit(engine::Engine& engine, gl::Renderer& renderer) {
  std::vector<Drawn> drawn;
  int counter = 0;
  for (engine::GameObject* root : engine.world().roots())
    Collect(*root, engine::ScreenFrame(), false, 0, 0, counter, renderer, drawn);
  // The layer count below compares each entry only with the one before it, so the entries of a
  // canvas must stand together.
  std::stable_sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.key() < b.key(); });

  const float w = static_cast<float>(engine.platform().screenWidth);
  const float h = static_cast<float>(engine.platform().screenHeight);
  const Rect screen{0, 0, w, h};
  const Rect safe = engine::SafeAreaRect();
  std::vector<FitProblem> problems;

  // Layers: a new one at each canvas and each backdrop. Buttons and texts
  // outside buttons are what must not overlap within one.
  struct Item {
    const Drawn* drawn;
    int layer;
  };
  // Items point into drawn, which must not grow or be sorted again from here on.
  std::vector<Item> items;
  int layer = 0, canvas = -1;
  for (const Drawn& d : drawn) {
    // No canvas has the number -1, so the first entry always opens layer 1.
    if (d.canvas != canvas) canvas = d.canvas, ++layer;
    // What lies under a full-screen image is not compared with what lies over it: a button below a
    // panel and one on it get different layers. The image itself skips the checks that follow.
    if (!d.text && Covers(d.rect, screen)) {
      ++layer;
      continue;  // a backdrop
    }
    const std::string path = d.object->Path();
    // A box off the screen is reported as cut off only, not as outside the safe area too.
    if (!Covers(screen, d.box)) {
      problems.push_back({FitProblem::Kind::CutOff, path, {}, "at " + Show(d.box) + " runs off the screen"});
    } else if (!Covers(safe, d.box)) {
      problems.push_back({FitProblem::Kind::OutsideSafeArea,
                          path,
                          {},
                          "at " + Show(d.box) + " is outside the safe area " + Show(safe)});
    }
    // Compares sizes, not positions, and is separate from the checks above, so one text can give
    // two problems.
    if (d.text && (d.box.width > d.rect.width + kSlack || d.box.height > d.rect.height + kSlack)) {
      problems.push_back({FitProblem::Kind::TextTooBig,
                          path,
                          {},
                          "its letters need " + Show(d.box) + " but its rect is " + Show(d.rect)});
    }
    // Every text (a label of a button too: a caption hanging below its
    // switch must not run under the next button), and the buttons that can
    // be pressed.
    const engine::Button* button = EnabledOn<engine::Button>(*d.object);
    if (d.text || (button && button->IsInteractable())) items.push_back({&d, layer});
  }
  for (size_t i = 0; i < items.size(); ++i) {
    for (size_t j = i + 1; j < items.size(); ++j) {
      const Drawn& a = *items[i].drawn;
      const Drawn& b = *items[j].drawn;
      // A label lies on its own button by design, so an object is not compared with its ancestors.
      // Siblings are.
      if (items[i].layer != items[j].layer || IsBelow(*a.object, *b.object) || IsBelow(*b.object, *a.object)) continue;
      if (Overlap(a.box, b.box))
        problems.push_back({FitProblem::Kind::Overlap, a.object->Path(), b.object->Path(),
                            "at " + Show(a.box) + " overlaps " + Show(b.box)});
    }
  }
  return problems;
}

// Gives one line a problem, with the second path only where there is one, as for an overlap:
// "Menu/Play and Menu/Shop: at ...".
std::string Describe(const std::vector<FitProblem>& problems) {
  std::string out;
  for (const FitProblem& p : problems) {
    out += p.path;
    if (!p.other.empty()) out += " and " + p.other;
    out += ": " + p.detail + "\n";
  }
  return out;
}

testing::AssertionResult FitsTheScreen(engine::Engine& engine, gl::Renderer& renderer) {
  const std::vector<FitProblem> problems = CheckScreenFit(engine, renderer);
  if (problems.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << Describe(problems);
}

}  // namespace knk_test
