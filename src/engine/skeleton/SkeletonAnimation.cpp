/*
 * Advances an entity's animation state and turns it into bone poses, at once or on demand.
 * advance() moves the tracks, then poses in a fixed order: setup pose, state, local hooks,
 * skeleton-space transforms, world hooks. When nothing needs the bones it only sets pending_;
 * methods that read bones or attach hooks go through ensurePosed(), which clears the flag and
 * makes the pose from the same state. initialize() creates and drops skeleton_ and state_
 * together, so testing one of them covers both.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/skeleton/SkeletonSystem.h"

namespace engine {

void SkeletonAnimation::registerType() {
    TypeBuilder<SkeletonAnimation>("SkeletonAnimation")
        .field("skeletonData", &SkeletonAnimation::skeletonData)
        .field("animationName", &SkeletonAnimation::animationName)
        .field("loop", &SkeletonAnimation::loop)
        .field("timeScale", &SkeletonAnimation::timeScale);
}

void SkeletonAnimation::initialize() {
    state_.reset();
    skeleton_.reset();
    // ensurePosed() dereferences the skeleton and the state without a test, so the flag must not
    // outlive them.
    pending_ = false;
    if (!skeletonData) return;
    skeleton_ = std::make_unique<Skeleton>(skeletonData);
    state_ = std::make_unique<AnimationState>(skeletonData);
    if (!animationName.empty()) state_->setAnimation(0, animationName, loop);
    // Pose once now, so bones read before the first frame's update are where the animation starts.
    state_->apply(*skeleton_);
    skeleton_->updateWorldTransforms();
}

void SkeletonAnimation::setSkeletonData(std::shared_ptr<const SkeletonData> data) {
    skeletonData = std::move(data);
    initialize();
}

bool SkeletonAnimation::setAnimation(int track, std::string_view name, bool loopIt) {
    // A waiting pose belongs to the tracks as they stand, so it is made before the new animation
    // changes them.
    ensurePosed();
    if (!state_) {
        Log::error("'" + entity().name() + "': animation '" + std::string(name) +
                   "' set on a skeleton animation with no skeleton data");
        return false;
    }
    return state_->setAnimation(track, name, loopIt);
}

bool SkeletonAnimation::addAnimation(int track, std::string_view name, bool loopIt, float delay) {
    ensurePosed();
    if (!state_) {
        Log::error("'" + entity().name() + "': animation '" + std::string(name) +
                   "' queued on a skeleton animation with no skeleton data");
        return false;
    }
    return state_->addAnimation(track, name, loopIt, delay);
}

const TrackEntry* SkeletonAnimation::current(int track) const {
    return state_ ? state_->current(track) : nullptr;
}

Bone* SkeletonAnimation::findBone(std::string_view name) {
    ensurePosed();
    return skeleton_ ? skeleton_->findBone(name) : nullptr;
}

Vec2 SkeletonAnimation::boneWorldPosition(const Bone& bone) const {
    ensurePosed();
    return entity().localToWorld().apply(bone.skeletonPosition());
}

float SkeletonAnimation::boneWorldRotation(const Bone& bone) const {
    ensurePosed();
    // Turns the axis as a vector instead of adding angles, so that a mirror comes out right: under
    // an entity scaled by -1 in x, a bone at 30 degrees points to 150.
    Vec2 axis = entity().localToWorld().applyVector(directionFromDegrees(bone.skeletonRotation()));
    return std::atan2(axis.y, axis.x) * kRadToDeg;
}

Vec2 SkeletonAnimation::worldToSkeleton(Vec2 world) const { return entity().inverseTransformPoint(world); }

void SkeletonAnimation::addLocalPoseHook(const void* owner, Hook hook) {
    ensurePosed();  // the skipped pose had no hook
    localHooks_.push_back({owner, std::move(hook)});
}

void SkeletonAnimation::removeLocalPoseHook(const void* owner) { detach(localHooks_, owner); }

void SkeletonAnimation::addWorldHook(const void* owner, Hook hook) {
    ensurePosed();
    worldHooks_.push_back({owner, std::move(hook)});
}

void SkeletonAnimation::removeWorldHook(const void* owner) { detach(worldHooks_, owner); }

void SkeletonAnimation::detach(std::vector<Attached>& hooks, const void* owner) {
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
        if (it->owner == owner) {
            // A reverse iterator's base() lies one element further on, hence the std::next. The
            // erase invalidates the iterators, so the loop must end here.
            hooks.erase(std::next(it).base());
            return;
        }
}

void SkeletonAnimation::run(std::vector<Attached>& hooks, SkeletonAnimation& self) {
    if (hooks.empty()) return;
    // A copy: a hook may attach or detach hooks (or re-initialise the skeleton) while we walk. One hook, the
    // usual case, is copied without a list.
    if (hooks.size() == 1) {
        Hook only = hooks.front().hook;
        if (self.skeleton_) only(self);
        return;
    }
    // A hook detached by an earlier one still runs in this pass. skeleton_ is tested before each
    // call because a hook may re-initialise without data.
    std::vector<Attached> now = hooks;
    for (Attached& a : now)
        if (self.skeleton_) a.hook(self);
}

void SkeletonAnimation::setDriven(bool driven) {
    // ensurePosed() reads driven_, so a skipped pose is made under the old setting before it
    // changes.
    ensurePosed();
    driven_ = driven;
}

void SkeletonAnimation::ensurePosed() const {
    if (!pending_) return;
    // Cleared before the work: hooks call methods that come back here, and a flag still set would
    // recurse without end.
    pending_ = false;
    // A pose is a cache of the state (and of the ragdoll's bodies): making it late changes nothing else.
    auto& self = const_cast<SkeletonAnimation&>(*this);
    // Local hooks need no run here: advance() defers only when there are none, and attaching one
    // poses first.
    if (!driven_) {
        skeleton_->setToSetupPose();
        state_->apply(*skeleton_);
        skeleton_->updateWorldTransforms();
    }
    run(self.worldHooks_, self);
}

void SkeletonAnimation::advance(float dt, bool inView) {
    if (!skeleton_) return;
    state_->timeScale = timeScale;
    state_->update(dt);
    // Out of view with nothing reading the bones each update (a ragdoll's hook only draws them): the pose
    // waits until something asks for it.
    if (!inView && cullOutsideView && localHooks_.empty() && (driven_ || worldHooks_.empty())) {
        pending_ = true;
        return;
    }
    // Cleared before the hooks run, or their first bone lookup would pose again and undo what they
    // moved.
    pending_ = false;
    if (!driven_) {
        skeleton_->setToSetupPose();
        state_->apply(*skeleton_);
        run(localHooks_, *this);
        // A local hook may have re-initialised the component without data.
        if (!skeleton_) return;
        skeleton_->updateWorldTransforms();
    }
    run(worldHooks_, *this);
}

void SkeletonAnimation::collectDrawItems(std::vector<DrawItem>& out) const {
    ensurePosed();
    if (skeleton_) skeleton_->collectDrawItems(entity().localToWorld(), out);
}

void SkeletonAnimation::awake() { initialize(); }

void SkeletonAnimation::onEnable() {
    // system_ stays set until onDestroy(), so enabling again does not add the component twice.
    if (system_) return;
    system_ = engine().findSystem<SkeletonSystem>();
    if (system_)
        system_->add(*this);
    else
        Log::error("'" + entity().name() +
                   "' has a skeleton animation but the engine has no skeleton system");
}

void SkeletonAnimation::onDestroy() {
    if (system_) system_->remove(*this);
    system_ = nullptr;
}

}  // namespace engine
