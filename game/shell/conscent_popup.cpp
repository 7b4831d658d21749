/*
 * Gates the first scene on the saved consent value. Enabling the component and pressing accept
 * both run InitPopup, which reads that value and either leaves the prompt up or starts the rest.
 */
#include "game/shell/conscent_popup.h"

#include "engine/runtime/facades.h"
#include "engine/scene/game_object.h"
#include "engine/scene/reflector.h"
#include "game/core/constant.h"
#include "game/core/prefs.h"
#include "services/services.h"

namespace game {

void ConscentPopup::Reflect(engine::Reflector<ConscentPopup>& r) {
  r.Field("splash", &ConscentPopup::splash)
      .Field("jovManager", &ConscentPopup::jovManager)
      .Action("ConscentAccept", &ConscentPopup::ConscentAccept)
      .Action("PrivacyPolicy", &ConscentPopup::PrivacyPolicy);
}

void ConscentPopup::OnEnable() { InitPopup(); }

void ConscentPopup::InitPopup() {
  if (Prefs::Get(keys::consentPopUp) <= 0) return;  // the prompt stays
  if (Splash* s = splash.get()) s->SetEnabled(true);
  if (engine::GameObject* manager = jovManager.get()) manager->SetActive(true);
  gameObject().SetActive(false);
}

void ConscentPopup::ConscentAccept() {
  // Must be stored before InitPopup, which reads it back: with the old 0 it would return early and
  // the prompt would stay.
  Prefs::Set(keys::consentPopUp, 1);
  InitPopup();
}

void ConscentPopup::PrivacyPolicy() { services::Of(engine()).links().OpenURL(Constant::m_PrivacyPolicy); }

}  // namespace game

KNK_REFLECTED(game::ConscentPopup)
