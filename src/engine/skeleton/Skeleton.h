// A posed instance of skeleton data: bones with local poses, IK constraints, skeleton-space transforms and
// the list of shapes to draw.
//
// One update: `setToSetupPose()`, animations write local poses, hooks may move bones, then
// `updateWorldTransforms()` applies the IK constraints (in their listed order) and computes every bone's
// skeleton-space transform.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

/// One shape to draw, in the world (or skeleton space, by the transform given to `collectDrawItems`).
struct DrawItem {
    /// The slot drawn.
    const SlotData* slot = nullptr;
    /// Its shape.
    const ShapeAttachment* attachment = nullptr;
    /// From the attachment's own frame (its x, y, rotation already applied) to the target space.
    Affine2 transform;
    /// Fill colour, straight alpha.
    Color color;
    /// Slot index: lower draws first (behind).
    int drawOrder = 0;
};

class Skeleton {
  public:
    /// A skeleton of `data` in its setup pose, transforms computed.
    explicit Skeleton(std::shared_ptr<const SkeletonData> data);
    /// Not copyable: bones point into the skeleton.
    Skeleton(const Skeleton&) = delete;
    /// Not copyable.
    Skeleton& operator=(const Skeleton&) = delete;

    /// The description it was made from.
    const SkeletonData& data() const { return *data_; }
    /// See data.
    const std::shared_ptr<const SkeletonData>& dataPtr() const { return data_; }

    /// Bones in data order (a parent before its children). Pointers stay valid for the skeleton's life.
    std::vector<Bone>& bones() { return bones_; }
    /// See above.
    const std::vector<Bone>& bones() const { return bones_; }
    /// The bone of this name, or null.
    Bone* findBone(std::string_view name);

    /// Every bone back to its setup pose.
    void setToSetupPose();
    /// Applies the IK constraints (while enabled) and computes every bone's skeleton-space transform.
    void updateWorldTransforms();
    /// Recomputes the transform of one bone from its parent's (ragdolls set bones in order this way).
    void updateBoneTransform(Bone& bone);

    /// IK on or off as a whole (a ragdoll switches it off while it drives the bones).
    void setIkEnabled(bool enabled) { ikEnabled_ = enabled; }
    /// See setIkEnabled.
    bool ikEnabled() const { return ikEnabled_; }
    /// Run-time mix 0..1 of constraint `index` (starts at the data's mix).
    void setIkMix(size_t index, float mix);
    /// See setIkMix (0 for an index past the constraints).
    float ikMix(size_t index) const { return index < ikMix_.size() ? ikMix_[index] : 0.0f; }

    /// Appends a draw item for every slot with an attachment, mapping skeleton space by `toTarget`.
    void collectDrawItems(const Affine2& toTarget, std::vector<DrawItem>& out) const;
    /// Appends the outline of a shape (convex, counter-clockwise before any mirror) mapped by `transform`;
    /// `segments` points per half circle.
    static void outline(const ShapeAttachment& shape, const Affine2& transform, int segments,
                        std::vector<Vec2>& out);

  private:
    friend class Bone;
    void applyIk(size_t index, float mix);

    std::shared_ptr<const SkeletonData> data_;
    std::vector<Bone> bones_;
    std::vector<float> ikMix_;
    /// Per IK constraint, its first bone and the bones below it in data order: what its turn moves.
    std::vector<std::vector<size_t>> ikMoves_;
    /// Per two-bone IK constraint, the chain's lengths and the child's angle on its parent, with the pose
    /// numbers they come from (they rarely change: the child's setup offset and the scales).
    struct IkChain {
        float from[4] = {};  // child x, child y, parent's scale x, child's scale x
        bool valid = false;
        float l1 = 0, l2 = 0, phi = 0;
    };
    std::vector<IkChain> ikChains_;
    bool ikEnabled_ = true;
    bool transformsValid_ = false;
};

}  // namespace engine
