/*
 * Offers a failed player a second chance, paid with cash or by a video, each with its own
 * countdown. InitRevive resets both buttons, then SetButtonsState opens the cash offer if it can
 * be afforded and starts waiting for a video. A countdown that runs out closes its own offer, and
 * DisablePopUp fails the level once neither stands. Accepting goes through Revive, which revives
 * at once or hands over to the video; declining goes through CloseRevive, which fails the level.
 */
#include "game/assist/revive.h"

#include <string>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/ads/ad_reward_manager.h"
#include "game/ads/ads_manager.h"
#include "game/core/canvas_manager.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"

namespace game {
namespace {


// The interactable flag is more than a look here: Live reads it to tell whether an offer still
// stands.
void SetButton(engine::CanvasGroup* group, bool on) {
  if (!group) return;
  group->alpha = on ? 1.0f : 0.5f;
  group->interactable = on;
}

bool Live(const engine::Ref<engine::CanvasGroup>& group) { return group && group->interactable; }

// Updates the label only; the saved amount is the caller's business.
void ShowCash(int cash) {
  CanvasManager* cm = CanvasManager::instance.get();
  if (engine::Text* label = cm ? cm->playerCash.get() : nullptr) label->text = std::to_string(cash);
}

// A countdown's fill, full again for a new offer: the image on the
// button's own object, and the countdown's own fill where that is another
// image (a bar along the button).
void Refill(const engine::Ref<engine::CanvasGroup>& button, const engine::Ref<engine::Image>& fill) {
  if (button)
    if (auto* image = button->gameObject().GetComponent<engine::Image>()) image->SetFillAmount(1);
  if (fill) fill->SetFillAmount(1);
}

void FailLevel() {
  // StateManager takes no argument, so the state has to be set before it is called. Without a
  // GameHandler the state still changes.
  GameHandler::gameState = GameState::LevelFailed;
  if (GameHandler* gh = GameHandler::instance.get()) gh->StateManager();
  else engine::Debug::Log("GameHandler is Null");
}

}  // namespace

void ReviveManager::Reflect(engine::Reflector<ReviveManager>& r) {
  r.Field("reviveCash", &ReviveManager::reviveCash)
      .Field("reviveVideoAd", &ReviveManager::reviveVideoAd)
      .Field("reviveCashImage", &ReviveManager::reviveCashImage)
      .Field("reviveVideoAdImage", &ReviveManager::reviveVideoAdImage)
      .Field("availTime", &ReviveManager::availTime)
      .Field("reviveStarCost", &ReviveManager::reviveStarCost)
      .Action("InitRevive", &ReviveManager::InitRevive)
      .Action("UseStarToRevive", &ReviveManager::UseStarToRevive)
      .Action("WatchAdToRevive", &ReviveManager::WatchAdToRevive)
      .Action("CloseRevive", &ReviveManager::CloseRevive)
      .Action("CloseHint", &ReviveManager::CloseHint);
}

void ReviveManager::InitRevive() {
  gameObject().SetActive(true);
  ShowCash(Prefs::Get(Constant::playerCash));
  // The fills must be full before the countdowns start, because each countdown stops as soon as
  // its fill is at zero.
  Refill(reviveCash, reviveCashImage);
  Refill(reviveVideoAd, reviveVideoAdImage);
  // Both start closed, so an offer left open by an earlier showing cannot count as standing.
  SetButton(reviveCash.get(), false);
  SetButton(reviveVideoAd.get(), false);
  SetButtonsState();
}

void ReviveManager::SetButtonsState() {
  // Cash equal to the cost is enough: at a cost of 100, a player with 100 gets the offer and one
  // with 99 does not.
  if (Prefs::Get(Constant::playerCash) >= reviveStarCost) {
    SetButton(reviveCash.get(), true);
    StartCoroutine(ReviveAvaiablity(reviveCashImage, reviveCash));
  }
  StartCoroutine(WatchVideoBar());
}

engine::Routine ReviveManager::ReviveAvaiablity(engine::Ref<engine::Image> image,
                                                engine::Ref<engine::CanvasGroup> group) {
  float remaining = availTime;
  while (image && image->fillAmount() > 0) {
    remaining -= engine::Time::deltaTime();
    // With availTime 8, two seconds in leaves 6 / 8 = 0.75 of the fill.
    image->SetFillAmount(remaining / availTime);
    co_await engine::EndOfFrame();
  }
  // Closed before DisablePopUp looks: if this button were still live, the expired offer would
  // count as standing and the level would not fail.
  SetButton(group.get(), false);
  DisablePopUp();
}

// The video offer gets its full time from the moment a video is found. With availTime 5 and a
// video found after 3 seconds, the cash offer ends at 5, the pop-up stays because the video offer
// is live, and the level fails at 8 if nothing is chosen.
engine::Routine ReviveManager::WatchVideoBar() {
  bool watching = true;
  while (watching) {
    const AdsManager* ads = AdsManager::instance.get();
    if (ads && ads->HasRewardedVideo()) {
      StartCoroutine(ReviveAvaiablity(reviveVideoAdImage, reviveVideoAd));
      SetButton(reviveVideoAd.get(), true);
      watching = false;
    }
    co_await engine::EndOfFrame();
  }
}

void ReviveManager::DisablePopUp() {
  if (Live(reviveCash) || Live(reviveVideoAd)) return;  // the other offer still stands
  FailLevel();
  CloseHint();
}

void ReviveManager::UseStarToRevive() { Revive(ReviveStates::OnCash); }
void ReviveManager::WatchAdToRevive() { Revive(ReviveStates::OnVideoAd); }

void ReviveManager::Revive(ReviveStates state) {
  if (state == ReviveStates::OnCash) {
    const int cash = Prefs::Get(Constant::playerCash);
    // The saved cash is read afresh at the tap. Too little leaves the pop-up open and its
    // countdowns untouched.
    if (cash < reviveStarCost) {
      engine::Debug::Log("Not enough cash to revive");
      return;
    }
    Prefs::Set(Constant::playerCash, cash - reviveStarCost);
    ShowCash(cash - reviveStarCost);
    RevivePlayer();
    // CloseHint, not CloseRevive, which would fail the level just revived.
    CloseHint();
    return;
  }
  if (engine::Application::isEditor()) {
    RevivePlayer();
    CloseHint();
    return;
  }
  AdRewardManager* rm = AdRewardManager::RM.get();
  AdsManager* ads = AdsManager::instance.get();
  // A video can be gone between the offer and the tap, so it is checked again before the reward is
  // set up.
  if (!rm || !ads || !ads->HasRewardedVideo()) {
    // Nothing would come back: answered as a declined offer.
    engine::Debug::Log(rm ? "No rewarded video to show" : "AdRewardManager is Null");
    CloseRevive();
    return;
  }
  // Must precede the showing, so that the video's outcome is matched to a revive and not to an
  // earlier reward type.
  rm->rewardType = RewardType::Revive;
  ads->ShowRewardedVideo();
  CloseHint();  // the state stays Revive while the video runs
}

void ReviveManager::RevivePlayer() { GameHandler::ReviveLevel(); }

void ReviveManager::CloseRevive() {
  FailLevel();
  CloseHint();
}

// Hides the pop-up without deciding the level, so callers that mean failure call FailLevel first.
void ReviveManager::CloseHint() { gameObject().SetActive(false); }

}  // namespace game

KNK_REFLECTED(game::ReviveManager)
