/*
 * Binds one set of services to one engine and releases it again. AttachTo points the shared
 * ServiceEvents at the engine, registers the set there and adds Presence, whose WorldEnded calls
 * Leave to undo all three steps.
 */
#include "services/services.h"

#include <stdexcept>

#include "engine/core/frame_system.h"
#include "engine/runtime/engine.h"

namespace services {

class Services::Presence final : public engine::FrameSystem {
 public:
  explicit Presence(Services& services) : services_(services) {}
  void WorldEnded() override { services_.Leave(); }

 private:
  Services& services_;
};

Services::Services()
    : queue_(events_),
      ads_(std::make_shared<ads::MobileAds>(events_, queue_)),
      gdprNetwork_(events_),
      ageNetwork_(events_),
      flagNetwork_(events_),
      progression_(events_),
      cloud_(events_),
      social_(events_, queue_),
      attribution_(events_, queue_),
      vibration_(events_),
      links_(events_),
      presence_(std::make_unique<Presence>(*this)) {}

// Runs before the members are destroyed, so presence_ still exists while Leave removes it from the
// engine.
Services::~Services() { Leave(); }

void Services::AttachTo(engine::Engine& engine) {
  if (events_.engine() == &engine) return;
  Leave();
  events_.Serve(&engine);
  engine.SetService(this);
  engine.AddSystem(presence_.get());
}

void Services::Leave() {
  engine::Engine* engine = events_.engine();
  // Already left, as when the destructor follows WorldEnded.
  if (!engine) return;
  engine->RemoveSystem(presence_.get());
  // The slot is cleared only while it holds this set; another set registered since then stays.
  if (engine->service<Services>() == this) engine->SetService<Services>(nullptr);
  events_.Serve(nullptr);
}

Services& Of(engine::Engine& engine) {
  Services* services = engine.service<Services>();
  if (!services) throw std::logic_error("This engine was given no services (services::Services::AttachTo)");
  return *services;
}

}  // namespace services
