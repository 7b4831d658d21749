/*
 * Runs a level from set-up to end panel as a series of entry actions. InitLevelhandler comes
 * first: it reads the saved progress, settles the variant and fills objs_Hidden, which the hint,
 * win and loss code then share. Steps such as InitLevel and StartGamePlay write
 * GameHandler::gameState and then call StateManager, which leads to the next entry action.
 * CheckLevelStatus starts the win once objs_Hidden is empty; a loss goes straight to LevelFailed
 * or, in a bomb level, through a chain of blasts first. Win and loss both close through
 * LevelEnded.
 */
#include "game/hidden/level_handler.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/render/asset_ref.h"
#include "engine/render/sprite.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/scene/world.h"
#include "engine/ui/graphic.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/analytics_manager.h"
#include "game/analytics/ga_event.h"
#include "game/analytics/init_firebase.h"
#include "game/assist/guide.h"
#include "game/camera/camera_motion_controls.h"
#include "game/assist/hints.h"
#include "game/assist/revive.h"
#include "game/core/canvas_manager.h"
#include "game/core/constant.h"
#include "game/core/game_handler.h"
#include "game/core/prefs.h"
#include "game/hidden/bomb.h"
#include "game/hidden/objects_hidden.h"
#include "game/hidden/timer.h"
#include "game/shell/audio_manager.h"

namespace game {

namespace {
namespace ev = analytics_events;
using Prefs::Get;

CanvasManager* Screens() { return CanvasManager::instance.get(); }
// Without a CanvasManager the offset is taken as 1, so the saved level can still be read.
int SceneOffset() { return Screens() ? Screens()->sceneOffset : 1; }

// An unset reference is passed over, so callers can hand in optional panels without a test of
// their own.
void SetActive(const engine::ObjectRef& object, bool active) {
  if (object) object->SetActive(active);
}

std::string SceneName() {
  const std::string& name = engine::CurrentEngine().scenes().activeSceneName();
  return name.empty() ? std::string("this scene") : name;
}

// Depth first, children in sibling order, active objects only.
void CollectActive(engine::GameObject& object, std::vector<Objects_Hidden*>& out) {
  // An inactive object ends its whole branch: findables below it are not collected even if their
  // own flag is on.
  if (!object.activeInHierarchy()) return;
  for (Objects_Hidden* h : object.GetComponents<Objects_Hidden>()) out.push_back(h);
  for (engine::Transform* child : object.transform().children()) CollectActive(child->gameObject(), out);
}
}  // namespace

void Level_Handler::Reflect(engine::Reflector<Level_Handler>& r) {
  r.Field("multipleObjectsParent", &Level_Handler::multipleObjectsParent)
      .Field("multipleEnvParent", &Level_Handler::multipleEnvParent)
      .Field("multipleObjectsIcons", &Level_Handler::multipleObjectsIcons)
      .Field("findableObjects", &Level_Handler::findableObjects)
      .Field("icon_", &Level_Handler::icon_)
      .Field("objectsToBeFound", &Level_Handler::objectsToBeFound)
      .Field("timer", &Level_Handler::timer)
      .Field("fakeRbs", &Level_Handler::fakeRbs)
      .Field("orignalRbs", &Level_Handler::orignalRbs)
      .Field("rb_Cols", &Level_Handler::rb_Cols)
      .Field("trans_Color", &Level_Handler::trans_Color)
      .Field("levelTime", &Level_Handler::levelTime)
      .Field("test", &Level_Handler::test)
      .Field("testLevelVariant", &Level_Handler::testLevelVariant)
      .Action("StartGamePlay", &Level_Handler::StartGamePlay)
      .Action("GameResumed", &Level_Handler::GameResumed)
      .Action("CheckLevelStatus", &Level_Handler::CheckLevelStatus)
      .Action("CameraControl", &Level_Handler::CameraControl)
      .Action("Revive", &Level_Handler::Revive)
      .Action("ShowHint", &Level_Handler::ShowHint)
      .Action("DisableHintPopup", &Level_Handler::DisableHintPopup)
      .Action("LevelFailed", &Level_Handler::LevelFailed);
}

// The fallback keeps what follows the last slash, extension included: "icons/key.png" gives
// "key.png", and a path without a slash comes back whole.
std::string Level_Handler::SpriteName(const std::string& path) {
  if (path.empty()) return {};
  if (const engine::Sprite* s = engine::CurrentEngine().resources().LoadAsset<engine::Sprite>(path))
    if (!s->name.empty()) return s->name;
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The order matters. levelSelected is the key for the stored variant, VariantInitialization may
// write that store before it is read, and GetFindableObjectsInList needs the final levelVariant to
// choose its parent object.
void Level_Handler::InitLevelhandler(engine::Ref<Guide> guide, engine::Ref<ReviveManager> revive) {
  // A timer assigned in the scene is kept; the HUD's own is looked up when none was set.
  if (!timer) {
    CanvasManager* cm = Screens();
    if (cm && cm->TimerObj) timer = cm->TimerObj->GetComponent<Timer>();
  }
  userGuide = guide;
  reviveManager = revive;
  gameHandler_ = GameHandler::instance;
  // Read (and, when out of range, logged) once; the variant set-up uses it.
  levelSelected = Prefs::SelectedLevel(SceneOffset());
  VariantInitialization();
  levelCompleted = Get(Constant::levelCompleted);
  const int variants = static_cast<int>(multipleObjectsParent.size());
  // Keeps the index inside multipleObjectsParent: with three variants a stored 5 becomes 2. With
  // no variants the upper bound is 0, and the parent check in GetFindableObjectsInList refuses the
  // level if it gets that far.
  levelVariant = std::clamp(Get(Constant::levelVariant, levelSelected), 0, std::max(0, variants - 1));
  GetFindableObjectsInList();
  PlaySound(static_cast<int>(AudioClips::GamePlay));
}

void Level_Handler::VariantInitialization() {
  // A stored level beyond the last one counts as the last, so the loop is
  // bounded by the build; the variants and the flag land in one commit.
  const int selected = levelSelected;
  // Runs for progress saved without the flag. With level 4 selected, levels 1 to 3 are each stored
  // as variant 1 and level 4 is left alone; the flag then keeps later starts from overwriting
  // those values.
  if (Get(Constant::levelVariantOldUser) == 0 && selected >= 2) {
    Prefs::Batch batch;
    for (int n = 1; n <= selected - 1; ++n) batch.Set(Constant::levelVariant, n, 1);
    batch.Set(Constant::levelVariantOldUser, 1).Commit();
  }
}

void Level_Handler::GetFindableObjectsInList() {
  if (GameHandler* gh = StateMachine(); gh && gh->cameraControls)
    gh->cameraControls->InitCameraControls();
  else
    engine::Debug::Log("CameraMotionControls is Null");
  // findableObjects acts as a switch here: unset, the object set-up is skipped; set, it is
  // replaced further down by the chosen variant's parent.
  if (!findableObjects) return;
  const int variants = static_cast<int>(multipleObjectsParent.size());
  engine::GameObject* parent = levelVariant < variants ? multipleObjectsParent[levelVariant].get() : nullptr;
  if (!parent) {
    engine::Debug::Log(SceneName() + ": variant " + std::to_string(levelVariant) +
                       " has no object set; the level is refused");
    refused_ = true;
    return;
  }
  const int children = parent->transform().childCount();
  // Checked before anything is switched on, so a refused level leaves the scene as it was. It also
  // guarantees that the random list has objectsToBeFound entries, which the tutorial loop below
  // relies on when it writes by index.
  if (children < objectsToBeFound) {
    engine::Debug::Log(SceneName() + ": variant " + std::to_string(levelVariant) + " has " +
                       std::to_string(children) + " objects but " + std::to_string(objectsToBeFound) +
                       " are to be found; the level is refused");
    refused_ = true;
    return;
  }
  findableObjects = parent;
  // The environment list may be shorter than the object list; a variant without an entry has no
  // environment switched on.
  if (levelVariant < static_cast<int>(multipleEnvParent.size())) SetActive(multipleEnvParent[levelVariant], true);
  parent->SetActive(true);
  tutorial = Get(Constant::tutorial);

  std::vector<int> list = GenerateRandomList(objectsToBeFound, 0, children);
  // On the very first play the random picks are replaced by 0, 1, 2 and so on, so the first
  // children in sibling order are used and the guided level is the same each time.
  if (tutorial == 0 && Get(Constant::levelCompleted) == 0)
    for (int i = 0; i < objectsToBeFound; ++i) list[static_cast<size_t>(i)] = i;
  for (int index : list) {
    engine::GameObject& child = parent->transform().GetChild(index)->gameObject();
    // The child has to be active as well as its parent, because CollectActive below skips whatever
    // is inactive in the hierarchy.
    child.SetActive(true);
    if (!child.GetComponent<Objects_Hidden>()) child.AddComponent<Objects_Hidden>();
  }
  // The list is built from what is active under the parent, not from the drawn indices. Its order
  // is therefore sibling order, which decides the object ShowHint points at and the order in which
  // bombs go off.
  std::vector<Objects_Hidden*> found;
  CollectActive(*parent, found);
  for (Objects_Hidden* h : found) {
    objs_Hidden.emplace_back(h);
    h->level_Handler = this;
  }
  // The list is lengthened when too short but never cut. Every entry then gets the variant's one
  // icon, or an empty path when the variant has none, so LevelObjective can use entry 0 for the
  // whole set.
  if (static_cast<int>(icon_.size()) < objectsToBeFound) icon_.resize(static_cast<size_t>(objectsToBeFound));
  const std::string icon =
      levelVariant < static_cast<int>(multipleObjectsIcons.size()) ? multipleObjectsIcons[levelVariant] : "";
  std::fill(icon_.begin(), icon_.end(), icon);
  objs_Hidden_Copy = objs_Hidden;
}

// Draws at random and draws again while the number is already in the list. Asked for 5 numbers
// from 0 to 3, it returns the 3 that exist; without that cap the inner loop would never end once
// the range was used up.
std::vector<int> Level_Handler::GenerateRandomList(int listCount, int min, int max) {
  std::vector<int> list;
  listCount = std::min(listCount, std::max(0, max - min));  // never more than the range holds
  if (listCount <= 0) return list;
  // The first draw is made ahead of the loop. On later rounds randomNum still holds the number
  // just added, so the search finds it and forces a fresh draw.
  randomNum = engine::Random::Range(min, max);
  for (int i = 0; i < listCount; ++i) {
    while (std::find(list.begin(), list.end(), randomNum) != list.end()) randomNum = engine::Random::Range(min, max);
    list.push_back(randomNum);
  }
  return list;
}

void Level_Handler::InitLevel() {
  if (refused_) return;  // logged at selection: the level does not start
  // Levels are reported by wins plus one: after 4 wins this start is level 5. LevelComplete raises
  // levelCompleted before it reports, so the same level ends under the same number.
  const int n = engine::Mathf::SaturatingAdd(levelCompleted, 1);
  AnalyticsManager::GA_Event(GAEvent::Started, std::to_string(n));
  InitFireBase::FireBaseEvent(ev::kLevelPlaying, ev::kEventLevelStart, std::to_string(n));
  // The state is written before StateManager is called, so the call sees the new state.
  GameHandler::gameState = GameState::LevelObjective;
  if (GameHandler::instance) GameHandler::instance->StateManager();
  LogLevelStartedEvent(n);
}

void Level_Handler::LevelObjective() {
  std::string name = icon_.empty() ? std::string() : SpriteName(icon_[0]);
  // The character is taken as unsigned because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII letters.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  const bool bomb = gameHandler_ && gameHandler_->levelType == LevelType::BombLevel;
  CanvasManager* cm = Screens();
  if (!cm) {
    engine::Debug::Log("CanvasManager is Null");
    return;
  }
  if (cm->objectiveText) cm->objectiveText->text = (bomb ? "DIFFUSE 5 " : "FIND 5 ") + name;
  if (cm->objectiveIcon && !icon_.empty()) cm->objectiveIcon->sprite = icon_[0];
  SetActive(cm->objective, true);
}

void Level_Handler::StartGamePlay() {
  if (CanvasManager* cm = Screens()) SetActive(cm->objective, false);
  // The panel is hidden first, then the move to GameStart leads on to StartLevel, where the icons
  // and the clock are set up.
  GameHandler::gameState = GameState::GameStart;
  if (GameHandler::instance) GameHandler::instance->StateManager();
}

void Level_Handler::StartLevel() {
  CameraControl(true);
  GameHandler* gh = GameHandler::instance.get();
  engine::GameObject* prefab = gh ? gh->iconsPrefab.get() : nullptr;
  if (!prefab) engine::Debug::Log("iconsPrefab is Null");
  // Without a prefab the loop does not run and the level plays without its row of icons. Clones go
  // under the prefab's own parent, which is the row where FillSlot looks for an IconFlight.
  for (int i = 0; prefab && i < objectsToBeFound; ++i) {
    engine::GameObject& clone = engine::Instantiate(*prefab, prefab->transform().parent());
    if (auto* image = clone.GetComponent<engine::Image>()) {
      image->sprite = i < static_cast<int>(icon_.size()) ? icon_[static_cast<size_t>(i)] : "";
      // Icons start in trans_Color, half transparent by default, to mark objects still to be
      // found.
      image->color = trans_Color;
      hiddeenObjectsIconCopy.emplace_back(image);
    }
    clone.SetActive(true);
  }
  if (timer) timer->InitTimer();
  else engine::Debug::Log("Timer is Null");
  if (CanvasManager* cm = Screens()) SetActive(cm->TimerObj, true);
  // The clock starts here unless this is a first play with a guide. In that case isInitialized is
  // left alone and the guide receives this handler instead.
  if (tutorial != 0 || Get(Constant::levelCompleted) != 0 || !userGuide) {
    // Without a guide in the scene there is nothing to wait for: play against the clock.
    if (timer) timer->isInitialized = true;
  } else {
    userGuide->gameObject().SetActive(true);
    userGuide->InitGuide(this);
  }
}

void Level_Handler::CheckLevelStatus() {
  // Relies on found objects having been taken out of objs_Hidden before the call; while one
  // remains, the call does nothing.
  if (objs_Hidden.empty()) StartCoroutine(WinRoutine());
}

engine::Routine Level_Handler::WinRoutine() {
  // Hints are hidden before the two-second wait, so none can be asked for once the last object is
  // found.
  if (CanvasManager* cm = Screens()) SetActive(cm->hintParent, false);
  GameHandler::gameState = GameState::LevelComplete;
  co_await engine::WaitSeconds(2);
  if (GameHandler::gameState != GameState::LevelComplete) {
    // The pause button was pressed during the wait: the win still counts,
    // so its panel replaces the pause panel.
    if (CanvasManager* cm = Screens()) SetActive(cm->pausePanel, false);
    GameHandler::gameState = GameState::LevelComplete;
  }
  if (GameHandler::instance) GameHandler::instance->StateManager();
}

void Level_Handler::LevelComplete() {
  using engine::Mathf::SaturatingAdd;
  // The whole win is one commit: a kill or a full disk keeps all of it or
  // none, and the level number is wrapped before it is stored.
  const int variants = static_cast<int>(multipleObjectsParent.size());
  // The old number is kept because levelSelected is raised below, while the next variant must be
  // stored under the level just won.
  const int wonLevel = levelSelected;
  levelVariant = SaturatingAdd(levelVariant, 1);
  // With three variants, a stored 1 is below 2 and becomes 2; a stored 2 is the last and goes back
  // to 0. A single variant stays at 0.
  const int nextVariant = Get(Constant::levelVariant, wonLevel) < variants - 1 ? levelVariant : 0;
  levelSelected = SaturatingAdd(levelSelected, 1);
  levelCompleted = SaturatingAdd(levelCompleted, 1);
  // After the last level the next play starts again at level 1; the field
  // keeps the unwrapped number.
  const int nextLevel = Prefs::NextLevel(levelSelected, SceneOffset());
  Prefs::Batch()
      .Set(Constant::levelVariant, wonLevel, nextVariant)
      .Set(Constant::levelSelected, nextLevel)
      .Set(Constant::levelCompleted, levelCompleted)
      .Set(Constant::playerCash, SaturatingAdd(Get(Constant::playerCash), 10))
      .Commit();
  CanvasManager* cm = Screens();

  const int n = levelCompleted;
  AnalyticsManager::GA_Event(GAEvent::Completed, std::to_string(n));
  InitFireBase::FireBaseEvent(ev::kLevelEnded, ev::kEventLevelCompleted, std::to_string(n));
  LogLevelCompleteEvent(n);
  // An empty reference stands in when there is no CanvasManager; LevelEnded then shows no panel
  // but still stops camera control.
  LevelEnded(cm ? cm->levelComplete : engine::ObjectRef());
  PlaySound(static_cast<int>(AudioClips::Win));
  StartCoroutine(LoadAdWithDelay(1));
}

void Level_Handler::ReportLevelFailed() {
  // The level was not won, so levelCompleted has not moved and plus one gives the number InitLevel
  // reported at the start.
  const int n = engine::Mathf::SaturatingAdd(levelCompleted, 1);
  AnalyticsManager::GA_Event(GAEvent::Failed, std::to_string(n));
  InitFireBase::FireBaseEvent(ev::kLevelEnded, ev::kEventLevelFailed, std::to_string(n));
  LogLevelFailedEvent(n);
}

void Level_Handler::LevelFailed() {
  ReportLevelFailed();
  CanvasManager* cm = Screens();
  LevelEnded(cm ? cm->levelFailed : engine::ObjectRef());
  PlaySound(static_cast<int>(AudioClips::Fail));
  StartCoroutine(LoadAdWithDelay(1));
}

// Takes a bomb level through the blasts before its end panel; the other levels show the panel at
// once.
void Level_Handler::EnterLevelFailed() {
  GameHandler* gh = StateMachine();
  if (gh && gh->levelType == LevelType::BombLevel) OnLevelFailed();
  else LevelFailed();
}

void Level_Handler::OnLevelFailed() {
  ReportLevelFailed();
  // The camera is taken from the player before the first blast and stays so, since LevelEnded
  // switches it off again.
  CameraControl(false);
  if (gameHandler_ && gameHandler_->levelType == LevelType::BombLevel) HandleSpecialLevel();
  ShowEffects();
}

void Level_Handler::HandleSpecialLevel() {
  // The look-alikes give way to their physical versions, so the blasts throw
  // the room about; each list is optional.
  SetActive(fakeRbs, false);
  SetActive(orignalRbs, true);
  for (const engine::Ref<engine::Collider>& c : rb_Cols)
    if (c) c->SetEnabled(true);
}

// Each call sets off one bomb and returns. The next link comes through IsLevelFailed, which waits
// and calls this again while objects remain.
void Level_Handler::ShowEffects() {
  // Bombs go off in the list's order. An object without a bomb cannot go off:
  // it is passed over (said once), so the loss panel still comes.
  for (const engine::Ref<Objects_Hidden>& hidden : objs_Hidden) {
    if (!hidden) continue;
    if (Bomb* bomb = hidden->gameObject().GetComponent<Bomb>()) {
      // The coroutine is started on this handler, not on the bomb, and the handler is passed along
      // so that the blast can report back.
      StartCoroutine(bomb->ExplodeCoRoutine(kChainStep, engine::Ref<Level_Handler>(this)));
      return;
    }
    // The list is walked from its start on every link of the chain, so bombless_ remembers which
    // objects have already been logged.
    if (std::find(bombless_.begin(), bombless_.end(), hidden) == bombless_.end()) {
      bombless_.push_back(hidden);
      engine::Debug::Log(hidden->gameObject().name() + " has no Bomb to explode");
    }
  }
  // Reached when no bomb is left to set off. The string is the action name registered in Reflect,
  // so a rename has to change both.
  Invoke("LevelFailed", kChainStep);
}

void Level_Handler::IsLevelFailed() { StartCoroutine(IsLevelFailCoRoutine()); }

engine::Routine Level_Handler::IsLevelFailCoRoutine() {
  co_await engine::WaitSeconds(kChainStep);
  // The list is tested after the wait, so objects removed during that second count as gone. When
  // it is empty, the panel comes one more kChainStep later, two seconds after the call.
  if (!objs_Hidden.empty()) ShowEffects();
  else Invoke("LevelFailed", kChainStep);
}

// The shared ending of win and loss: the panel goes up, the camera stops and the countdown is
// hidden.
void Level_Handler::LevelEnded(engine::ObjectRef levelEndStatePopup) {
  SetActive(levelEndStatePopup, true);
  CameraControl(false);
  if (CanvasManager* cm = Screens()) SetActive(cm->TimerObj, false);
}

engine::Routine Level_Handler::LoadAdWithDelay(float delay) {
  co_await engine::WaitSeconds(delay);
  // The CanvasManager is looked up after the wait, as one fetched before it could have gone by
  // then.
  if (CanvasManager* cm = Screens()) cm->ShowInterstitial();
}

// Changes the camera and the panels but leaves gameState as it is; the resume is what writes the
// state back.
void Level_Handler::GamePaused() {
  CameraControl(false);
  if (CanvasManager* cm = Screens()) {
    SetActive(cm->pausePanel, true);
    SetActive(cm->hUD, false);
  }
}

void Level_Handler::GameResumed() {
  CameraControl(true);
  if (CanvasManager* cm = Screens()) {
    SetActive(cm->pausePanel, false);
    SetActive(cm->hUD, true);
  }
  // StateManager is not called here. Entering GameStart again would run StartLevel a second time
  // and add another row of icons.
  GameHandler::gameState = GameState::GameStart;
}

void Level_Handler::InitRevive() {
  if (ReviveManager* revive = reviveManager.get()) revive->InitRevive();
  else engine::Debug::Log("ReviveManager is Null");
}

void Level_Handler::Revive() {
  // The seconds come from ReviveSeconds, 25 here, so the grant and other users of that method keep
  // to one figure.
  if (timer) timer->Revive(ReviveSeconds());
  if (CanvasManager* cm = Screens()) SetActive(cm->revive, false);
}

void Level_Handler::ShowHint() {
  // The front entry can also be a reference whose object has gone, so it is tested as well as the
  // list.
  if (objs_Hidden.empty() || !objs_Hidden.front()) return;  // nothing left to point at
  if (timer) timer->Revive(15);
  GameHandler::gameState = GameState::GameStart;
  Objects_Hidden* first = objs_Hidden.front().get();
  GameHandler* gh = StateMachine();
  // The pointer coroutine runs on the object itself, so it is started for an active one. Hints are
  // blocked under the same condition, since it is that display's end which allows them again.
  if (first->gameObject().activeInHierarchy()) {
    // No further hint until this one's display ends and clears the way again.
    if (Hints* hints = gh ? gh->hintsManager.get() : nullptr) hints->canShowHint_ = false;
    first->StartCoroutine(first->ChangeHintPointerPos());
  }
  if (gh && gh->cameraControls) gh->cameraControls->ShowHint_ZoomOut();
}

void Level_Handler::DisableHintPopup() {
  if (CanvasManager* cm = Screens()) SetActive(cm->hintPopup, false);
  // The hint offer paused play and its video did not pay: play goes on
  // rather than staying paused with no screen to resume from.
  if (GameHandler::gameState == GameState::GamePaused) GameHandler::gameState = GameState::GameStart;
}

GameHandler* Level_Handler::StateMachine() const {
  return gameHandler_ ? gameHandler_.get() : GameHandler::instance.get();
}

void Level_Handler::CameraControl(bool canControl) {
  GameHandler* gh = StateMachine();
  if (gh && gh->cameraControls) gh->cameraControls->canControl = canControl;
  else engine::Debug::Log("CameraMotionControls is Null");
}

void Level_Handler::LogLevelStartedEvent(int level) {
  // Runs in the editor are left out of this event, as they are in the two methods below.
  if (!engine::Application::isEditor()) AnalyticsManager::LogFbEvent(ev::kLevelStarted, ev::kLevelKey, level);
}
void Level_Handler::LogLevelCompleteEvent(int level) {
  if (!engine::Application::isEditor()) AnalyticsManager::LogFbEvent(ev::kLevelComplete, ev::kLevelKey, level);
}
void Level_Handler::LogLevelFailedEvent(int level) {
  if (!engine::Application::isEditor()) AnalyticsManager::LogFbEvent(ev::kLevelFailed, ev::kLevelKey, level);
}

// The clip travels as an int because the header does not declare AudioClips; it is cast back here.
// Without an AudioManager the call is silent.
void Level_Handler::PlaySound(int clip) {
  if (AudioManager* am = AudioManager::am.get()) am->PlayAudio(static_cast<AudioClips>(clip));
}

}  // namespace game

KNK_REFLECTED(game::Level_Handler)
