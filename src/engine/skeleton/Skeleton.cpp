/*
 * Owns the posed bones and turns local poses into skeleton-space transforms, then into drawable
 * shapes. An update runs from parents to children, then solves the IK constraints in data order,
 * each one seeing the results of those before it. Drawing reads the stored transforms, so a world
 * update has to come first. Parent pointers and the index-based passes rely on the bone vector
 * never being resized after construction and on parents having lower indices than their children.
 */
#include "engine/skeleton/Skeleton.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/skeleton/Angles.h"

namespace engine {
namespace {

// Turns the shorter way and does not wrap the result: 350 towards 10 at half mix gives 360.
float mixAngle(float from, float to, float mix) { return from + wrap180(to - from) * mix; }

}  // namespace

Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.reserve(data_->bones.size());  // bones point at their parents inside this vector
    for (size_t i = 0; i < data_->bones.size(); ++i) {
        const BoneData& b = data_->bones[i];
        // The parent must already have been added, so its index has to be lower than `i`.
        Bone* parent = b.parent >= 0 ? &bones_[static_cast<size_t>(b.parent)] : nullptr;
        bones_.emplace_back(*this, b, static_cast<int>(i), parent);
    }
    for (const IkConstraintData& c : data_->ik) {
        ikMix_.push_back(c.mix);
        auto first = static_cast<size_t>(c.bones[0]);
        // The first bone and all its descendants, in rising index order, so that recomputing them
        // meets each parent before its children.
        std::vector<size_t> moves{first};
        for (size_t i = first + 1; i < bones_.size(); ++i)
            for (const Bone* p = bones_[i].parent_; p; p = p->parent_)
                if (p == &bones_[first]) {
                    moves.push_back(i);
                    break;
                }
        ikMoves_.push_back(std::move(moves));
    }
    ikChains_.resize(data_->ik.size());
    // Comes after the IK lists are filled, because the world update below already solves the
    // constraints.
    setToSetupPose();
    updateWorldTransforms();
}

Bone* Skeleton::findBone(std::string_view name) {
    int i = data_->findBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

void Skeleton::setToSetupPose() {
    for (Bone& b : bones_) {
        const BoneData& d = *b.data_;
        b.x_ = d.x;
        b.y_ = d.y;
        b.rotation_ = d.rotation;
        b.scaleX_ = d.scaleX;
        b.scaleY_ = d.scaleY;
    }
    transformsValid_ = false;
}

// An index without a constraint is ignored.
void Skeleton::setIkMix(size_t index, float mix) {
    if (index < ikMix_.size()) ikMix_[index] = std::clamp(mix, 0.0f, 1.0f);
}

void Skeleton::updateWorldTransforms() {
    for (Bone& b : bones_) {
        b.refreshLocal();
        b.skeletonTransform_ = b.parent_ ? b.parent_->skeletonTransform_ * b.local_ : b.local_;
    }
    // Raised before IK, which writes rotations directly and so does not lower it again. The solved
    // rotations stay in the local pose, and another update without posing starts from them.
    transformsValid_ = true;
    if (!ikEnabled_) return;
    for (size_t i = 0; i < data_->ik.size(); ++i)
        if (ikMix_[i] > 0) applyIk(i, ikMix_[i]);
}

// Expects the parent's transform to be current; it neither runs IK nor raises the valid flag.
void Skeleton::updateBoneTransform(Bone& b) {
    b.refreshLocal();
    b.skeletonTransform_ = b.parent_ ? b.parent_->skeletonTransform_ * b.local_ : b.local_;
}

// IK works in the frame of the first bone's parent, where its local rotation is measured. Bones in a
// constraint are expected to have positive, uniform scale. Only the bones below the first one move.
void Skeleton::applyIk(size_t index, float mix) {
    const IkConstraintData& c = data_->ik[index];
    // Uses the local matrices as they are, so every changed bone needs `refreshLocal` before this
    // runs.
    auto recompute = [&] {
        for (size_t i : ikMoves_[index]) {
            Bone& m = bones_[i];
            m.skeletonTransform_ = m.parent_ ? m.parent_->skeletonTransform_ * m.local_ : m.local_;
        }
    };
    Bone& a = bones_[static_cast<size_t>(c.bones[0])];
    const Affine2& t = bones_[static_cast<size_t>(c.target)].skeletonTransform_;
    // The target is moved into the frame where the first bone's rotation is measured, so the angle
    // found below can be used as a local rotation.
    Vec2 target = a.parent_ ? a.parent_->skeletonTransform_.inverse().apply({t.tx, t.ty}) : Vec2{t.tx, t.ty};
    Vec2 v = target - Vec2{a.x_, a.y_};
    if (v.lengthSquared() < 1e-12f) return;  // the target sits on the joint: any direction is as good
    float toTarget = std::atan2(v.y, v.x) * kRadToDeg;

    if (c.bones.size() == 1) {
        a.rotation_ = mixAngle(a.rotation_, toTarget, mix);
        a.refreshLocal();
        recompute();
        return;
    }

    Bone& b = bones_[static_cast<size_t>(c.bones[1])];
    float s = a.scaleX_;
    IkChain& chain = ikChains_[index];
    // The numbers the chain's lengths and offset angle depend on. While they hold still, the
    // square root and `atan2` are not repeated.
    const float from[4] = {b.x_, b.y_, s, b.scaleX_};
    // Bit for bit (a -0 is not a 0 to atan2).
    if (!chain.valid || std::memcmp(from, chain.from, sizeof from) != 0) {
        Vec2 childOffset{b.x_ * s, b.y_ * s};
        std::memcpy(chain.from, from, sizeof from);
        chain.valid = true;
        chain.l1 = childOffset.length();
        chain.l2 = b.data_->length * b.scaleX_ * s;
        // The child may sit off the first bone's x axis; `phi` is the angle between that axis and
        // the line to the child.
        chain.phi = std::atan2(childOffset.y, childOffset.x) * kRadToDeg;
    }
    float l1 = chain.l1, l2 = chain.l2, phi = chain.phi;
    float d = v.length();
    float theta1 = toTarget, theta2 = 0;
    // A segment of no length would divide by zero below. The chain then stays straight and points
    // at the target.
    if (l1 > 1e-6f && l2 > 1e-6f) {
        // Law of cosines: lengths 3 and 4 with the target at 5 give 0, a bend of 90 degrees. The
        // clamp covers targets out of reach: at 8 the value 1.6 becomes 1 and the chain is
        // stretched straight, at 0.5 it is held at -1 and folds back.
        float cosBend = std::clamp((d * d - l1 * l1 - l2 * l2) / (2 * l1 * l2), -1.0f, 1.0f);
        // The sign of `c.bend` picks the side the joint bends to.
        float bend = std::acos(cosBend) * static_cast<float>(c.bend);
        theta2 = bend * kRadToDeg;
        // Turns the first segment back by the angle the bend adds at the tip. In the 3-4-5 case
        // that is about 53 degrees, which puts the tip on the line to the target.
        theta1 = toTarget - std::atan2(l2 * std::sin(bend), l1 + l2 * std::cos(bend)) * kRadToDeg;
    }
    // The angles so far describe the line from joint to joint. Taking `phi` off the first bone
    // turns its axis to match, and adding it to the second cancels that turn for the child.
    a.rotation_ = mixAngle(a.rotation_, theta1 - phi, mix);
    b.rotation_ = mixAngle(b.rotation_, theta2 + phi, mix);
    a.refreshLocal();
    b.refreshLocal();
    recompute();
}

void Skeleton::collectDrawItems(const Affine2& toTarget, std::vector<DrawItem>& out) const {
    for (size_t i = 0; i < data_->slots.size(); ++i) {
        const SlotData& slot = data_->slots[i];
        if (!slot.attachment) continue;
        const ShapeAttachment& a = *slot.attachment;
        const Bone& bone = bones_[static_cast<size_t>(slot.bone)];
        // The attachment's own offset applies first, then the bone, then the caller's transform.
        Affine2 m = toTarget * bone.skeletonTransform_ * Affine2::fromTRS({a.x, a.y}, a.rotation, {1, 1});
        // The last value is the slot's index with empty slots counted, so it can have gaps. Items
        // are appended and point into the shared data.
        out.push_back({&slot, &a, m, slot.color, static_cast<int>(i)});
    }
}

void Skeleton::outline(const ShapeAttachment& shape, const Affine2& m, int segments, std::vector<Vec2>& out) {
    // `segments` counts steps per half circle. The minimum of 2 prevents division by zero and
    // gives a circle at least 4 points.
    segments = std::max(segments, 2);
    auto arc = [&](Vec2 centre, float r, float from) {
        for (int i = 0; i <= segments; ++i) {
            float deg = from + 180.0f * static_cast<float>(i) / static_cast<float>(segments);
            out.push_back(m.apply(centre + directionFromDegrees(deg) * r));
        }
    };
    switch (shape.type) {
        case AttachmentType::Circle:
            // Stops one step short of the full turn so the first point is not repeated: 8 segments
            // give 16 points, 22.5 degrees apart.
            for (int i = 0; i < 2 * segments; ++i)
                out.push_back(m.apply(
                    directionFromDegrees(180.0f * static_cast<float>(i) / static_cast<float>(segments)) *
                    shape.radius));
            break;
        case AttachmentType::Box: {
            float w = shape.width / 2, h = shape.height / 2;
            for (Vec2 p : {Vec2{-w, -h}, Vec2{w, -h}, Vec2{w, h}, Vec2{-w, h}}) out.push_back(m.apply(p));
            break;
        }
        case AttachmentType::Capsule:
            // The far cap runs from -90 to 90 degrees and the near one from 90 to 270, so the gaps
            // between them become the straight sides. Each arc includes both ends: 8 segments give
            // 18 points in all.
            arc({shape.length, 0}, shape.radius, -90.0f);
            arc({0, 0}, shape.radius, 90.0f);
            break;
        case AttachmentType::Polygon:
            for (Vec2 p : shape.points) out.push_back(m.apply(p));
            break;
    }
}

}  // namespace engine
