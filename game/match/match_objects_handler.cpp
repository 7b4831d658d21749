/*
 * Runs a match level from set-up to its end. InitMatchObjectsHandler must come first: it links
 * zone, camera, timer and canvas, draws the kinds for this round and lays out two of each.
 * StartGamePlay opens the zone and StartLevel gives the player control and starts the timer. From
 * then on the zone calls IsLevelComplete after each pair, and a win goes through GameCompleteAnim
 * to the GameHandler. activeObjects holds one entry for each kind still to be matched, and
 * LevelComplete is where progress and cash are saved.
 */
#include "game/match/match_objects_handler.h"

#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/ga_event.h"
#include "game/analytics/init_firebase.h"
#include "game/assist/revive.h"
#include "game/core/canvas_manager.h"
#include "game/core/constant.h"
#include "game/core/game_handler.h"
#include "game/core/prefs.h"
#include "game/hidden/timer.h"
#include "game/match/match_camera.h"
#include "game/match/match_objects.h"
#include "game/match/scatter.h"
#include "game/shell/audio_manager.h"

namespace game {

namespace {
namespace ev = analytics_events;

void SetActive(const engine::ObjectRef& object, bool active) {
  if (object) object->SetActive(active);
}

void PlaySound(AudioClips clip) {
  if (AudioManager* am = AudioManager::am.get()) am->PlayAudio(clip);
}

void RunStateMachine(GameState state) {
  // The state is static, so it is stored even when there is no GameHandler to act on it.
  GameHandler::gameState = state;
  if (GameHandler::instance) GameHandler::instance->StateManager();
}
}  // namespace

void MatchObjectsHandler::Reflect(engine::Reflector<MatchObjectsHandler>& r) {
  r.Field("matchCamera", &MatchObjectsHandler::matchCamera)
      .Field("objectsParent", &MatchObjectsHandler::objectsParent)
      .Field("LeftRightWalls", &MatchObjectsHandler::LeftRightWalls)
      .Field("minRandomRange", &MatchObjectsHandler::minRandomRange)
      .Field("maxRandomRange", &MatchObjectsHandler::maxRandomRange)
      .Field("levelTime", &MatchObjectsHandler::levelTime)
      .Field("timer", &MatchObjectsHandler::timer)
      .Field("matchObjectCol", &MatchObjectsHandler::matchObjectCol)
      .Field("objectsAllowed", &MatchObjectsHandler::objectsAllowed)
      .Field("objectToCollect", &MatchObjectsHandler::objectToCollect)
      .Action("StartGamePlay", &MatchObjectsHandler::StartGamePlay)
      .Action("GameResumed", &MatchObjectsHandler::GameResumed)
      .Action("Revive", &MatchObjectsHandler::Revive)
      .Action("CameraControl", &MatchObjectsHandler::CameraControl);
}

void MatchObjectsHandler::InitMatchObjectsHandler(engine::Ref<ReviveManager> revive) {
  canvasManager = CanvasManager::instance;
  CanvasManager* cm = canvasManager.get();
  // The zone is found before the camera is linked further down, since the camera is given this
  // same reference. Links already set on the zone, the timer and the camera are kept; only empty
  // ones are filled.
  if (matchObjectCol) matchObjects = matchObjectCol->gameObject().GetComponent<MatchObjects>();
  if (MatchObjects* zone = matchObjects.get()) {
    zone->objectsToMatch = static_cast<float>(objectToCollect);
    if (!zone->matchObjectsHandler) zone->matchObjectsHandler = this;
  } else {
    engine::Debug::Log("MatchObjects is Null");
  }
  if (!timer && cm && cm->TimerObj) timer = cm->TimerObj->GetComponent<Timer>();
  if (!matchCamera) matchCamera = engine::FindObjectOfType<MatchCamera>();
  if (MatchCamera* cam = matchCamera.get(); cam && !cam->matchObjects) cam->matchObjects = matchObjects;
  allObjects.clear();
  if (objectsParent)
    for (engine::Transform* child : objectsParent->transform().children()) allObjects.emplace_back(&child->gameObject());
  else
    engine::Debug::Log("objectsParent is Null");
  if (cm) SetActive(cm->hintParent, false);  // match levels have no hints
  reviveManager = revive;
  levelCompleted = Prefs::Get(Constant::levelCompleted);
  levelSelected = Prefs::SelectedLevel(canvasManager ? canvasManager->sceneOffset : 1);
  const int templates = static_cast<int>(allObjects.size());
  // At most one kind fewer than there are templates: with 8 templates and 10 allowed, 7 are drawn.
  // The inner max keeps the upper limit at 0 when there are no templates, because std::clamp is
  // undefined if its upper limit is below its lower one.
  objectsAllowed = std::clamp(objectsAllowed, 0, std::max(0, templates - 1));
  GenerateRandomNumList(0, templates, objectsAllowed);
  InitObjects();
  // Comes last, when the objects are laid out and every link has been looked up.
  RunStateMachine(GameState::LevelObjective);
}

void MatchObjectsHandler::GenerateRandomNumList(int min, int max, int listCount) {
  // Draws repeat until an unused number turns up, so asking for more numbers than the range holds
  // would loop forever. With min 0, max 5 and a count of 9, the count becomes 5. max itself is
  // meant to be left out, as the results index allObjects.
  listCount = std::min(listCount, std::max(0, max - min));  // distinct draws end
  while (static_cast<int>(randomNumList.size()) < listCount) {
    int n = engine::Random::Range(min, max);
    while (std::find(randomNumList.begin(), randomNumList.end(), n) != randomNumList.end())
      n = engine::Random::Range(min, max);
    randomNumList.push_back(n);
  }
}

void MatchObjectsHandler::InitObjects() {
  // Each kind enters the list once. Its twin is not added, so one matched pair removes one entry.
  for (int index : randomNumList) activeObjects.push_back(allObjects[static_cast<size_t>(index)]);
  engine::GameObject& holder = engine::GameObject::Create("Active Object Holder");
  for (const engine::ObjectRef& ref : activeObjects) {
    engine::GameObject* kind = ref.get();
    if (!kind) continue;
    kind->SetActive(true);
    kind->transform().SetParent(&holder.transform(), true);
    RandomlyPositionObjects(*kind);
    engine::GameObject& twin = engine::Instantiate(*kind, &holder.transform());
    // The zone pairs objects by name, so the copy must carry exactly the name of its kind.
    twin.SetName(kind->name());
    // The copy starts where the kind was put, so it is scattered by itself to keep the two from
    // lying in one spot.
    RandomlyPositionObjects(twin);
  }
  std::string kinds;
  for (const engine::ObjectRef& ref : activeObjects)
    if (ref) kinds += (kinds.empty() ? "" : ", ") + ref->name();
  engine::Debug::Log("Kinds in play: " + kinds);
  // levelCompleted counts wins, so the level being played is one higher: after 4 wins this reports
  // level 5. LevelFailed adds the same 1, and LevelComplete raises the count before it reports, so
  // all three events agree on the number.
  const int n = levelCompleted + 1;
  AnalyticsManager::GA_Event(GAEvent::Started, std::to_string(n));
  InitFireBase::FireBaseEvent(ev::kLevelPlaying, ev::kEventLevelStart, std::to_string(n));
  LogLevelStartedEvent(n);
}

void MatchObjectsHandler::RandomlyPositionObjects(engine::GameObject& obj) {
  ScatterWithin(obj, minRandomRange, maxRandomRange);
}

void MatchObjectsHandler::InitLevelObjective() {
  // The instance is used when InitMatchObjectsHandler has not stored a canvas yet.
  CanvasManager* cm = canvasManager ? canvasManager.get() : CanvasManager::instance.get();
  if (!cm) {
    engine::Debug::Log("CanvasManager is Null");
    return;
  }
  if (cm->objectiveText) cm->objectiveText->text = "Match The Objects";
  if (cm->objectiveIcon) cm->objectiveIcon->gameObject().SetActive(false);
  SetActive(cm->objective, true);
  // The same two-digit form as the zone's UpdateUI, so the text keeps its shape when the first
  // pair is counted.
  if (cm->objectMatchTarget_Text) cm->objectMatchTarget_Text->text = fmt::format("00/{:02}", objectToCollect);
}

void MatchObjectsHandler::StartGamePlay() {
  if (CanvasManager* cm = canvasManager.get()) SetActive(cm->objective, false);
  // A solid zone kicks objects away; as a trigger it collects them.
  if (engine::Collider* zone = matchObjectCol.get(); zone && !zone->isTrigger()) zone->SetIsTrigger(true);
  RunStateMachine(GameState::GameStart);
}

void MatchObjectsHandler::StartLevel() {
  CameraControl(true);
  CanvasManager* cm = canvasManager.get();
  if (cm) SetActive(cm->progressBar, true);
  if (Timer* t = timer.get()) t->InitTimer();
  else engine::Debug::Log("Timer is Null");
  if (cm) SetActive(cm->TimerObj, true);
  // Raised last, when the timer has been set up and its object is showing.
  if (Timer* t = timer.get()) t->isInitialized = true;
}

void MatchObjectsHandler::GamePaused() {
  CameraControl(false);
  if (CanvasManager* cm = canvasManager.get()) {
    SetActive(cm->pausePanel, true);
    SetActive(cm->hUD, false);
  }
}

void MatchObjectsHandler::GameResumed() {
  CameraControl(true);
  if (CanvasManager* cm = canvasManager.get()) {
    SetActive(cm->pausePanel, false);
    SetActive(cm->hUD, true);
  }
  // Set directly rather than through RunStateMachine, so StateManager does not run again for a
  // level that has already started.
  GameHandler::gameState = GameState::GameStart;
}

// Called by the zone after each pair; the result becomes the zone's isLevelCompleted. The level is
// won when no kind is left or when the zone has reached its target. With 6 kinds and a target of
// 4, the first three calls return false and the fourth returns true with 2 kinds left. A name that
// is not in the list removes nothing.
bool MatchObjectsHandler::IsLevelComplete(const std::string& objectsMatched, bool levelCompleted_) {
  auto it = std::find_if(activeObjects.begin(), activeObjects.end(),
                         [&](const engine::ObjectRef& o) { return o && o->name() == objectsMatched; });
  if (it != activeObjects.end()) activeObjects.erase(it);
  if (!activeObjects.empty() && !levelCompleted_) return false;
  StartCoroutine(GameCompleteAnim());
  return true;
}

// The state changes at once but the win is handled two seconds later. The zone's merge takes about
// 0.9 seconds (a third, a quarter and a third), so it has normally ended by then.
engine::Routine MatchObjectsHandler::GameCompleteAnim() {
  GameHandler::gameState = GameState::LevelComplete;
  co_await engine::WaitSeconds(2);
  if (GameHandler::gameState != GameState::LevelComplete) {
    // The pause button was pressed during the wait: the win still counts,
    // so its panel replaces the pause panel.
    if (CanvasManager* cm = canvasManager.get()) SetActive(cm->pausePanel, false);
    GameHandler::gameState = GameState::LevelComplete;
  }
  if (GameHandler::instance) GameHandler::instance->StateManager();
}

void MatchObjectsHandler::LevelComplete() {
  using engine::Mathf::SaturatingAdd;
  CanvasManager* cm = canvasManager.get();
  const int sceneOffset = cm ? cm->sceneOffset : 1;
  // Saturating addition holds the counters at the largest int, where a plain addition would
  // overflow, which is undefined for signed values. The member keeps the unwrapped number; the
  // wrapped one goes to the prefs.
  levelSelected = SaturatingAdd(levelSelected, 1);
  levelCompleted = SaturatingAdd(levelCompleted, 1);
  // One commit, with the level number wrapped before it is stored, as for
  // a hidden-object level's win.
  const int nextLevel = Prefs::NextLevel(levelSelected, sceneOffset);
  Prefs::Batch()
      .Set(Constant::levelSelected, nextLevel)
      .Set(Constant::levelCompleted, levelCompleted)
      .Set(Constant::playerCash, SaturatingAdd(Prefs::Get(Constant::playerCash), 10))
      .Commit();
  const int n = levelCompleted;
  AnalyticsManager::GA_Event(GAEvent::Completed, std::to_string(n));
  InitFireBase::FireBaseEvent(ev::kLevelEnded, ev::kEventLevelCompleted, std::to_string(n));
  LogLevelCompleteEvent(n);
  // Without a canvas an empty reference is passed on, and SetActive skips it.
  LevelEnded(cm ? cm->levelComplete : engine::ObjectRef());
  PlaySound(AudioClips::Win);
  StartCoroutine(LoadAdWithDelay(1));
}

void MatchObjectsHandler::LevelFailed() {
  // A failure leaves levelCompleted as it is and saves nothing, so another try reports the same
  // level number.
  const int n = levelCompleted + 1;
  AnalyticsManager::GA_Event(GAEvent::Failed, std::to_string(n));
  InitFireBase::FireBaseEvent(ev::kLevelEnded, ev::kEventLevelFailed, std::to_string(n));
  LogLevelFailedEvent(n);
  CanvasManager* cm = canvasManager.get();
  LevelEnded(cm ? cm->levelFailed : engine::ObjectRef());
  PlaySound(AudioClips::Fail);
  StartCoroutine(LoadAdWithDelay(1));
}

void MatchObjectsHandler::LevelEnded(engine::ObjectRef levelEndStatePopup) {
  SetActive(levelEndStatePopup, true);
  // Control is taken away on a win and on a failure alike, so no new drag starts behind the popup.
  CameraControl(false);
  if (CanvasManager* cm = canvasManager.get()) SetActive(cm->TimerObj, false);
}

engine::Routine MatchObjectsHandler::LoadAdWithDelay(float delay) {
  co_await engine::WaitSeconds(delay);
  // The canvas is looked up after the wait, since it may have gone in the meantime.
  if (CanvasManager* cm = canvasManager.get()) cm->ShowInterstitial();
}

void MatchObjectsHandler::InitRevive() {
  if (ReviveManager* revive = reviveManager.get()) revive->InitRevive();
  else engine::Debug::Log("ReviveManager is Null");
}

void MatchObjectsHandler::Revive() {
  if (Timer* t = timer.get()) t->Revive(kReviveSeconds);
  GameHandler::gameState = GameState::GameStart;
  if (CanvasManager* cm = canvasManager.get()) SetActive(cm->revive, false);
}

void MatchObjectsHandler::CameraControl(bool canControl) {
  if (MatchCamera* cam = matchCamera.get()) cam->isCamActive = canControl;
  else engine::Debug::Log("MatchCamera is Null");
}

void MatchObjectsHandler::LogLevelStartedEvent(int level) {
  // Runs in the editor send nothing here. The GA_Event and FireBaseEvent calls made beside this
  // one have no such check in this class.
  if (!engine::Application::isEditor()) AnalyticsManager::LogFbEvent(ev::kLevelStarted, ev::kLevelKey, level);
}
void MatchObjectsHandler::LogLevelCompleteEvent(int level) {
  if (!engine::Application::isEditor()) AnalyticsManager::LogFbEvent(ev::kLevelComplete, ev::kLevelKey, level);
}
void MatchObjectsHandler::LogLevelFailedEvent(int level) {
  if (!engine::Application::isEditor()) AnalyticsManager::LogFbEvent(ev::kLevelFailed, ev::kLevelKey, level);
}

void MatchObjectsUtility::Reflect(engine::Reflector<MatchObjectsUtility>& r) {
  r.Field("randomPosMin", &MatchObjectsUtility::randomPosMin)
      .Field("randomPosMax", &MatchObjectsUtility::randomPosMax)
      .Field("objectsParent", &MatchObjectsUtility::objectsParent)
      .Field("matchableObjects", &MatchObjectsUtility::matchableObjects)
      .Action("PlaceObjectsRandomly", &MatchObjectsUtility::PlaceObjectsRandomly)
      .Action("AddObjectsToList", &MatchObjectsUtility::AddObjectsToList);
}

void MatchObjectsUtility::PlaceObjectsRandomly() {
  if (!objectsParent) return;
  // Orders its two ends first, so the corners may be given either way round: 3 and -2 give a value
  // between -2 and 3.
  auto between = [](float a, float b) { return engine::Random::Range(std::min(a, b), std::max(a, b)); };
  for (engine::Transform* child : objectsParent->transform().children()) {
    // Starts from the present position, so the height y is kept and only x and z are drawn.
    engine::Vec3 p = child->position();
    p.x = between(randomPosMin.x, randomPosMax.x);
    p.z = between(randomPosMin.z, randomPosMax.z);
    child->SetPosition(p);
  }
}

// Keeps the first child of each name and switches off the later ones, so that one object of each
// kind stays active. Names already in matchableObjects when the call begins count as seen.
void MatchObjectsUtility::AddObjectsToList() {
  if (!objectsParent) return;
  for (engine::Transform* child : objectsParent->transform().children()) {
    engine::GameObject& object = child->gameObject();
    if (std::find(matchableObjects.begin(), matchableObjects.end(), object.name()) != matchableObjects.end())
      object.SetActive(false);
    else
      matchableObjects.push_back(object.name());
  }
}

}  // namespace game

KNK_REFLECTED(game::MatchObjectsHandler)
KNK_REFLECTED(game::MatchObjectsUtility)
