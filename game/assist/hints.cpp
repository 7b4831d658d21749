/*
 * Drives the hint offer from opening to outcome. InitHintManager pauses play and starts a
 * per-frame wait for a video; once there is one, MakeOffer enables the button and starts its
 * countdown. A tap goes through Hint, which labels the coming reward and shows the video, or in
 * the editor grants the hint directly. Close resumes play and hides the pop-up, while DisableHint
 * hides it and leaves the game state to whoever called.
 */
#include "game/assist/hints.h"

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/ads/ad_reward_manager.h"
#include "game/ads/ads_manager.h"
#include "game/core/game_handler.h"
#include "game/hidden/level_handler.h"

namespace game {
namespace {

void SetButton(engine::CanvasGroup* group, bool on) {
  if (!group) return;
  group->alpha = on ? 1.0f : 0.5f;
  group->interactable = on;
}

void SetActive(const engine::ObjectRef& object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

void Hints::Reflect(engine::Reflector<Hints>& r) {
  r.Field("availTime", &Hints::availTime)
      .Field("hintVideoAdImage", &Hints::hintVideoAdImage)
      .Field("hintVideoAd", &Hints::hintVideoAd)
      .Field("adNotAvailable", &Hints::adNotAvailable)
      .Action("InitHintManager", &Hints::InitHintManager)
      .Action("ShowHintVideoAd", &Hints::ShowHintVideoAd)
      .Action("Close", &Hints::Close)
      .Action("DisableHint", &Hints::DisableHint);
}

void Hints::InitHintManager() {
  if (!canShowHint_) return;
  gameObject().SetActive(true);
  GameHandler::gameState = GameState::GamePaused;
  // The countdown runs while this fill is above zero, so one left empty by an earlier offer would
  // end the new offer at once.
  if (engine::Image* fill = hintVideoAdImage.get()) fill->SetFillAmount(1);
  SetButton(hintVideoAd.get(), false);
  SetActive(adNotAvailable, false);  // a notice from an earlier opening waits its second again
  StartCoroutine(CheckForVideoAD());
}

// Looks for a video once a frame. Showing the notice does not end the wait: a video that loads
// later still replaces the notice with the offer. With no ads manager the notice stays hidden.
engine::Routine Hints::CheckForVideoAD() {
  float timer = kNoticeDelay;
  bool watching = true;
  while (watching) {
    const AdsManager* ads = AdsManager::instance.get();
    // The editor makes the offer without a video, to match the direct grant in Hint.
    if (engine::Application::isEditor() || (ads && ads->HasRewardedVideo())) {
      MakeOffer();
      watching = false;
    } else if (ads && timer < 0) {
      SetActive(adNotAvailable, true);
    }
    timer -= engine::Time::deltaTime();
    co_await engine::EndOfFrame();
  }
}

void Hints::MakeOffer() {
  StartCoroutine(HintAvailability(hintVideoAdImage, hintVideoAd));
  SetButton(hintVideoAd.get(), true);
  SetActive(adNotAvailable, false);
}

engine::Routine Hints::HintAvailability(engine::Ref<engine::Image> image, engine::Ref<engine::CanvasGroup> group) {
  float remaining = availTime;
  while (image && image->fillAmount() > 0) {
    remaining -= engine::Time::deltaTime();
    // With availTime 10, the fill is 0.75 after 2.5 seconds, and the loop ends once it reaches
    // zero. A missing image ends it at the first test.
    image->SetFillAmount(remaining / availTime);
    co_await engine::EndOfFrame();
  }
  SetButton(group.get(), false);  // the offer is over; the player can only close the pop-up
}

void Hints::ShowHintVideoAd() { Hint(HintStates::OnVideoAd); }

void Hints::Hint(HintStates state) {
  if (state == HintStates::OnCash) {
    DisableHint();
    return;
  }
  if (engine::Application::isEditor()) {
    if (Level_Handler* lh = GameHandler::SceneLevelHandler()) lh->ShowHint();
    else engine::Debug::Log("Level_Handler is Null");
    DisableHint();
    return;
  }
  AdRewardManager* rm = AdRewardManager::RM.get();
  AdsManager* ads = AdsManager::instance.get();
  // Asked again at the tap, since the video seen when the offer was made may be gone by now.
  if (!rm || !ads || !ads->HasRewardedVideo()) {
    // Nothing would come back: the player is answered as if they had closed the offer.
    engine::Debug::Log(rm ? "No rewarded video to show" : "AdRewardManager is Null");
    Close();
    return;
  }
  // Set before the video starts, so the reward type is in place whenever the video's outcome is
  // reported.
  rm->rewardType = RewardType::Hint;
  ads->ShowRewardedVideo();
  DisableHint();  // play stays paused while the video runs
}

void Hints::Close() {
  // Undoes the pause set on opening; hiding the pop-up alone would leave the game paused.
  GameHandler::gameState = GameState::GameStart;
  DisableHint();
}

void Hints::DisableHint() { gameObject().SetActive(false); }

}  // namespace game

KNK_REFLECTED(game::Hints)
