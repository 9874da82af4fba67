// The pop a head shot leaves at the head: "HEADSHOT" in bold gold that springs up, floats upwards and fades
// out over `duration` seconds of real time (a hit-stop or slow motion does not hold it), then removes its
// entity. Drawn in the GUI pass at the screen point of its entity's world position.
#pragma once

#include <string_view>

#include "engine/core/Component.h"

namespace engine {
class Entity;
}

namespace game {

class HeadshotMarker : public engine::Component {
  public:
    /// What the marker says.
    static constexpr std::string_view kText = "HEADSHOT";
    /// World units above the head zone's centre where the marker appears.
    static constexpr float kAboveHead = 0.45f;

    /// Real seconds from the pop to removal.
    float duration = 0.9f;
    /// World units the marker floats up over its life.
    float rise = 0.8f;
    /// Text height as a share of the screen's height at rest (the pop starts smaller and overshoots).
    float heightShare = 0.05f;

    /// A marker for a head shot on the zone `headZone`, placed above it at the scene's root (so that it
    /// stays where the head was when the body is thrown away).
    static engine::Entity* spawnAbove(engine::Entity& headZone);

    void start() override;
    void update() override;
    void onGui(engine::Gui& gui) override;

    /// Seconds of real time since the pop.
    float age() const { return age_; }

    /// Makes the class loadable from content as "HeadshotMarker".
    static void registerType();

  private:
    float age_ = 0;
    float startY_ = 0;
};

}  // namespace game
