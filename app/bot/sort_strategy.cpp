// Sort levels: read the containers' labels, look over the pile for an
// object in clear view whose kind a container still open takes, and carry
// it over that container; when none is in view, move the object nearest the
// camera aside to uncover the pile. The bot knows a container is full when
// its lid shows, as a player sees it, and never reads the controller's lists.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/bot/bot_play.h"
#include "app/bot/drag_reach.h"
#include "app/bot/level_strategy.h"
#include "app/bot/strategies.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/core/game_handler.h"
#include "game/match/drag_rigidbody.h"
#include "game/sort/sorted_object_container.h"

namespace app::bot {
namespace {

constexpr double kCarrySeconds = 0.9;
// After a carry: the glide, the drop and the shrink.
constexpr double kSettle = 0.6;
// Where over a container the object is carried: above its rim, inside the
// volume that takes it.
constexpr float kCarryHeight = 1.3f;
constexpr int kMaxShuffles = 60;
// A sort level has no countdown: the bot gives up after this long with
// nothing it could carry.
constexpr double kIdleSeconds = 30;

struct Open {
  std::string label;
  engine::Vec2 point;
};

class SortStrategy : public LevelStrategy {
 public:
  void BeforeFrame(BotPlay& play) override {
    if (play.busy() || play.now() < waitUntil_) return;
    if (game::GameHandler::instance && game::GameHandler::gameState != game::GameState::GameStart) return;
    auto* cam = engine::Camera::main();
    if (!cam) return;

    // The labels of the containers still open, and where to carry to each.
    std::map<std::string, Open> open;
    for (game::SortedObjectContainer* c : play.engine().world().FindObjectsOfType<game::SortedObjectContainer>()) {
      const engine::Text* label = c->nameText.get();
      if (!label || label->text.empty() || !label->gameObject().activeInHierarchy()) continue;
      if (c->ContainerLid && c->ContainerLid->activeInHierarchy()) continue;  // closed: full
      Open o{label->text, {}};
      if (!OnScreen(*cam, c->transform().position() + engine::Vec3{0, kCarryHeight, 0}, play, o.point)) continue;
      open.emplace(o.label, o);
    }
    if (open.empty()) return;

    const SeenObject* pick = nullptr;
    std::vector<SeenObject> seen;
    for (game::DragRigidbody* d : play.engine().world().FindObjectsOfType<game::DragRigidbody>()) {
      if (!d->enabled()) continue;
      SeenObject s;
      if (!play.view().Seen(d->gameObject(), s) || !Grabs(*cam, s.point, d->gameObject())) continue;
      seen.push_back(s);
    }
    for (const SeenObject& s : seen)
      if (open.count(s.object->name()) && (!pick || s.distance < pick->distance)) pick = &s;
    if (pick) {
      Carry(play, *pick, open.at(pick->object->name()).point);
      return;
    }
    if (seen.empty() || shuffles_ >= kMaxShuffles) return;
    const SeenObject* top = nullptr;
    for (const SeenObject& s : seen)
      if (!top || s.distance < top->distance) top = &s;
    ++shuffles_;
    const engine::Vec2 screen = play.screen();
    const engine::Vec2 aside{screen.x * (shuffles_ % 2 ? 0.25f : 0.75f), screen.y * 0.75f};
    engine::Debug::Log("Bot: nothing to sort in view; move " + top->object->name() + " aside");
    Carry(play, *top, aside);
  }

  Outcome Check(BotPlay& play) override {
    const Outcome outcome = LevelStrategy::Check(play);
    if (outcome == Outcome::Playing && play.now() > lastCarry_ + kIdleSeconds) return Outcome::Lost;
    return outcome;
  }

  std::vector<std::string> Unreached(BotPlay& play) override {
    std::vector<std::string> out;
    for (game::SortedObjectContainer* c : play.engine().world().FindObjectsOfType<game::SortedObjectContainer>())
      if (c->isInitialized && !c->full())
        out.push_back(c->gameObject().name() + " (" + c->containerObjectName + "): " +
                      std::to_string(c->objectCapacityUsed) + " of " + std::to_string(c->objectCapacity) +
                      " after " + std::to_string(carries_) + " carries");
    return out;
  }

 private:
  void Carry(BotPlay& play, const SeenObject& what, engine::Vec2 to) {
    engine::Debug::Log("Bot: carry " + what.object->name() + " from (" + std::to_string(static_cast<int>(what.point.x)) +
                       ", " + std::to_string(static_cast<int>(what.point.y)) + ") to (" +
                       std::to_string(static_cast<int>(to.x)) + ", " + std::to_string(static_cast<int>(to.y)) + ")");
    play.Drag(what.point, to, kCarrySeconds);
    ++carries_;
    lastCarry_ = play.now();
    waitUntil_ = play.now() + kCarrySeconds + kSettle;
  }

  double waitUntil_ = 0;
  double lastCarry_ = 0;
  int shuffles_ = 0;
  int carries_ = 0;
};

}  // namespace

std::unique_ptr<LevelStrategy> MakeSortStrategy() { return std::make_unique<SortStrategy>(); }

}  // namespace app::bot
