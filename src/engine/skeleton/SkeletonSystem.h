// The animate stage of the frame: every active skeleton animation is updated with the frame's game time
// (its hooks and ragdolls included). Also loads skeleton data as resources ("skeletons/<name>", ".json").
//
// Posing costs most of a frame, so a skeleton drawn in the world is not posed while its entity is far
// outside what the camera shows (`setView`), unless a hook reads its bones each update; reading it through
// its SkeletonAnimation poses it first, so nothing sees a pose that differs from an update's. A skeleton a
// ragdoll drives is not posed either. Without a view (no camera, logic tests) every skeleton is posed.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/System.h"

namespace engine {

/// A rectangle of the world, world units.
struct ViewRect {
    /// Lower-left and upper-right corners.
    Vec2 lower, upper;
};

class Engine;
class SkeletonAnimation;

class SkeletonSystem : public System {
  public:
    /// Adds the system and the skeleton data loader to the engine.
    static SkeletonSystem& install(Engine& engine);
    /// Registers SkeletonAnimation and Ragdoll2D with the content loader.
    static void registerTypes();

    /// World units beyond the view, on top of a skeleton's own reach (scaled as its entity is), within
    /// which its origin keeps it posed: more than the camera moves between the view being set and the frame
    /// being drawn, and than an animation stretches a character beyond its setup pose.
    static constexpr float kViewMargin = 1.5f;

    /// What the world's camera shows this frame (the render system sets it after the update stage); none
    /// poses every skeleton.
    void setView(std::optional<ViewRect> view) { view_ = view; }
    /// See setView.
    const std::optional<ViewRect>& view() const { return view_; }

    /// Updates every active skeleton animation by `dt` seconds of game time.
    void animate(Engine& engine, float dt) override;
    /// The skeleton animations that exist, in creation order (for the renderer).
    const std::vector<SkeletonAnimation*>& animations() const { return animations_; }

    /// Joins an animation to the updates (SkeletonAnimation calls this).
    void add(SkeletonAnimation& animation);
    /// Takes it out again.
    void remove(SkeletonAnimation& animation);

  private:
    std::vector<SkeletonAnimation*> animations_;
    std::optional<ViewRect> view_;
};

}  // namespace engine
