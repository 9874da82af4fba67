/*
 * Swaps animation for physics and back. `apply` walks the bones from parent to child, makes one
 * body per chosen bone, hinges it to the nearest body above and registers a world hook; from then
 * on that hook calls `drive`, which copies body frames back into the bones. `remove` undoes all of
 * it. A non-empty `parts_` is what marks the ragdoll as active, and its order follows the
 * skeleton's bone order, which both building and driving depend on.
 */
#include "engine/skeleton/Ragdoll2D.h"

#include <algorithm>
#include <cmath>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace engine {

void Ragdoll2D::registerType() {
    TypeBuilder<Ragdoll2D>("Ragdoll2D")
        .field("rootMass", &Ragdoll2D::rootMass)
        .field("rotationLimit", &Ragdoll2D::rotationLimit)
        .field("massFalloffFactor", &Ragdoll2D::massFalloffFactor)
        .field("minimumMass", &Ragdoll2D::minimumMass)
        .field("startingBoneName", &Ragdoll2D::startingBoneName)
        .field("disableIK", &Ragdoll2D::disableIK)
        .field("colliderLayer", &Ragdoll2D::colliderLayer)
        .field("stopBoneNames", &Ragdoll2D::stopBoneNames)
        .field("thickness", &Ragdoll2D::thickness)
        .field("gravityScale", &Ragdoll2D::gravityScale);
}

// The starting bone comes before its descendants in bone order, so its part is at the front.
RigidBody* Ragdoll2D::rootRigidBody() const { return parts_.empty() ? nullptr : parts_.front().body; }

void Ragdoll2D::apply() {
    // A second call would otherwise build another set of bodies on the same bones.
    if (!parts_.empty()) return;
    SkeletonAnimation* anim = entity().get<SkeletonAnimation>();
    Skeleton* skeleton = anim ? anim->skeleton() : nullptr;
    PhysicsSystem* physics = engine().findSystem<PhysicsSystem>();
    if (!skeleton || !physics) {
        Log::error("ragdoll on '" + entity().name() +
                   "': needs a skeleton animation with data and the physics system");
        return;
    }
    Bone* start = skeleton->findBone(startingBoneName);
    if (!start) {
        Log::error("ragdoll on '" + entity().name() + "': skeleton '" + skeleton->data().name +
                   "' has no bone '" + startingBoneName + "'");
        return;
    }
    int layer = Layers::index(colliderLayer);
    if (layer < 0) {
        Log::error("ragdoll on '" + entity().name() + "': unknown layer '" + colliderLayer +
                   "', using Default");
        layer = 0;
    }
    for (const std::string& name : stopBoneNames)
        if (!skeleton->findBone(name))
            Log::warning("ragdoll on '" + entity().name() + "': stop bone '" + name +
                         "' is not in the skeleton");

    // Bodies are placed from the stored bone transforms, which may lag behind local poses changed
    // since the last update.
    skeleton->updateWorldTransforms();
    Affine2 toWorld = entity().localToWorld();
    float z = entity().position().z;
    // One group shared by all boxes of this ragdoll, a fresh one for each `apply`.
    int group = physics->world().newGroup();
    auto& bones = skeleton->bones();
    // Part index of each bone (-1: none), and of the nearest ancestor with a part.
    std::vector<int> partOf(bones.size(), -1), depth(bones.size(), 0);
    // A bone counts as below itself, which lets the starting bone pass.
    auto isBelow = [&](const Bone& b, const Bone& ancestor) {
        for (const Bone* p = &b; p; p = p->parent())
            if (p == &ancestor) return true;
        return false;
    };
    // Looks at the bone itself and then at everything above it, so a stop name cuts off the whole
    // subtree.
    auto stopped = [&](const Bone& b) {
        for (const Bone* p = &b; p; p = p->parent())
            if (std::find(stopBoneNames.begin(), stopBoneNames.end(), p->name()) != stopBoneNames.end())
                return true;
        return false;
    };
    for (Bone& b : bones) {
        // The length test spares the starting bone, which often is a bare pivot yet has to carry
        // the root body.
        if (!isBelow(b, *start) || stopped(b) || (&b != start && b.data().length <= 0)) continue;
        int above = -1;
        // Bones without a body are skipped on the way up: if a forearm has a part and a
        // zero-length wrist does not, the hand below the wrist hinges to the forearm. The starting
        // bone keeps -1 and gets no joint.
        for (Bone* p = b.parent(); p && &b != start && above < 0; p = p->parent())
            above = partOf[static_cast<size_t>(p->index())];
        const Affine2& s = b.skeletonTransform();
        Affine2 w = toWorld * s;
        Vec2 axis = w.applyVector({1, 0});
        float angle = std::atan2(axis.y, axis.x) * kRadToDeg;
        // The transformed axis carries the scale of the bone and the entity: a bone of length 0.5
        // under a total scale of 2 needs a box 1 metre long.
        float length = b.data().length * axis.length();
        int k =
            above < 0 ? 0 : depth[static_cast<size_t>(parts_[static_cast<size_t>(above)].bone->index())] + 1;
        depth[static_cast<size_t>(b.index())] = k;

        // Activation is held until mass, size, offset and collision group are all set.
        engine().holdActivation();
        Entity* e = engine().createEntity(b.name());
        e->setLayer(layer);
        e->setPosition({w.tx, w.ty, z});
        e->setRotation(angle);
        auto* rb = e->add<RigidBody>();
        rb->bodyType = BodyType::Dynamic;
        rb->gravityScale = gravityScale;
        // With the defaults the masses run 20, 8, 3.2 for k = 0, 1, 2; at k = 6 the product is
        // about 0.08 and the floor of 0.1 applies.
        rb->mass = std::max(minimumMass, rootMass * std::pow(massFalloffFactor, static_cast<float>(k)));
        auto* box = e->add<BoxCollider>();
        box->collisionGroup = group;
        // The body's origin is the bone's origin, so a long box is shifted by half its length to
        // reach from joint to tip. A bone no longer than the thickness gets a square instead, with
        // the offset left at its default.
        if (length > thickness) {
            box->size = {length, thickness};
            box->offset = {length / 2, 0};
        } else {
            box->size = {thickness, thickness};
        }
        engine().releaseActivation();

        JointId joint;
        if (above >= 0) {
            // The sign of the setting does not matter: -20 and 20 both allow -20..20.
            float limit = std::abs(rotationLimit);
            joint = physics->world().createRevoluteJoint(parts_[static_cast<size_t>(above)].body->id(),
                                                         rb->id(), {w.tx, w.ty}, -limit, limit);
        }
        // Has to be noted before the push, while the size still equals the new part's index.
        partOf[static_cast<size_t>(b.index())] = static_cast<int>(parts_.size());
        parts_.push_back({&b, Ref<Entity>(e), rb, joint});
    }
    animation_ = Ref<SkeletonAnimation>(anim);
    skeleton_ = skeleton;
    // Read before IK is switched off, so `remove` can restore the earlier state.
    ikWasEnabled_ = skeleton->ikEnabled();
    if (disableIK) skeleton->setIkEnabled(false);
    // `this` is the key under which `remove` takes the hook out again.
    anim->addWorldHook(this, [this](SkeletonAnimation& a) { drive(a); });
    anim->setDriven(true);
}

// Bones with a part take the part's pose; the others keep their local pose and follow their parent. Parents
// come before children, so each bone is placed after the bone it hangs from.
void Ragdoll2D::drive(SkeletonAnimation& a) {
    Skeleton* skeleton = a.skeleton();
    if (skeleton != skeleton_) {
        remove();  // the skeleton was re-initialised under us: its bones are new, the parts mean nothing now
        return;
    }
    const PhysicsWorld& world = engine().system<PhysicsSystem>().world();
    Affine2 toSkeleton = entity().localToWorld().inverse();
    size_t next = 0;
    for (Bone& b : skeleton->bones()) {
        // One cursor is enough because parts were added in this same bone order.
        if (next < parts_.size() && parts_[next].bone == &b) {
            const Part& p = parts_[next++];
            // If a part's entity has been destroyed, its bone keeps the last local pose and
            // follows its parent.
            if (p.entity) {
                // The body's frame in skeleton space, then in the parent bone's frame.
                Affine2 frame = toSkeleton * world.frame(p.body->id());
                // The parent's transform was already refreshed earlier in this pass, so the body's
                // frame is measured against the new pose.
                b.setLocalFrame(b.parent() ? b.parent()->skeletonTransform().inverse() * frame : frame);
            }
        }
        // Updating bone by bone leaves IK out of this pass.
        skeleton->updateBoneTransform(b);
    }
}

void Ragdoll2D::remove() {
    // Makes repeated calls harmless, such as `onDestroy` after an earlier removal.
    if (parts_.empty()) return;
    for (Part& p : parts_)
        if (Entity* e = p.entity.get()) engine().destroy(e);
    parts_.clear();
    if (SkeletonAnimation* a = animation_.get()) {
        a->removeWorldHook(this);
        a->setDriven(false);
        // When the skeleton was replaced, `skeleton_` may dangle; it is compared here and
        // dereferenced only if it is still the current one.
        if (a->skeleton() == skeleton_) skeleton_->setIkEnabled(ikWasEnabled_);
    }
    animation_.reset();
    skeleton_ = nullptr;
}

void Ragdoll2D::onDestroy() { remove(); }

}  // namespace engine
