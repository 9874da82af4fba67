// The shared, read-only description of a skeleton: bones in their setup pose, slots with shape
// attachments, IK constraints and animations. Loaded from our JSON format; many skeletons share one.
//
// JSON format (units: skeleton-space metres, y up, degrees counter-clockwise, seconds):
//     {
//       "bones": [ {"name": "root"},
//                  {"name": "hip", "parent": "root", "x": 0, "y": 0.9, "rotation": 90, "length": 0.5,
//                   "scaleX": 1, "scaleY": 1}, ... ],            // a parent comes before its children
//       "slots": [ {"name": "torso", "bone": "hip", "color": "#3a6ea5",
//                   "attachment": {"type": "capsule", "length": 0.5, "radius": 0.12}}, ... ],
//       "ik": [ {"name": "aim", "bones": ["upperArm", "foreArm"], "target": "hand", "bend": 1, "mix": 1} ],
//       "animations": {
//         "run": {"duration": 0.6, "bones": {"hip": {
//             "rotate":    [{"time": 0, "angle": 5, "curve": "stepped"}, ...],
//             "translate": [{"time": 0, "x": 0, "y": 0.05, "curve": [0.25, 0, 0.75, 1]}, ...],
//             "scale":     [{"time": 0, "x": 1, "y": 1}, ...]}}}
//       }
//     }
// Slots draw in the order listed (first at the back). Attachment types, in the bone's frame (x along the
// bone), each with an optional "x", "y", "rotation" placement: "circle" {radius}, "box" {width, height},
// "capsule" {length, radius} (from x = 0 to x = length), "polygon" {points: [[x, y], ...]}. Keyed values
// are relative to the setup pose: rotation adds, translation adds, scale multiplies. A key's "curve" shapes
// the way to the next key: "linear" (default), "stepped", or a bezier [cx1, cy1, cx2, cy2] with cx in 0..1.
// Keys interpolate their raw values, so 0 then 360 is one full turn. "duration" defaults to the last key.
// IK "bones" lists one bone (it turns to point at the target) or a parent and its child (the pair bends
// to reach it); "bend" is 1 or -1 (which way the joint bends), "mix" 0..1 how far the IK result wins.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/LoadContext.h"
#include "engine/core/Math.h"

namespace engine {

struct BoneData {
    /// Unique within the skeleton.
    std::string name;
    /// Index of the parent bone, -1 for the root. Always below this bone's own index.
    int parent = -1;
    /// Metres; a bone of length 0 is a point (a target, an anchor).
    float length = 0;
    /// Setup pose relative to the parent: position (metres), rotation (degrees) and scale.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

enum class AttachmentType { Circle, Box, Capsule, Polygon };

/// A flat shape drawn on a bone, in the bone's frame.
struct ShapeAttachment {
    /// Which of the fields below describe the shape.
    AttachmentType type = AttachmentType::Circle;
    /// Placement of the shape in the bone's frame: offset (metres) and rotation (degrees).
    float x = 0, y = 0, rotation = 0;
    /// Circle and capsule radius, metres.
    float radius = 0;
    /// Box width and height, metres.
    float width = 0, height = 0;
    /// Capsule length between the centres of its two round ends, along its x axis, metres.
    float length = 0;
    /// Polygon corners in the shape's frame.
    std::vector<Vec2> points;
};

struct SlotData {
    /// The slot's name.
    std::string name;
    /// Index of the bone the shape sits on.
    int bone = 0;
    /// Fill colour.
    Color color;
    /// No attachment: the slot draws nothing.
    std::optional<ShapeAttachment> attachment;
};

struct IkConstraintData {
    /// The constraint's name.
    std::string name;
    /// One bone, or a parent and its direct child.
    std::vector<int> bones;
    /// Index of the bone the chain reaches for.
    int target = 0;
    /// +1 or -1: the side the middle joint of a two-bone chain bends to.
    int bend = 1;
    /// 0..1: how much of the IK result replaces the animated rotation.
    float mix = 1;
};

/// How a key moves to the next one.
struct Curve {
    /// Straight, a jump at the next key, or a cubic bezier.
    enum class Type { Linear, Stepped, Bezier };
    /// See Type.
    Type type = Type::Linear;
    /// Bezier control points in the unit square (time, value); cx1 and cx2 lie in 0..1.
    float cx1 = 0, cy1 = 0, cx2 = 1, cy2 = 1;

    /// A straight curve, or a jump at the next key.
    static Curve of(Type type);
    /// A bezier through these control points (cx1 and cx2 in 0..1), with its samples for `apply`.
    static Curve bezier(float cx1, float cy1, float cx2, float cy2);
    /// Progress 0..1 of the value for progress `t` 0..1 of the time between two keys. A bezier's time
    /// x(s) is inverted to 1/65536 of its parameter, as a bisection would (and to the same bits).
    float apply(float t) const;

  private:
    /// Intervals of the parameter sampled at load.
    static constexpr int kSamples = 16;
    /// x(s) at s = i / kSamples: where the inverse is looked for.
    float xs_[kSamples + 1] = {};
    /// Whether x(s) rises steeply enough everywhere for the samples and Newton's method to find the
    /// bisection's answer; curves with a flat stretch are bisected.
    bool sampled_ = false;
};

struct RotateKey {
    /// Seconds from the animation's start.
    float time = 0;
    /// Degrees added to the setup rotation.
    float angle = 0;
    /// The way to the next key.
    Curve curve;
};

struct Vec2Key {
    /// Seconds from the animation's start.
    float time = 0;
    /// Translation added to the setup position, or scale multiplying the setup scale.
    Vec2 value;
    /// The way to the next key.
    Curve curve;
};

struct BoneTimeline {
    /// Index of the bone keyed.
    int bone = 0;
    /// Keys by increasing time; an empty list leaves that property alone.
    std::vector<RotateKey> rotate;
    /// See rotate.
    std::vector<Vec2Key> translate;
    /// See rotate.
    std::vector<Vec2Key> scale;
};

struct Animation {
    /// Name used by setAnimation.
    std::string name;
    /// Seconds.
    float duration = 0;
    /// One per keyed bone.
    std::vector<BoneTimeline> timelines;
    /// Per bone, which properties any timeline keys: bit 0 rotation, bit 1 translation, bit 2 scale.
    std::vector<uint8_t> keyed;
};

class SkeletonData {
  public:
    /// The content path of the file it was read from, relative to the content root and without the
    /// extension ("skeletons/player"), for messages.
    std::string name;
    /// Parents before children.
    std::vector<BoneData> bones;
    /// In draw order, back to front.
    std::vector<SlotData> slots;
    /// Applied in this order.
    std::vector<IkConstraintData> ik;
    /// By name.
    std::vector<Animation> animations;
    /// Metres from the skeleton's origin to the farthest point of its setup pose, shapes included (how
    /// far off screen its origin may be while part of it still shows).
    float reach = 0;

    /// Index of the bone of this name, or -1.
    int findBone(std::string_view boneName) const;
    /// The animation of this name, or null.
    const Animation* findAnimation(std::string_view animationName) const;

    /// Reads the JSON format above from `file`, its content path ("skeletons/player.json"), which becomes
    /// `name` without its extension. Every problem is appended to `errors` with `file` and its JSON pointer;
    /// the result is null when there was any.
    static std::shared_ptr<SkeletonData> parse(std::string_view text, const std::string& file,
                                               std::vector<ContentError>& errors);
};

}  // namespace engine
