// Hidden-object and bomb levels: read the kind off the objective, tap what
// of that kind the camera shows, and turn the camera when nothing of it is
// in view. The taps are the player's (a finger down and up at a screen
// point); nothing here reads the level's list of objects to find, except to
// name what was left when the level could not be won.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/bot/bot_play.h"
#include "app/bot/level_strategy.h"
#include "app/bot/strategies.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"
#include "game/assist/guide.h"
#include "game/camera/camera_motion_controls.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"
#include "game/hidden/objects_hidden.h"

namespace app::bot {
namespace {

// Taps at least this far apart: four never fall within the second that
// brings the rapid-tap penalty.
constexpr double kTapSpacing = 0.4;
// Frames a find may take to show (the object turning to a ghost).
constexpr int kFindFrames = 4;
// The camera counts as still when it turns less than this a frame (degrees),
// and its zoom and place change by less than these fractions a frame.
constexpr float kStillDegrees = 0.12f;
constexpr float kStillZoom = 0.001f;
constexpr float kStillMove = 0.002f;
// Longest wait for the camera to come to rest after a move.
constexpr double kSettleSeconds = 3.0;
// A new player's tutorial hand is waited for this long after play starts.
constexpr double kTutorialWait = 20.0;
// The longest the bot waits for the level's intro to hand over the camera.
constexpr double kIntroWait = 10.0;
// Taps where the hand points before the bot gives the tutorial up.
constexpr int kHandTaps = 8;
// Taps on one object from one pose before it is left for another pose.
constexpr int kTapsPerPose = 2;

// The first guess of the orbit's response (degrees per pixel of drag) at
// the designer defaults; each move corrects it by what the camera did.
constexpr float kYawPerPixel = 0.165f;
constexpr float kPitchPerPixel = 1.65f;

float Degrees(float radians) { return radians * 57.2957795f; }

struct CameraPose {
  float yaw = 0, pitch = 0;
  engine::Vec3 forward, position;
  float size = 0;  // orthographic size, or field of view
};

bool ReadPose(CameraPose& out) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return false;
  const engine::Vec3 f = cam->transform().forward();
  out.forward = f;
  out.position = cam->transform().position();
  out.size = cam->orthographic ? cam->orthographicSize : cam->fieldOfView;
  out.yaw = Degrees(std::atan2(f.x, f.z));
  out.pitch = Degrees(std::asin(std::clamp(-f.y, -1.0f, 1.0f)));
  return true;
}

float AngleBetween(engine::Vec3 a, engine::Vec3 b) {
  return Degrees(std::acos(std::clamp(engine::Vec3::Dot(a, b), -1.0f, 1.0f)));
}

bool Still(const CameraPose& now, const CameraPose& before) {
  const float scale = std::max(1.0f, std::abs(before.size));
  return AngleBetween(now.forward, before.forward) <= kStillDegrees &&
         std::abs(now.size - before.size) <= kStillZoom * scale &&
         engine::Vec3::Distance(now.position, before.position) <= kStillMove * scale;
}

// An object as a designer finds it in the scene: its path and where it stands.
std::string Describe(const engine::GameObject& object) {
  const engine::Vec3 p = object.transform().position();
  char at[64];
  std::snprintf(at, sizeof at, " at (%.2f, %.2f, %.2f)", p.x, p.y, p.z);
  return object.Path() + at;
}

float WrapDegrees(float d) {
  while (d > 180) d -= 360;
  while (d < -180) d += 360;
  return d;
}

// One step of the search for a view: a turn of the yaw, a pitch to go to,
// zooming out or in, or a two-finger pan.
struct Move {
  enum class Kind { Yaw, Pitch, ZoomOut, ZoomIn, Pan } kind = Kind::Yaw;
  float degrees = 0;  // Yaw: by how much; Pitch: to which pitch
  engine::Vec2 pan;   // Pan: how far the fingers go, in screen sizes
};

std::vector<Move> SearchPlan() {
  std::vector<Move> plan;
  plan.push_back(Move{Move::Kind::ZoomOut, 0, {}});
  for (int i = 0; i < 7; ++i) plan.push_back(Move{Move::Kind::Yaw, 45, {}});
  plan.push_back(Move{Move::Kind::Pitch, 72, {}});
  for (int i = 0; i < 5; ++i) plan.push_back(Move{Move::Kind::Yaw, 60, {}});
  plan.push_back(Move{Move::Kind::Pitch, 22, {}});
  for (int i = 0; i < 7; ++i) plan.push_back(Move{Move::Kind::Yaw, 45, {}});
  plan.push_back(Move{Move::Kind::Pitch, 45, {}});
  for (int i = 0; i < 3; ++i) plan.push_back(Move{Move::Kind::Yaw, 90, {}});
  // A room wider than the fully zoomed-out view: zoom in, and pan across it.
  plan.push_back(Move{Move::Kind::ZoomIn, 0, {}});
  for (engine::Vec2 pan : {engine::Vec2{0.4f, 0}, engine::Vec2{-0.8f, 0}, engine::Vec2{0.4f, 0.3f},
                           engine::Vec2{0, -0.6f}})
    plan.push_back({Move::Kind::Pan, 0, pan});
  for (int i = 0; i < 3; ++i) plan.push_back(Move{Move::Kind::Yaw, 90, {}});
  return plan;
}

struct Tracked {
  engine::ObjectRef object;
  std::string path;
  int seenPoses = 0;   // poses from which it showed, unhidden
  int taps = 0;        // taps aimed at it
  int tapsThisPose = 0;
  int lastSeenPose = -1;
};

class FindStrategy : public LevelStrategy {
 public:
  void BeforeFrame(BotPlay& play) override {
    if (play.busy()) return;
    CameraPose pose;
    if (!ReadPose(pose)) return;
    const bool still = !havePose_ || Still(pose, last_);
    last_ = pose;
    havePose_ = true;

    if (game::GameHandler::gameState != game::GameState::GameStart || play.ObjectiveKind().empty()) return;
    if (playStart_ < 0) playStart_ = play.now();
    if (pending_) {
      CheckFind(play);
      return;
    }
    if (moving_) {
      if (!still && play.now() - moveStart_ < kSettleSeconds) return;
      FinishMove(play, pose);
    }
    if (!still) return;  // the intro swing, inertia, a zoom easing in
    if (play.now() - lastTap_ < kTapSpacing) return;

    if (TutorialHand(play)) return;
    if (play.newPlayer() && !tutorialDone_) {
      // A new player waits for the hand: it shows the one object that
      // can be found, once the intro is over.
      if (handTapped_ || play.now() - playStart_ > kTutorialWait) tutorialDone_ = true;
      else return;
    }
    // The intro's swing first: the level shows itself before play starts
    // (a level without an intro keeps the camera locked; then play on).
    if (!CameraLive() && play.now() - playStart_ < kIntroWait) return;
    if (TapSomethingSeen(play)) return;
    if (!CameraLive()) return;
    NextMove(play, pose);
  }

  Outcome Check(BotPlay& play) override {
    if (gaveUp_) return Outcome::Lost;
    return LevelStrategy::Check(play);
  }

  std::vector<std::string> Unreached(BotPlay& play) override {
    std::vector<std::string> out;
    if (LevelStrategy::Check(play) == Outcome::Won) return out;
    out = notes_;
    // What the level still asked for, named for the designer (the bot does
    // not play from this list); without a level controller, whatever of
    // the kind is left.
    std::vector<engine::GameObject*> left;
    if (game::Level_Handler* level = game::GameHandler::SceneLevelHandler()) {
      for (const auto& h : level->objs_Hidden)
        if (const game::Objects_Hidden* findable = h.get()) left.push_back(&findable->gameObject());
    } else {
      left = play.view().ObjectsOfKind(play.ObjectiveKind());
    }
    // A tutorial that cannot be passed leaves only its own object in play.
    if (tutorialBlocked_ && left.size() > 1) left.resize(1);
    const std::string poses = std::to_string(play.poses()) + " camera poses";
    for (engine::GameObject* o : left) {
      const auto t = std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& k) { return k.object.get() == o; });
      if (play.ObjectiveKind().empty())
        out.push_back(Describe(*o) + ": not looked for, no objective naming a kind was shown");
      else if (KindOf(o->name()) != play.ObjectiveKind())
        out.push_back(Describe(*o) + ": its name is not of the kind the objective names (" + play.ObjectiveKind() +
                      "), so no player would take it for one");
      else if (t == tracked_.end() || t->seenPoses == 0)
        out.push_back(Describe(*o) + ": never seen unhidden from " + poses);
      else if (t->taps == 0)
        out.push_back(Describe(*o) + ": seen from " + std::to_string(t->seenPoses) + " of " + poses +
                      ", not tapped before the end");
      else
        out.push_back(Describe(*o) + ": seen from " + std::to_string(t->seenPoses) + " of " + poses + ", " +
                      std::to_string(t->taps) + " taps did not find it");
    }
    if (out.empty() && gaveUp_) out.push_back("every camera pose tried, nothing more of the kind in view");
    return out;
  }

 private:
  static game::CameraMotionControls* Controls() {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->gameObject().GetComponent<game::CameraMotionControls>() : nullptr;
  }
  // The player's orbit, pinch and pan take effect now (not during the
  // intro, a hint or a pause).
  static bool CameraLive() {
    const game::CameraMotionControls* c = Controls();
    return c && c->canControl && !c->preLevelStart;
  }

  Tracked& Track(engine::GameObject& object) {
    for (Tracked& t : tracked_)
      if (t.object.get() == &object) return t;
    tracked_.push_back({&object, Describe(object)});
    return tracked_.back();
  }

  void AimTap(BotPlay& play, const SeenObject& seen) {
    Tracked& t = Track(*seen.object);
    ++t.taps;
    ++t.tapsThisPose;
    play.Tap(seen.point);
    engine::Debug::Log("Bot: tap at (" + std::to_string(static_cast<int>(seen.point.x)) + ", " +
                       std::to_string(static_cast<int>(seen.point.y)) + ") on " + t.path);
    lastTap_ = play.now();
    pending_ = seen.object;
    pendingFrames_ = 0;
  }

  void CheckFind(BotPlay& play) {
    engine::GameObject* o = pending_.get();
    const auto still = play.view().ObjectsOfKind(play.ObjectiveKind());
    const bool gone = !o || std::find(still.begin(), still.end(), o) == still.end();
    if (gone) engine::Debug::Log("Bot: found it");
    if (gone || ++pendingFrames_ >= kFindFrames) pending_ = nullptr;
  }

  // A new player's first level: the hand shows the one object that can be
  // found; tap what of the kind lies under it.
  bool TutorialHand(BotPlay& play) {
    game::GameHandler* gh = game::GameHandler::instance.get();
    game::Guide* guide = gh ? gh->userGuide.get() : nullptr;
    engine::GameObject* hand = guide ? guide->handGuide.get() : nullptr;
    if (!hand || !hand->activeInHierarchy()) return false;
    const auto* rect = hand->GetComponent<engine::RectTransform>();
    if (!rect) return false;
    const engine::Vec2 at = rect->screenRect().center();
    const SeenObject* best = nullptr;
    std::vector<SeenObject> seen;
    for (engine::GameObject* o : play.view().ObjectsOfKind(play.ObjectiveKind())) {
      SeenObject s;
      if (play.view().Seen(*o, s)) seen.push_back(s);
    }
    for (const SeenObject& s : seen)
      if (!best || engine::Vec2::Distance(s.point, at) < engine::Vec2::Distance(best->point, at)) best = &s;
    handTapped_ = true;
    if (best) {
      AimTap(play, *best);
    } else if (++blindHandTaps_ > kHandTaps) {
      // The camera stays locked until the hand's object is found: a new
      // player could do nothing more either.
      gaveUp_ = true;
      tutorialBlocked_ = true;
      notes_.push_back("the tutorial hand points at (" + std::to_string(static_cast<int>(at.x)) + ", " +
                       std::to_string(static_cast<int>(at.y)) + ") on a " + std::to_string(static_cast<int>(play.screen().x)) +
                       "x" + std::to_string(static_cast<int>(play.screen().y)) +
                       " screen, where no object of the kind can be seen or tapped, and the camera is locked");
    } else {
      play.Tap(at);  // nothing of the kind in clear view: where the hand points
      engine::Debug::Log("Bot: nothing of the kind in clear view under the hand; tap where it points, (" +
                         std::to_string(static_cast<int>(at.x)) + ", " + std::to_string(static_cast<int>(at.y)) + ")");
      lastTap_ = play.now();
    }
    return true;
  }

  bool TapSomethingSeen(BotPlay& play) {
    const engine::Vec2 centre = play.screen() * 0.5f;
    std::vector<SeenObject> seen;
    for (engine::GameObject* o : play.view().ObjectsOfKind(play.ObjectiveKind())) {
      Tracked& t = Track(*o);
      if (t.tapsThisPose >= kTapsPerPose) continue;
      SeenObject s;
      if (!play.view().Seen(*o, s)) continue;
      if (t.lastSeenPose != play.poses()) {
        t.lastSeenPose = play.poses();
        ++t.seenPoses;
      }
      seen.push_back(s);
    }
    if (seen.empty()) return false;
    // The one nearest the middle of the screen first.
    const auto best = std::min_element(seen.begin(), seen.end(), [&](const SeenObject& a, const SeenObject& b) {
      return engine::Vec2::Distance(a.point, centre) < engine::Vec2::Distance(b.point, centre);
    });
    AimTap(play, *best);
    return true;
  }

  void NextMove(BotPlay& play, const CameraPose& pose) {
    if (step_ >= plan_.size()) {
      gaveUp_ = true;
      return;
    }
    const Move move = plan_[step_++];
    const engine::Vec2 size = play.screen();
    const engine::Vec2 centre{size.x * 0.5f, size.y * 0.45f};
    moving_ = true;
    moveStart_ = play.now();
    moveFrom_ = pose;
    current_ = move;
    switch (move.kind) {
      case Move::Kind::ZoomOut:
        play.Pinch(centre, size.x * 0.6f, size.x * 0.1f, 1.0);
        dragPixels_ = 0;
        break;
      case Move::Kind::ZoomIn:
        play.Pinch(centre, size.x * 0.2f, size.x * 0.5f, 1.0);
        dragPixels_ = 0;
        break;
      case Move::Kind::Pan: {
        const engine::Vec2 by{move.pan.x * size.x, move.pan.y * size.y};
        play.Pan(centre - by * 0.5f, by, size.x * 0.25f, 0.6);
        dragPixels_ = 0;
        break;
      }
      case Move::Kind::Yaw: {
        float px = move.degrees / yawPerPixel_;
        px = std::clamp(px, -size.x * 0.8f, size.x * 0.8f);
        dragPixels_ = px;
        play.Drag({centre.x - px * 0.5f, centre.y}, {centre.x + px * 0.5f, centre.y}, 0.3);
        break;
      }
      case Move::Kind::Pitch: {
        // A drag upward lowers the pitch.
        float px = -(move.degrees - pose.pitch) / pitchPerPixel_;
        px = std::clamp(px, -size.y * 0.5f, size.y * 0.5f);
        dragPixels_ = px;
        play.Drag({centre.x, centre.y - px * 0.5f}, {centre.x, centre.y + px * 0.5f}, 0.3);
        break;
      }
    }
  }

  // The camera has come to rest after a move: one more pose; the orbit's
  // response is learned from what it did.
  void FinishMove(BotPlay& play, const CameraPose& pose) {
    moving_ = false;
    for (Tracked& t : tracked_) t.tapsThisPose = 0;
    if (current_.kind == Move::Kind::Yaw && std::abs(dragPixels_) > 1) {
      const float did = WrapDegrees(pose.yaw - moveFrom_.yaw);
      if (std::abs(did) > 3 && (did > 0) == (dragPixels_ > 0)) yawPerPixel_ = did / dragPixels_;
    } else if (current_.kind == Move::Kind::Pitch && std::abs(dragPixels_) > 1) {
      const float did = pose.pitch - moveFrom_.pitch;
      if (std::abs(did) > 2 && (did > 0) != (dragPixels_ > 0)) pitchPerPixel_ = -did / dragPixels_;
    }
    play.CountPose();
    engine::Debug::Log("Bot: camera pose " + std::to_string(play.poses()) + ", yaw " +
                       std::to_string(static_cast<int>(pose.yaw)) + ", pitch " +
                       std::to_string(static_cast<int>(pose.pitch)));
  }

  std::vector<Move> plan_ = SearchPlan();
  size_t step_ = 0;
  std::vector<Tracked> tracked_;
  CameraPose last_;
  bool havePose_ = false;
  engine::ObjectRef pending_;
  int pendingFrames_ = 0;
  double lastTap_ = -1e9;
  bool moving_ = false;
  double moveStart_ = 0;
  CameraPose moveFrom_;
  Move current_;
  float dragPixels_ = 0;
  float yawPerPixel_ = kYawPerPixel, pitchPerPixel_ = kPitchPerPixel;
  bool gaveUp_ = false;
  double playStart_ = -1;
  bool handTapped_ = false, tutorialDone_ = false;
  int blindHandTaps_ = 0;
  bool tutorialBlocked_ = false;
  std::vector<std::string> notes_;
};

}  // namespace

std::unique_ptr<LevelStrategy> MakeFindStrategy() { return std::make_unique<FindStrategy>(); }

}  // namespace app::bot
