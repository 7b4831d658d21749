// Match levels: look over the tray for two objects of one kind that the
// camera shows in clear view, carry the first into the match zone, then its
// twin; when no pair is in view, move an object on top of the pile aside to
// uncover what lies beneath. The drags are a player's (one finger down on
// the object, carried, lifted); the bot knows the kinds by name as a player
// knows them by sight, and never reads the level controller's lists.
#include <algorithm>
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
#include "engine/physics/physics.h"
#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "game/core/game_handler.h"
#include "game/match/drag_rigidbody.h"
#include "game/match/match_camera.h"
#include "game/match/match_objects.h"

namespace app::bot {
namespace {

// A carry from the pile to the zone, and the wait after it for the object
// to land (and, after a pair, for the merge and the doors).
constexpr double kCarrySeconds = 0.9;
constexpr double kSettleAfterFirst = 0.5;
constexpr double kSettleAfterPair = 1.3;
// Carries aside before the bot gives up on a level whose pile hides every pair.
constexpr int kMaxShuffles = 40;

std::string Name(const engine::GameObject& o) { return o.name(); }

class MatchStrategy : public LevelStrategy {
 public:
  void BeforeFrame(BotPlay& play) override {
    if (play.busy() || play.now() < waitUntil_) return;
    if (game::GameHandler::gameState != game::GameState::GameStart) return;
    auto* zone = play.engine().world().FindObjectOfType<game::MatchObjects>();
    auto* cam = engine::Camera::main();
    if (!zone || !cam) return;
    engine::Vec2 zonePoint;
    if (!OnScreen(*cam, zone->transform().position(), play, zonePoint)) return;

    // Which objects lie in clear view, by kind; the one resting in the zone apart.
    std::map<std::string, std::vector<SeenObject>> seen;
    engine::GameObject* resting = nullptr;
    for (game::DragRigidbody* d : play.engine().world().FindObjectsOfType<game::DragRigidbody>()) {
      engine::GameObject& o = d->gameObject();
      if (InZone(o, *zone)) {
        resting = &o;
        continue;
      }
      SeenObject s;
      if (!play.view().Seen(o, s) || !Grabs(*cam, s.point, o)) continue;
      seen[Name(o)].push_back(s);
    }

    const SeenObject* pick = nullptr;
    if (resting) {
      // Its twin next, if it shows; else uncover.
      auto it = seen.find(Name(*resting));
      if (it != seen.end()) pick = &it->second.front();
    } else {
      for (const auto& [name, list] : seen)
        if (list.size() >= 2 && (!pick || list.front().point.y < pick->point.y)) pick = &list.front();
    }
    if (pick) {
      Carry(play, *pick, zonePoint, resting ? kSettleAfterPair : kSettleAfterFirst);
      return;
    }
    // No pair in view: move the topmost object aside, to the far end of the tray.
    if (seen.empty() || shuffles_ >= kMaxShuffles) return;
    const SeenObject* top = nullptr;
    for (const auto& [name, list] : seen)
      for (const SeenObject& s : list)
        if (!top || s.distance < top->distance) top = &s;
    ++shuffles_;
    const engine::Vec2 screen = play.screen();
    const engine::Vec2 aside{screen.x * (shuffles_ % 2 ? 0.3f : 0.7f), screen.y * 0.7f};
    engine::Debug::Log("Bot: no pair in view; move " + Name(*top->object) + " aside");
    Carry(play, *top, aside, kSettleAfterFirst);
  }

  std::vector<std::string> Unreached(BotPlay& play) override {
    std::vector<std::string> out;
    std::map<std::string, int> left;
    for (game::DragRigidbody* d : play.engine().world().FindObjectsOfType<game::DragRigidbody>())
      ++left[Name(d->gameObject())];
    for (const auto& [name, count] : left)
      out.push_back(name + ": " + std::to_string(count) + " left unmatched after " + std::to_string(carries_) +
                    " carries");
    return out;
  }

 private:
  // Resting in one of the zone's slots: frozen where the zone put it.
  static bool InZone(const engine::GameObject& o, const game::MatchObjects& zone) {
    const auto* body = o.GetComponent<engine::Rigidbody>();
    return body && body->constraints() == engine::RigidbodyConstraints::FreezeAll &&
           (o.transform().position() - zone.transform().position()).magnitude() < 2.0f;
  }
  void Carry(BotPlay& play, const SeenObject& what, engine::Vec2 to, double settle) {
    engine::Debug::Log("Bot: carry " + Name(*what.object) + " from (" + std::to_string(static_cast<int>(what.point.x)) +
                       ", " + std::to_string(static_cast<int>(what.point.y)) + ") to (" +
                       std::to_string(static_cast<int>(to.x)) + ", " + std::to_string(static_cast<int>(to.y)) + ")");
    play.Drag(what.point, to, kCarrySeconds);
    ++carries_;
    waitUntil_ = play.now() + kCarrySeconds + settle;
  }

  double waitUntil_ = 0;
  int shuffles_ = 0;
  int carries_ = 0;
};

}  // namespace

std::unique_ptr<LevelStrategy> MakeMatchStrategy() { return std::make_unique<MatchStrategy>(); }

}  // namespace app::bot
