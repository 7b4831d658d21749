/*
 * Runs a sort level from set-up to win. Start draws distinct template indices, turns those
 * templates into activeObjects with their copies, then deals kinds from that list to the
 * containers, so each step reads what the one before it stored. Containers report accepted objects
 * through CheckForLevelComplete, which weighs containerFilled against containerInitialized and
 * starts the delayed win once. WinAfterDelay then goes through the game handler's StateManager, or
 * straight to LevelComplete when there is no handler. levelWon_ is what pause, resume and level
 * entry consult to keep a won level from being played on.
 */
#include "game/sort/sort_objects_handler.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/ga_event.h"
#include "game/analytics/init_firebase.h"
#include "game/core/canvas_manager.h"
#include "game/core/constant.h"
#include "game/core/game_handler.h"
#include "game/core/prefs.h"
#include "game/match/match_camera.h"
#include "game/match/scatter.h"
#include "game/shell/audio_manager.h"
#include "game/sort/sorted_object_container.h"

namespace game {

namespace {
namespace ev = analytics_events;

// An empty reference is skipped, so optional scene objects can be passed without a check at the
// call.
void SetActive(const engine::ObjectRef& object, bool active) {
  if (object) object->SetActive(active);
}
}  // namespace

void SortObjectsHandler::ActiveObject::Reflect(engine::Reflector<ActiveObject>& r) {
  r.Field("name", &ActiveObject::name).Field("activeObjectsClones", &ActiveObject::activeObjectsClones);
}

// The counters, activeObjects, allObjects and randomNumList are left out because
// InitSortObjectsHandler rebuilds them.
void SortObjectsHandler::Reflect(engine::Reflector<SortObjectsHandler>& r) {
  r.Field("objectsToSpawn", &SortObjectsHandler::objectsToSpawn)
      .Field("objectsToSpawnMinMaxRange", &SortObjectsHandler::objectsToSpawnMinMaxRange)
      .Field("camera", &SortObjectsHandler::camera)
      .Field("spawnObjectCloneMinRange", &SortObjectsHandler::spawnObjectCloneMinRange)
      .Field("spawnObjectCloneMaxRange", &SortObjectsHandler::spawnObjectCloneMaxRange)
      .Field("objectsParent", &SortObjectsHandler::objectsParent)
      .Field("minRandomRange", &SortObjectsHandler::minRandomRange)
      .Field("maxRandomRange", &SortObjectsHandler::maxRandomRange)
      .Field("objectContainers", &SortObjectsHandler::objectContainers);
}

void SortObjectsHandler::Start() { InitSortObjectsHandler(); }

// After a win the state is left alone, so a late entry does not put the level back into play.
void SortObjectsHandler::EnterInitLevel(engine::Ref<Guide> /*guide*/, engine::Ref<ReviveManager> /*revive*/) {
  if (!levelWon_) GameHandler::gameState = GameState::GameStart;
}

// The order is fixed: the draw needs allObjects filled, InitObjects needs the drawn indices, and
// InitContainer needs the finished clone lists to choose capacities.
void SortObjectsHandler::InitSortObjectsHandler() {
  // The level canvas is every level's: sort levels have no hints.
  if (CanvasManager* cm = CanvasManager::instance.get()) SetActive(cm->hintParent, false);
  allObjects.clear();
  if (objectsParent)
    for (engine::Transform* child : objectsParent->transform().children()) allObjects.emplace_back(&child->gameObject());
  else
    engine::Debug::Log("objectsParent is Null");
  const int templates = static_cast<int>(allObjects.size());
  if (objectsToSpawnMinMaxRange.size() >= 2) {
    // The upper end of Range is exclusive. With 5 templates and a range of {2, 9}, lo is 2 and hi
    // is 6, so 2 to 5 kinds are drawn. The lo + 1 keeps the range from being empty: {3, 3} gives
    // 3.
    const int lo = std::clamp(objectsToSpawnMinMaxRange[0], 0, templates);
    const int hi = std::clamp(objectsToSpawnMinMaxRange[1], lo + 1, templates + 1);
    objectsToSpawn = engine::Random::Range(lo, hi);
  }
  // A designer's range past the pile would draw distinct kinds for ever.
  objectsToSpawn = std::clamp(objectsToSpawn, 0, templates);
  randomNumList = GenerateRandomNumList(0, templates, objectsToSpawn);
  InitObjects();
  InitContainer();
  CameraControl(true);
}

// Draws distinct numbers from min up to but not including max, in random order, by drawing again
// on a duplicate. Capping the count at the numbers available is what lets the loop end: 0, 3 and a
// count of 5 give three numbers. A count of zero or less gives an empty list.
std::vector<int> SortObjectsHandler::GenerateRandomNumList(int min, int max, int listCount) {
  std::vector<int> list;
  listCount = std::min(listCount, std::max(0, max - min));
  while (static_cast<int>(list.size()) < listCount) {
    int n = engine::Random::Range(min, max);
    while (std::find(list.begin(), list.end(), n) != list.end()) n = engine::Random::Range(min, max);
    list.push_back(n);
  }
  return list;
}

// The drawn templates are played with themselves, each as the first object of its kind, and move
// from the pile to a new holder together with their copies.
void SortObjectsHandler::InitObjects() {
  activeObjects.clear();
  for (int index : randomNumList) {
    engine::GameObject* kind = allObjects[static_cast<size_t>(index)].get();
    // A dropped entry makes activeObjects shorter than randomNumList, so later steps must count
    // activeObjects.
    if (!kind) continue;
    activeObjects.push_back({kind->name(), {engine::ObjectRef(kind)}});
  }
  engine::GameObject& holder = engine::GameObject::Create("Active Object Holder");
  std::string kinds;
  for (ActiveObject& active : activeObjects) {
    engine::GameObject* kind = active.activeObjectsClones.front().get();
    kind->SetActive(true);
    kind->transform().SetParent(&holder.transform(), true);
    RandomlyPositionObjects(*kind);
    // The max keeps the range from being empty. A range of 1 and 10 gives 1 to 9 copies, so 2 to
    // 10 objects with the template; 4 and 4 gives 4 copies.
    const int copies = engine::Random::Range(spawnObjectCloneMinRange, std::max(spawnObjectCloneMinRange + 1, spawnObjectCloneMaxRange));
    for (int i = 0; i < copies; ++i) {
      engine::GameObject& copy = engine::Instantiate(*kind, &holder.transform());
      // Containers accept an object by comparing names, so a copy under another name would be
      // thrown back by its own container.
      copy.SetName(kind->name());
      RandomlyPositionObjects(copy);
      // Growing this list may move the references in it, but `kind` points at the object itself
      // and stays valid.
      active.activeObjectsClones.emplace_back(&copy);
    }
    kinds += (kinds.empty() ? "" : ", ") + active.name + " x" + std::to_string(copies + 1);
  }
  engine::Debug::Log("Kinds in play: " + kinds);
}

void SortObjectsHandler::RandomlyPositionObjects(engine::GameObject& obj) {
  ScatterWithin(obj, minRandomRange, maxRandomRange);
}

void SortObjectsHandler::InitContainer() {
  // A fresh set of containers starts empty, whatever the last set did.
  containerFilled = 0;
  const int kinds = static_cast<int>(activeObjects.size());
  // At most four kinds are asked for, fewer when fewer are in play: with 2 kinds, n is 2.
  const int n = std::clamp(4, 0, kinds);
  // The indices are distinct, so no two containers get the same entry of activeObjects.
  const std::vector<int> drawn = GenerateRandomNumList(0, kinds, n);
  containerInitialized = 0;
  for (int i = 0; i < n; ++i) {
    // Set-up stops at the first missing container. Those already set up stay in play, and since
    // containerInitialized counts just them, the level can still be won.
    if (i >= static_cast<int>(objectContainers.size()) || !objectContainers[static_cast<size_t>(i)]) {
      engine::Debug::Log("Too few containers for the kinds in play");
      break;
    }
    const ActiveObject& kind = activeObjects[static_cast<size_t>(drawn[static_cast<size_t>(i)])];
    const int length = static_cast<int>(kind.activeObjectsClones.size());
    // Range leaves out `length`, so a kind with 5 objects gets a capacity of 1 to 4 and at least
    // one object is left over. A kind with a single object gets 1, as Range(1, 1) would be empty.
    const int capacity = length > 1 ? engine::Random::Range(1, length) : 1;
    SortedObjectContainer* container = objectContainers[static_cast<size_t>(i)].get();
    container->gameObject().SetActive(true);
    container->InitContainer(kind.name, this, capacity);
    ++containerInitialized;
  }
}

// A container calls this after it has raised its own count, with isContainerFilled true just for
// the object that fills it. The kind's list loses one entry per call, so its length tells how many
// are still unsorted.
void SortObjectsHandler::CheckForLevelComplete(const std::string& objectName, bool isContainerFilled) {
  if (isContainerFilled) ++containerFilled;
  auto it = std::find_if(activeObjects.begin(), activeObjects.end(),
                         [&](const ActiveObject& a) { return a.name == objectName; });
  if (it != activeObjects.end() && !it->activeObjectsClones.empty()) {
    it->activeObjectsClones.erase(it->activeObjectsClones.begin());
    if (it->activeObjectsClones.empty()) engine::Debug::Log("All Objects of This Type has been Collected");
  }
  // Without the check for zero, a level with no containers would count as won at 0 of 0. levelWon_
  // keeps the win from starting twice.
  if (containerFilled == containerInitialized && containerInitialized > 0 && !levelWon_) {
    engine::Debug::Log("All Containers Filled");
    // Set before the wait begins, because ResumePlay reads it during the delay to keep the camera
    // off.
    levelWon_ = true;
    CameraControl(false);
    StartCoroutine(WinAfterDelay());
  }
}

engine::Routine SortObjectsHandler::WinAfterDelay() {
  if (GameHandler::instance) GameHandler::gameState = GameState::LevelComplete;
  co_await engine::WaitSeconds(kWinDelay);
  // Looked up again, as the handler may have gone during the wait. Without one nobody would act on
  // the state, so the win is run directly.
  if (!GameHandler::instance) {
    LevelComplete();
    co_return;
  }
  if (GameHandler::gameState != GameState::LevelComplete) {
    // Paused during the wait: the win still counts and its panel replaces
    // the pause panel.
    if (CanvasManager* cm = CanvasManager::instance.get()) SetActive(cm->pausePanel, false);
    GameHandler::gameState = GameState::LevelComplete;
  }
  // StateManager is given no state, so gameState has to be LevelComplete by now.
  GameHandler::instance->StateManager();
}

void SortObjectsHandler::LevelComplete() {
  using engine::Mathf::SaturatingAdd;
  CanvasManager* cm = CanvasManager::instance.get();
  const int sceneOffset = cm ? cm->sceneOffset : 1;
  // Saturating sums stay at the integer limit instead of overflowing, which keeps a huge stored
  // value from turning negative.
  const int levelSelected = SaturatingAdd(Prefs::SelectedLevel(sceneOffset), 1);
  const int levelCompleted = SaturatingAdd(Prefs::Get(Constant::levelCompleted), 1);
  // The whole win is one commit, with the level number wrapped before it is
  // stored, as for every other level's win.
  const int nextLevel = Prefs::NextLevel(levelSelected, sceneOffset);
  Prefs::Batch()
      .Set(Constant::levelSelected, nextLevel)
      .Set(Constant::levelCompleted, levelCompleted)
      .Set(Constant::playerCash, SaturatingAdd(Prefs::Get(Constant::playerCash), 10))
      .Commit();
  // Analytics get the count that includes this win, the same number that was just stored.
  AnalyticsManager::GA_Event(GAEvent::Completed, std::to_string(levelCompleted));
  InitFireBase::FireBaseEvent(ev::kLevelEnded, ev::kEventLevelCompleted, std::to_string(levelCompleted));
  if (!engine::Application::isEditor()) AnalyticsManager::LogFbEvent(ev::kLevelComplete, ev::kLevelKey, levelCompleted);
  if (cm) {
    SetActive(cm->levelComplete, true);
    SetActive(cm->TimerObj, false);
  }
  // Repeated here because EnterLevelComplete can bring control to this point without
  // CheckForLevelComplete.
  CameraControl(false);
  if (AudioManager* am = AudioManager::am.get()) am->PlayAudio(AudioClips::Win);
  StartCoroutine(LoadAdWithDelay(1));
}

engine::Routine SortObjectsHandler::LoadAdWithDelay(float delay) {
  co_await engine::WaitSeconds(delay);
  // The canvas is fetched after the wait, not before, since it may be gone by then.
  if (CanvasManager* cm = CanvasManager::instance.get()) cm->ShowInterstitial();
}

void SortObjectsHandler::EnterGamePaused() {
  CameraControl(false);
  if (CanvasManager* cm = CanvasManager::instance.get()) {
    SetActive(cm->pausePanel, true);
    SetActive(cm->hUD, false);
  }
}

void SortObjectsHandler::ResumePlay() {
  // Resuming during the win delay leaves the camera off.
  CameraControl(!levelWon_);
  if (CanvasManager* cm = CanvasManager::instance.get()) {
    SetActive(cm->pausePanel, false);
    SetActive(cm->hUD, true);
  }
  // During the win delay this replaces LevelComplete; WinAfterDelay puts it back before it calls
  // StateManager.
  GameHandler::gameState = GameState::GameStart;
}

// A camera not set in the scene is searched for on first use and kept in `camera`, so later calls
// skip the search.
void SortObjectsHandler::CameraControl(bool canControl) {
  if (!camera) camera = engine::FindObjectOfType<MatchCamera>();
  if (MatchCamera* cam = camera.get()) cam->isCamActive = canControl;
  else engine::Debug::Log("MatchCamera is Null");
}

}  // namespace game

KNK_REFLECTED(game::SortObjectsHandler::ActiveObject)
KNK_REFLECTED(game::SortObjectsHandler)
