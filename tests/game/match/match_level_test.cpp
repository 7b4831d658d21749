// The shipped match levels played as a player plays them: the pile drawn and
// scattered, pairs dragged into the zone, a wrong match thrown back, the
// first object taken out again, the win, the revive and the loss.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <map>
#include <set>

#include "engine/animation/animator.h"
#include "engine/physics/physics.h"
#include "engine/runtime/facades.h"
#include "game/ads/ad_reward_manager.h"
#include "game/assist/revive.h"
#include "game/hidden/timer.h"
#include "game/match/drag_rigidbody.h"
#include "game/match/match_camera.h"
#include "tests/game/match/shipped_match.h"

namespace {

using game::DragRigidbody;
using game::GameHandler;
using game::GameState;
using match_test::ShippedMatch;

// Plays the match game on its real scenes: ShippedMatch loads a level, Run steps it frame by
// frame, and DragToZone carries objects in with scripted fingers. Apart from the tray check, which
// looks at the opening panel, the tests first run 2.5 s, because the zone opens once play starts.
// Results are then read from the handler, the zone, the screens and the saved prefs. KindsInPlay
// copies the names out, so a test keeps its starting list while the handler's own shrinks.
std::vector<std::string> KindsInPlay(const game::MatchObjectsHandler& h) {
  std::vector<std::string> out;
  for (const auto& o : h.activeObjects) out.push_back(o->name());
  return out;
}

TEST(MatchLevel, EachShippedLevelPutsPairsOfEightKindsOrMoreInTheTray) {
  for (const char* scene : {"MatchTray", "MatchPicnic"}) {
    ShippedMatch m(scene);
    m.Run(0.1f);
    ASSERT_NE(m.handler, nullptr) << scene;
    EXPECT_EQ(GameHandler::gameState, GameState::LevelObjective) << scene;
    EXPECT_EQ(m.screens->objectiveText->text, "Match The Objects");
    // Both numbers are padded to two digits, so a target of eight reads "00/08".
    EXPECT_EQ(m.Counter(), fmt::format("00/{:02}", m.handler->objectToCollect));
    EXPECT_FALSE(m.screens->hintParent->activeSelf()) << "match levels have no hints";

    const auto kinds = KindsInPlay(*m.handler);
    EXPECT_GE(kinds.size(), 8u) << scene;
    // A kind listed twice would collapse in the set and make it smaller than the list.
    EXPECT_EQ(std::set<std::string>(kinds.begin(), kinds.end()).size(), kinds.size()) << "distinct kinds";
    std::map<std::string, int> seen;
    for (auto* d : m.engine.world().FindObjectsOfType<DragRigidbody>()) ++seen[d->gameObject().name()];
    // A kind with no body in the scene reads as 0 here and fails the count of two. Since the
    // lookup also inserts the key, the size check below can differ only through names that are not
    // in play.
    for (const auto& k : kinds) EXPECT_EQ(seen[k], 2) << scene << " " << k;
    EXPECT_EQ(seen.size(), kinds.size()) << "the templates out of play stay inactive";
    // At least one template stays out of play.
    EXPECT_LT(kinds.size(), m.handler->allObjects.size());
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(m.Problems().empty()) << m.Problems().front();
  }
}

TEST(MatchLevel, APairDraggedInMergesAndVanishesAndAWrongOneIsThrownBack) {
  ShippedMatch m;
  m.Run(2.5f);  // the objective panel
  ASSERT_EQ(GameHandler::gameState, GameState::GameStart);
  ASSERT_TRUE(m.handler->matchObjectCol->isTrigger()) << "the zone opens with play";
  const auto kinds = KindsInPlay(*m.handler);
  const std::string a = kinds[0], b = kinds[1];

  m.DragToZone(a);
  ASSERT_EQ(m.zone->objectsCollected.size(), 1u);
  // Kept so the same object can be followed from the moment it is placed until it rests in the
  // slot.
  DragRigidbody* first = m.zone->objectsCollected[0].get();
  EXPECT_EQ(first->gameObject().name(), a);
  EXPECT_EQ(first->objectState, DragRigidbody::objectStates::Is_Placed);
  m.Run(0.5f);
  EXPECT_LT((first->transform().position() - m.zone->object1Pos->transform().position()).magnitude(), 0.05f)
      << "the first object rests in its slot";

  // Another kind: thrown back up and away toward +z, the first stays.
  engine::GameObject* wrong = m.Loose(b).front();
  auto* wrongBody = wrong->GetComponent<engine::Rigidbody>();
  float peakUp = 0, peakAway = 0;
  // The throw is brief and may begin before DragToZone returns, which is 0.1 s after the script
  // ends, so the peaks are sampled on every frame instead of reading the velocity afterwards.
  m.onFrame = [&] {
    peakUp = std::max(peakUp, wrongBody->velocity().y);
    peakAway = std::max(peakAway, wrongBody->velocity().z);
  };
  m.DragToZone(b);
  m.Run(0.2f);
  m.onFrame = nullptr;
  EXPECT_GT(peakUp, 3.0f);
  EXPECT_GT(peakAway, 1.5f);
  EXPECT_EQ(m.zone->objectsCollected.size(), 1u);
  EXPECT_EQ(wrong->GetComponent<DragRigidbody>()->objectState, DragRigidbody::objectStates::Not_Placed);
  // Gives the thrown object time to come down before the twin is carried across the tray.
  m.Run(1.5f);

  // The twin: the pair merges, the doors close, both vanish, the counter counts.
  m.DragToZone(a);
  EXPECT_FALSE(m.zone->canMatchObjects) << "the zone is closed while the pair animates";
  // The count rises at the match itself, while the pair is still animating, not when the objects
  // vanish.
  EXPECT_EQ(m.Counter(), "01/08");
  m.Run(0.45f);
  for (const auto& door : m.zone->doorAnimator) EXPECT_EQ(door->currentState(), "Shut");
  m.Run(0.6f);
  // Loose skips inactive objects, so an empty result means both twins are hidden.
  EXPECT_TRUE(m.Loose(a).empty()) << "the matched pair is hidden";
  EXPECT_TRUE(m.zone->canMatchObjects);
  EXPECT_TRUE(m.zone->objectsCollected.empty());
  EXPECT_EQ(KindsInPlay(*m.handler).size(), kinds.size() - 1);
  EXPECT_TRUE(m.Problems().empty()) << m.Problems().front();
}

TEST(MatchLevel, AGrabbedPropPassesThroughThePileButNotTheFloorForATenthOfASecond) {
  ShippedMatch m;
  m.Run(2.5f);
  engine::GameObject& prop = *m.Loose(KindsInPlay(*m.handler)[0]).front();
  // Remembered because the grab moves the prop to another layer, and the last check wants this one
  // back.
  const int layer = prop.layer();
  const int draggable = engine::LayerMask::NameToLayer("Draggable");
  engine::Vec2 at;
  ASSERT_TRUE(app::ScriptPlayer::TapPoint(m.engine.engine(), prop, at));
  engine::InputEvent finger;
  finger.kind = engine::InputEvent::Kind::Touch;
  finger.position = at;
  // The touch is queued by hand, not scripted, because Play runs a further 0.1 s at the end and
  // would step past the short window under test.
  m.engine.engine().input().Queue(finger);
  m.Run(m.engine.dt());
  EXPECT_EQ(prop.layer(), draggable);
  // Collisions are switched per pair of layers: the pile's own layer is ignored while the default
  // layer still stops the prop.
  EXPECT_TRUE(engine::Physics::GetIgnoreLayerCollision(layer, draggable)) << "through the other props";
  EXPECT_FALSE(engine::Physics::GetIgnoreLayerCollision(engine::kDefaultLayer, draggable)) << "not the floor";
  // A trigger would fall through the floor whatever the layers say.
  EXPECT_FALSE(prop.GetComponent<engine::Collider>()->isTrigger());
  m.Run(0.1f);
  EXPECT_EQ(prop.layer(), layer);
}

TEST(MatchLevel, TheWaitingObjectCarriedAwayAlongZLeavesTheZone) {
  ShippedMatch m;
  m.Run(2.5f);
  const std::string a = KindsInPlay(*m.handler)[0];
  m.DragToZone(a);
  ASSERT_EQ(m.zone->objectsCollected.size(), 1u);
  // Taken now, because the zone's list is expected to be empty by the time the object is checked.
  engine::GameObject& first = m.zone->objectsCollected[0]->gameObject();
  m.Run(0.5f);
  // Lifted again and carried back up the tray, well over 1 along z.
  engine::Vec2 at;
  ASSERT_TRUE(app::ScriptPlayer::TapPoint(m.engine.engine(), first, at));
  // Doubled braces are fmt escapes for single ones. The drag starts at the object's screen point
  // and ends 700 pixels further along y, which carries it toward +z and out of the zone.
  m.Play(fmt::format(R"([{{"at": 0, "drag": {{"from": [{}, {}], "to": [{}, {}], "seconds": 0.6}}}}])", at.x, at.y,
                     at.x, at.y + 700));
  m.Run(0.2f);
  EXPECT_TRUE(m.zone->objectsCollected.empty());
  EXPECT_EQ(first.GetComponent<DragRigidbody>()->objectState, DragRigidbody::objectStates::Not_Placed);
  EXPECT_GT(first.transform().position().z - m.zone->transform().position().z, 1.0f);
}

TEST(MatchLevel, MatchingEveryPairWinsAndSavesProgressAndCash) {
  ShippedMatch m;
  // Written after the scene has loaded but before its first frame, so the win has known values to
  // build on.
  m.engine.engine().prefs().SetInt("LevelSelected", 2);
  m.engine.engine().prefs().SetInt("LevelCompleted", 1);
  m.engine.engine().prefs().SetInt("PlayerCash", 40);
  m.Run(2.5f);
  const auto kinds = KindsInPlay(*m.handler);
  for (const auto& k : kinds) {
    // Two drags of one name bring in both twins, as DragToZone takes the next loose object. The
    // second that follows lets the zone reopen before another kind arrives.
    m.DragToZone(k);
    m.DragToZone(k);
    m.Run(1.0f);
  }
  EXPECT_EQ(m.Counter(), fmt::format("{:02}/{:02}", kinds.size(), m.handler->objectToCollect));
  EXPECT_EQ(GameHandler::gameState, GameState::LevelComplete);
  // The state changes with the last match, but the panel is checked only after this further wait.
  m.Run(2.2f);
  EXPECT_TRUE(m.screens->levelComplete->activeSelf());
  EXPECT_FALSE(m.screens->TimerObj->activeSelf());
  EXPECT_FALSE(m.engine.world().FindObjectOfType<game::MatchCamera>()->isCamActive);
  auto& prefs = m.engine.engine().prefs();
  // From the values set above, completed goes from 1 to 2, cash from 40 to 50 and the selected
  // level from 2 to 3.
  EXPECT_EQ(prefs.GetInt("LevelCompleted", 0), 2);
  EXPECT_EQ(prefs.GetInt("PlayerCash", 0), 50);
  EXPECT_EQ(prefs.GetInt("LevelSelected", 0), 3);
  EXPECT_TRUE(m.Problems().empty()) << m.Problems().front();
}

TEST(MatchLevel, TimeOutOffersARevivePlusFiftySecondsAndAVideoClosedEarlyLoses) {
  ShippedMatch m;
  m.Run(2.5f);
  auto* timer = m.handler->timer.get();
  ASSERT_NE(timer, nullptr);
  // Most of the 2.5 s went to the objective panel, so about half a second has been counted down;
  // the tolerance accepts from 1.1 s below the level's time to 0.1 s above.
  EXPECT_NEAR(timer->remainingTime, m.handler->levelTime - 0.5f, 0.6f) << "the countdown takes the level's time";
  // Cuts the wait short: the next 0.1 s runs the clock out.
  timer->remainingTime = 0.01f;
  m.Run(0.1f);
  EXPECT_EQ(GameHandler::gameState, GameState::Revive);
  EXPECT_TRUE(m.screens->revive->activeSelf());

  // A paid revive: fifty seconds more and play goes on.
  GameHandler::ReviveLevel();
  EXPECT_EQ(GameHandler::gameState, GameState::GameStart);
  // No frame runs between the revive and this check, so the timer shows the fifty seconds
  // undiminished.
  EXPECT_NEAR(timer->remainingTime, 50, 0.1f);
  EXPECT_FALSE(m.screens->revive->activeSelf());

  // Out again; this time the revive video is closed before it pays.
  timer->remainingTime = 0.01f;
  m.Run(0.1f);
  ASSERT_EQ(GameHandler::gameState, GameState::Revive);
  auto* reward = m.engine.world().FindObjectOfType<game::AdRewardManager>();
  ASSERT_NE(reward, nullptr);
  // No video plays here. The reward type is set by hand, and the call below reports that nothing
  // was earned.
  reward->rewardType = game::RewardType::Revive;
  reward->RewardMananger(false);
  EXPECT_EQ(GameHandler::gameState, GameState::LevelFailed);
  EXPECT_TRUE(m.screens->levelFailed->activeSelf());
  EXPECT_EQ(m.engine.engine().prefs().GetInt("LevelCompleted", 0), 0) << "a loss changes no progress";
}

}  // namespace
