// The animate stage of the frame: every active skeleton animation is updated with the frame's game time
// (its hooks and ragdolls included). Also loads skeleton data as resources ("skeletons/<name>", ".json").
#pragma once

#include <vector>

#include "engine/core/System.h"

namespace engine {

class Engine;
class SkeletonAnimation;

class SkeletonSystem : public System {
  public:
    /// Adds the system and the skeleton data loader to the engine.
    static SkeletonSystem& install(Engine& engine);
    /// Registers SkeletonAnimation and Ragdoll2D with the content loader.
    static void registerTypes();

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
};

}  // namespace engine
