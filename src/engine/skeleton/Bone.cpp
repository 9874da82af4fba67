/*
 * Holds a bone's local pose and derives matrices from it at two levels of caching. Setters change
 * the numbers and lower the skeleton's shared valid flag, after which position and rotation
 * queries walk up the parents instead of using the stored transform. The local matrix is rebuilt
 * separately, when its recorded pose no longer matches.
 */
#include "engine/skeleton/Bone.h"

#include <cmath>
#include <cstring>

#include "engine/skeleton/Skeleton.h"

namespace engine {

Bone::Bone(Skeleton& skeleton, const BoneData& data, int index, Bone* parent)
    : skeleton_(&skeleton), data_(&data), index_(index), parent_(parent) {}

void Bone::setLocalPosition(Vec2 p) {
    x_ = p.x;
    y_ = p.y;
    skeleton_->transformsValid_ = false;
}

void Bone::setLocalRotation(float degrees) {
    rotation_ = degrees;
    skeleton_->transformsValid_ = false;
}

void Bone::setLocalFrame(const Affine2& m) {
    x_ = m.tx;
    y_ = m.ty;
    rotation_ = std::atan2(m.b, m.a) * kRadToDeg;
    float length = std::sqrt(m.a * m.a + m.b * m.b);
    // A zero-length axis has no direction, so it counts as unrotated instead of dividing by zero.
    float co = length > 0 ? m.a / length : 1, si = length > 0 ? m.b / length : 0;
    local_ = {co * scaleX_, si * scaleX_, -si * scaleY_, co * scaleY_, x_, y_};
    // Recording the pose makes `refreshLocal` accept this matrix and skip the trigonometry.
    localOf_ = {x_, y_, rotation_, scaleX_, scaleY_};
    localValid_ = true;
    skeleton_->transformsValid_ = false;
}

void Bone::setLocalScale(Vec2 s) {
    scaleX_ = s.x;
    scaleY_ = s.y;
    skeleton_->transformsValid_ = false;
}

Affine2 Bone::localMatrix() const { return Affine2::fromTRS({x_, y_}, rotation_, {scaleX_, scaleY_}); }

void Bone::refreshLocal() {
    Pose now{x_, y_, rotation_, scaleX_, scaleY_};
    // Bit for bit: the same numbers make the same matrix (a -0 is not a 0 here).
    if (localValid_ && std::memcmp(&now, &localOf_, sizeof now) == 0) return;
    local_ = localMatrix();
    localOf_ = now;
    localValid_ = true;
}

Affine2 Bone::currentTransform() const {
    if (skeleton_->transformsValid_) return skeletonTransform_;
    // Nothing is stored here, so each call repeats the walk to the root until the next world
    // update.
    return parent_ ? parent_->currentTransform() * localMatrix() : localMatrix();
}

Vec2 Bone::skeletonPosition() const {
    Affine2 t = currentTransform();
    return {t.tx, t.ty};
}

void Bone::setSkeletonPosition(Vec2 p) {
    // The inverse takes the point into the parent's frame, where local positions are measured.
    Vec2 local = parent_ ? parent_->currentTransform().inverse().apply(p) : p;
    setLocalPosition(local);
}

float Bone::skeletonRotation() const {
    Affine2 t = currentTransform();
    return std::atan2(t.b, t.a) * kRadToDeg;
}

}  // namespace engine
