// The consent prompt of the first scene. Until the player has accepted once
// ("ConsentPopUp" above 0) it stays on screen and nothing else starts; once
// accepted, now or on an earlier launch, it enables the splash, wakes the
// cross-promotion manager object and hides itself. There is no decline.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/shell/splash.h"

namespace game {

class ConscentPopup : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ConscentPopup";
  static void Reflect(engine::Reflector<ConscentPopup>& r);

  void OnEnable() override;

  // The accept button: records the consent (1) and goes on.
  void ConscentAccept();
  // The privacy-policy button: opens the policy page; it does not accept.
  void PrivacyPolicy();

  engine::Ref<Splash> splash;     // disabled in the scene until accepted
  engine::ObjectRef jovManager;   // inactive in the scene until accepted

 private:
  void InitPopup();
};

}  // namespace game
