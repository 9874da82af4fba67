// Turns the skeleton animation on the same entity into a ragdoll: `apply()` builds one physics body per
// bone from the current pose, joined by revolute joints whose rotation is limited, and from then on the
// bones follow the bodies (the animation no longer poses them).
//
// Which bones get a body: the starting bone and every bone below it with a length, except the stop bones
// and everything below them. A bone without a body (a zero-length target, a stop bone's subtree) keeps the
// pose relative to its parent that it had at `apply()`, so it rides along. Each body is a box along its bone (the bone's
// length by `thickness`), on the layer named `colliderLayer`, and never touches the other bodies of its
// ragdoll. Each joint sits at the child bone's origin and lets the child turn at most `rotationLimit`
// degrees either way from the angle it had at `apply()`.
//
// Mass falloff: the starting bone's body weighs `rootMass`; a body k joints below it weighs
// rootMass x massFalloffFactor^k, but never less than `minimumMass`. A factor of 1 makes every body as heavy
// as the root, 0.5 halves the mass at each joint, and a small factor (0.01) gives a heavy root with limbs
// that are light (at the floor of `minimumMass`) and flop around it.
//
// The parts are entities of their own (named after their bones, at the root of the scene) with a RigidBody
// and a BoxCollider, so ray casts and events report them like any collider; they go when the ragdoll is
// removed or destroyed.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Bone;
class Entity;
class RigidBody;
class Skeleton;
class SkeletonAnimation;

class Ragdoll2D : public Component {
  public:
    /// Kilograms of the starting bone's body.
    float rootMass = 20;
    /// Degrees each joint may turn either way from its angle at `apply()`.
    float rotationLimit = 20;
    /// Mass ratio from one body to the next one down (see above).
    float massFalloffFactor = 0.4f;
    /// Kilograms no body goes below; keeps the solver stable with extreme falloffs.
    float minimumMass = 0.1f;
    /// The bone the ragdoll starts from (it and its descendants get bodies).
    std::string startingBoneName = "root";
    /// Switches the skeleton's IK constraints off while the ragdoll drives the bones.
    bool disableIK = true;
    /// Physics layer of the parts' colliders.
    std::string colliderLayer = "Default";
    /// Bones that get no body, nor does anything below them.
    std::vector<std::string> stopBoneNames;
    /// Width of each part's box, metres.
    float thickness = 0.12f;
    /// Gravity multiplier of every part.
    float gravityScale = 1;

    /// Registers the class and its settings with the content loader.
    static void registerType();

    /// Builds the bodies from the current pose and lets them drive the bones. Does nothing when already
    /// applied; logs and does nothing without a skeleton or physics, or with an unknown starting bone.
    void apply();
    /// Back to animation: the parts go and IK returns to what it was.
    void remove();
    /// True between `apply()` and `remove()`.
    bool isActive() const { return !parts_.empty(); }
    /// The starting bone's body (its velocity throws the whole ragdoll), or null before `apply()`.
    RigidBody* rootRigidBody() const;

    /// One body of the ragdoll.
    struct Part {
        /// The bone the part drives.
        Bone* bone;
        /// The part's own entity.
        Ref<Entity> entity;
        /// The part's body, on that entity.
        RigidBody* body;
        /// Joint to the part above (null for the root part).
        JointId joint;
    };
    /// The parts, the root's first, each after the part it hangs from.
    const std::vector<Part>& parts() const { return parts_; }

    /// Removes the parts with the component.
    void onDestroy() override;

  private:
    void drive(SkeletonAnimation& animation);

    std::vector<Part> parts_;
    Ref<SkeletonAnimation> animation_;
    Skeleton* skeleton_ = nullptr;  // the skeleton the parts were built from
    bool ikWasEnabled_ = true;
};

}  // namespace engine
