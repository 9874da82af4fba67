// The skeletal animation component: owns a posed skeleton and its animation state, updates them once a
// frame in the animate stage, and answers where its bones and shapes are in the world.
//
// Each update: the animation state advances by the frame's game time and poses the bones from their setup
// pose, the local-pose hooks run (they may move bones, in skeleton space), IK and the skeleton-space
// transforms follow, then the world hooks run (a ragdoll sets its bones there). Skeleton space is this
// entity's local space, so the entity's position, rotation and scale (a facing mirror) carry it into the
// world.
//
// Posing is skipped, the state still advancing, in two cases: while a ragdoll drives the bones
// (`setDriven`: bones without a body keep the pose they had), and while the skeleton system finds the
// skeleton far out of view (`cullOutsideView`, and no hook attached). A skipped pose is made when anything
// reads the skeleton through this component (its bones, the skeleton, the state, a new animation), from
// the same state, so it is the pose the update would have made.
//
// Bones, the skeleton and the state are replaced by `initialize()` (and `setSkeletonData`): pointers to
// them obtained before are invalid afterwards. Hooks stay attached.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class SkeletonSystem;

class SkeletonAnimation : public Component {
  public:
    using Hook = std::function<void(SkeletonAnimation&)>;

    /// The skeleton to show (content: a resource path such as "skeletons/player").
    std::shared_ptr<const SkeletonData> skeletonData;
    /// Animation set on track 0 by `initialize()`; empty for none (the setup pose).
    std::string animationName;
    /// Whether that starting animation loops.
    bool loop = true;
    /// Playback speed of every track: 1 normal, 3 three times as fast.
    float timeScale = 1;
    /// Not posed while far outside the camera's view (see above); the world's skeleton renderer sets it for
    /// the skeletons it draws.
    bool cullOutsideView = false;

    /// Registers the class and its fields with the content loader.
    static void registerType();

    /// Builds a fresh skeleton and animation state from `skeletonData` (discarding the old ones) and sets
    /// the starting animation. Without data the component shows nothing.
    void initialize();
    /// Replaces the data, then `initialize()`.
    void setSkeletonData(std::shared_ptr<const SkeletonData> data);
    /// Null before initialisation or without data; posed.
    Skeleton* skeleton() {
        ensurePosed();
        return skeleton_.get();
    }
    /// See above.
    const Skeleton* skeleton() const {
        ensurePosed();
        return skeleton_.get();
    }
    /// The tracks; null when the skeleton is. The skeleton is posed first (its pose is the state's).
    AnimationState* state() {
        ensurePosed();
        return state_.get();
    }
    /// False while the last update skipped posing for being out of view (nothing needs drawing then).
    bool posed() const { return !pending_; }
    /// A ragdoll drives the bones (true) or gives them back to the animation (false).
    void setDriven(bool driven);

    /// See AnimationState; false (and an error line) without a skeleton or for an unknown name or track.
    bool setAnimation(int track, std::string_view name, bool loop);
    /// See AnimationState::addAnimation; false as setAnimation.
    bool addAnimation(int track, std::string_view name, bool loop, float delay);
    /// The entry playing on `track`, or null.
    const TrackEntry* current(int track) const;

    /// The bone of this name in the current skeleton, or null.
    Bone* findBone(std::string_view name);
    /// Where a bone's origin is in the world, as of the last update (or as its pose says, inside a hook).
    Vec2 boneWorldPosition(const Bone& bone) const;
    /// Direction of a bone's x axis in the world, degrees.
    float boneWorldRotation(const Bone& bone) const;
    /// A world point in skeleton space (this entity's local space).
    Vec2 worldToSkeleton(Vec2 world) const;

    /// Attaches a hook run after posing and before IK and transforms. The same owner may attach several.
    void addLocalPoseHook(const void* owner, Hook hook);
    /// Detaches the hook of `owner` attached last (nothing when it has none).
    void removeLocalPoseHook(const void* owner);
    /// Attaches a hook run after the transforms are computed (ragdolls); detached like the above.
    void addWorldHook(const void* owner, Hook hook);
    /// Detaches the world hook of `owner` attached last.
    void removeWorldHook(const void* owner);

    /// One update by `dt` seconds of game time; the skeleton system calls it in the animate stage and says
    /// whether the skeleton is near enough the camera's view to be posed.
    void advance(float dt, bool inView = true);
    /// Appends the shapes to draw, in world space, in draw order.
    void collectDrawItems(std::vector<DrawItem>& out) const;

    /// Initialises from the fields set by content.
    void awake() override;
    /// Joins the skeleton system's updates.
    void onEnable() override;
    /// Leaves the skeleton system.
    void onDestroy() override;

  private:
    struct Attached {
        const void* owner;
        Hook hook;
    };
    static void run(std::vector<Attached>& hooks, SkeletonAnimation& self);
    static void detach(std::vector<Attached>& hooks, const void* owner);
    /// Makes the pose an update skipped (no hooks are attached then).
    void ensurePosed() const;

    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
    std::vector<Attached> localHooks_, worldHooks_;
    SkeletonSystem* system_ = nullptr;
    mutable bool pending_ = false;  // the state moved on since the bones were last posed
    bool driven_ = false;
};

}  // namespace engine
