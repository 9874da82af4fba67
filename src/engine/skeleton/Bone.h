// One bone of a posed skeleton: its local pose (relative to its parent, as animations set it) and its
// transform in skeleton space.
//
// Skeleton space is the local space of the entity that carries the skeleton: y up, before the entity's
// own position, rotation and scale (a facing mirror included) take it into the world.
#pragma once

#include <string>

#include "engine/core/Math.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

class Skeleton;

class Bone {
  public:
    /// Made by Skeleton, in setup pose.
    Bone(Skeleton& skeleton, const BoneData& data, int index, Bone* parent);

    /// The bone's shared description (setup pose, length).
    const BoneData& data() const { return *data_; }
    /// The bone's name in the data.
    const std::string& name() const { return data_->name; }
    /// Index in the skeleton's bones (parents have lower indices).
    int index() const { return index_; }
    /// Null for the root bone.
    Bone* parent() const { return parent_; }

    /// Local pose relative to the parent bone: position (metres), rotation (degrees), scale.
    Vec2 localPosition() const { return {x_, y_}; }
    /// See localPosition.
    float localRotation() const { return rotation_; }
    /// See localPosition.
    Vec2 localScale() const { return {scaleX_, scaleY_}; }
    /// Changes the local pose (after posing, in a hook: it lasts until the next update's posing).
    void setLocalPosition(Vec2 p);
    /// See setLocalPosition; degrees.
    void setLocalRotation(float degrees);
    /// See setLocalPosition.
    void setLocalScale(Vec2 s);
    /// Sets the local position and rotation from a frame relative to the parent bone (its origin and the
    /// direction of its x axis; the bone keeps its scale), the local matrix made from it without
    /// trigonometry (a ragdoll's bones, from their bodies).
    void setLocalFrame(const Affine2& frame);

    /// Position of the bone's origin in skeleton space, as the current local poses put it (computed on
    /// demand when they changed since the last world update, e.g. inside the local-pose hook).
    Vec2 skeletonPosition() const;
    /// Moves the bone so its origin sits at `p` in skeleton space (changes its local position).
    void setSkeletonPosition(Vec2 p);
    /// Direction of the bone's x axis in skeleton space, degrees.
    float skeletonRotation() const;
    /// The bone's frame in skeleton space as of the last world update.
    const Affine2& skeletonTransform() const { return skeletonTransform_; }
    /// Skeleton-space position of the bone's tip (origin + length along x) as of the last world update.
    Vec2 tip() const { return skeletonTransform_.apply({data_->length, 0}); }

  private:
    friend class Skeleton;
    // The local pose's numbers, in the order the matrix is made from.
    struct Pose {
        float x, y, rotation, scaleX, scaleY;
    };
    Affine2 localMatrix() const;
    /// `local_` brought up to the local pose; made again only when the pose changed since (its trigonometry
    /// is most of a skeleton's update, and most bones hold still from one update to the next).
    void refreshLocal();
    Affine2 currentTransform() const;

    Skeleton* skeleton_;
    const BoneData* data_;
    int index_;
    Bone* parent_;
    float x_ = 0, y_ = 0, rotation_ = 0, scaleX_ = 1, scaleY_ = 1;
    Affine2 local_;
    bool localValid_ = false;
    Pose localOf_{};  // the pose `local_` was made from
    Affine2 skeletonTransform_;
};

}  // namespace engine
