/*
 * Turns skeleton JSON into bones, slots, IK constraints and animations, and evaluates the curves
 * of their keys. parse() reads the bones first, because the other sections resolve bone names to
 * indices, and goes on only if no error was counted. One Reader, shared by all sections, collects
 * errors with their JSON pointers; reading carries on with fallback values so that one pass
 * reports many faults, yet a single error makes parse() return null. Curve::bezier() prepares each
 * bezier curve once, and Curve::apply() then inverts time by one of two routes that give the same
 * result.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/skeleton/Skeleton.h"

#include "engine/content/JsonText.h"
#include "engine/content/LoadContext.h"

namespace engine {
namespace {

using Json = nlohmann::json;

/// A number that stays finite as a float.
bool floatNumber(const Json& v) {
    // The range is tested as a double, before any conversion: 1e300 is a valid JSON number but
    // does not fit a float.
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// Reads one file, remembering where it is for messages.
class Reader {
  public:
    // Keeps references to both arguments, so they must outlive the reader.
    Reader(const std::string& file, std::vector<ContentError>& errors) : file_(file), errors_(errors) {}

    void fail(const std::string& pointer, std::string message) {
        errors_.push_back({file_, pointer, std::move(message)});
        // Counted apart from the list, which the caller may pass in with errors already in it.
        ++count_;
    }
    int count() const { return count_; }

    // An absent key gives the fallback silently. A wrong value gives it too, but is counted, so
    // parse() does not return a skeleton built on it.
    float number(const Json& obj, const char* key, float fallback, const std::string& at) {
        auto it = obj.find(key);
        if (it == obj.end()) return fallback;
        if (!floatNumber(*it)) {
            fail(at + "/" + key, "expected a number within ±3.4e38, found " + jsonPreview(*it));
            return fallback;
        }
        return it->get<float>();
    }

    // An absent optional key is the one silent case of nullopt; a value of the wrong type is
    // reported even when the key is optional.
    std::optional<std::string> string(const Json& obj, const char* key, const std::string& at,
                                      bool required) {
        auto it = obj.find(key);
        if (it == obj.end()) {
            if (required) fail(at, std::string("missing \"") + key + "\"");
            return std::nullopt;
        }
        if (!it->is_string()) {
            fail(at + "/" + key, "expected a string, found " + jsonPreview(*it));
            return std::nullopt;
        }
        return it->get<std::string>();
    }

    Color color(const Json& obj, const std::string& at) {
        auto it = obj.find("color");
        if (it == obj.end()) return {};
        // A value that is not a string becomes empty text, which fails the length test below and
        // gets the same message as a malformed colour.
        std::string s = it->is_string() ? it->get<std::string>() : "";
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) {
            fail(at + "/color", "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found " + jsonPreview(*it));
            return {};
        }
        // The digits were checked above, so stoi cannot throw. "#ff8000" gives 1, 0.502 and 0 with
        // alpha 1; a fourth pair, as in "#ff800080", gives alpha 0.502.
        auto byte = [&](size_t i) {
            return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
        };
        return {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
    }

    Curve curve(const Json& key, const std::string& at) {
        Curve c;
        auto it = key.find("curve");
        if (it == key.end()) return c;
        if (it->is_string() && (*it == "linear" || *it == "stepped"))
            return Curve::of(*it == "linear" ? Curve::Type::Linear : Curve::Type::Stepped);
        bool ok = it->is_array() && it->size() == 4 &&
                  std::all_of(it->begin(), it->end(), [](const Json& v) { return floatNumber(v); });
        if (ok) {
            // Only the x values are bounded: they shape time, and within 0..1 they keep x(s) from
            // running backwards. The y values may leave 0..1, which lets a curve overshoot.
            float x1 = (*it)[0].get<float>(), x2 = (*it)[2].get<float>();
            ok = x1 >= 0 && x1 <= 1 && x2 >= 0 && x2 <= 1;
            if (ok) c = Curve::bezier(x1, (*it)[1].get<float>(), x2, (*it)[3].get<float>());
        }
        if (!ok) {
            fail(at + "/curve",
                 "expected \"linear\", \"stepped\" or [cx1, cy1, cx2, cy2] with cx1 and cx2 in 0..1, found " +
                     jsonPreview(*it));
            return {};
        }
        return c;
    }

    // Reports a misspelt key, which would otherwise quietly leave its field at the default. Keys
    // that begin with an underscore are let through.
    void unknownKeys(const Json& obj, std::initializer_list<const char*> known, const std::string& at) {
        for (const auto& item : obj.items()) {
            const std::string& key = item.key();
            if (key.rfind('_', 0) == 0) continue;
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
                fail(at + "/" + key, "unknown key '" + key + "'");
        }
    }

  private:
    const std::string& file_;
    std::vector<ContentError>& errors_;
    int count_ = 0;
};

void readBones(SkeletonData& data, const Json& list, Reader& r) {
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = "/bones/" + std::to_string(i);
        const Json& b = list[i];
        if (!b.is_object()) {
            r.fail(at, "expected a bone object");
            // An empty bone holds the place, so the indices of later bones still match their
            // positions in the list.
            data.bones.push_back({});
            continue;
        }
        r.unknownKeys(b, {"name", "parent", "length", "x", "y", "rotation", "scaleX", "scaleY"}, at);
        BoneData bone;
        bone.name = r.string(b, "name", at, true).value_or("");
        if (!bone.name.empty() && data.findBone(bone.name) >= 0)
            r.fail(at + "/name", "bone '" + bone.name + "' is defined twice");
        if (auto parent = r.string(b, "parent", at, false)) {
            // The bone joins the list only at the end of this pass, so naming itself or a later
            // bone fails. An accepted parent thus has a lower index than its child, which rules
            // out cycles and lets setupReach() work in one pass.
            bone.parent = data.findBone(*parent);
            if (bone.parent < 0)
                r.fail(at + "/parent",
                       "unknown bone '" + *parent + "' (a parent must come before its children)");
        } else if (i > 0) {
            r.fail(at, "only the first bone may have no parent");
        }
        bone.length = r.number(b, "length", 0, at);
        if (bone.length < 0) r.fail(at + "/length", "a bone length cannot be negative");
        bone.x = r.number(b, "x", 0, at);
        bone.y = r.number(b, "y", 0, at);
        bone.rotation = r.number(b, "rotation", 0, at);
        bone.scaleX = r.number(b, "scaleX", 1, at);
        bone.scaleY = r.number(b, "scaleY", 1, at);
        data.bones.push_back(std::move(bone));
    }
}

// Gives nullopt when the shape cannot be told at all. A bad size or point still returns a shape,
// but its error is counted and parse() discards the whole skeleton.
std::optional<ShapeAttachment> readAttachment(const Json& a, const std::string& at, Reader& r) {
    if (!a.is_object()) {
        r.fail(at, "expected an attachment object");
        return std::nullopt;
    }
    ShapeAttachment s;
    s.x = r.number(a, "x", 0, at);
    s.y = r.number(a, "y", 0, at);
    s.rotation = r.number(a, "rotation", 0, at);
    auto type = r.string(a, "type", at, true);
    if (!type) return std::nullopt;
    // An absent key reads as 0 and is then refused, which makes these sizes required.
    auto positive = [&](const char* key) {
        float v = r.number(a, key, 0, at);
        if (!(v > 0)) r.fail(at + "/" + key, std::string("expected a positive \"") + key + "\"");
        return v;
    };
    if (*type == "circle") {
        // Each type has its own key list, so a radius on a box is reported instead of ignored.
        r.unknownKeys(a, {"type", "x", "y", "rotation", "radius"}, at);
        s.type = AttachmentType::Circle;
        s.radius = positive("radius");
    } else if (*type == "box") {
        r.unknownKeys(a, {"type", "x", "y", "rotation", "width", "height"}, at);
        s.type = AttachmentType::Box;
        s.width = positive("width");
        s.height = positive("height");
    } else if (*type == "capsule") {
        r.unknownKeys(a, {"type", "x", "y", "rotation", "length", "radius"}, at);
        s.type = AttachmentType::Capsule;
        s.radius = positive("radius");
        // Unlike the radius, the length may be left out or be zero.
        s.length = r.number(a, "length", 0, at);
        if (s.length < 0) r.fail(at + "/length", "a capsule length cannot be negative");
    } else if (*type == "polygon") {
        r.unknownKeys(a, {"type", "x", "y", "rotation", "points"}, at);
        s.type = AttachmentType::Polygon;
        auto pts = a.find("points");
        // The order matters: the iterator may be dereferenced only once it is known not to be the
        // end.
        bool ok = pts != a.end() && pts->is_array() && pts->size() >= 3;
        if (ok)
            for (const Json& p : *pts) {
                // The first bad point ends the loop, so the list gets one message however many
                // points are wrong.
                if (!p.is_array() || p.size() != 2 || !floatNumber(p[0]) || !floatNumber(p[1])) {
                    ok = false;
                    break;
                }
                s.points.push_back({p[0].get<float>(), p[1].get<float>()});
            }
        if (!ok) r.fail(at + "/points", "expected three or more points [x, y]");
    } else {
        r.fail(at + "/type", "unknown attachment type '" + *type + "' (circle, box, capsule or polygon)");
        return std::nullopt;
    }
    return s;
}

void readSlots(SkeletonData& data, const Json& list, Reader& r) {
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = "/slots/" + std::to_string(i);
        const Json& s = list[i];
        if (!s.is_object()) {
            r.fail(at, "expected a slot object");
            // Nothing refers to a slot by index here, so a bad one needs no placeholder, unlike a
            // bone.
            continue;
        }
        r.unknownKeys(s, {"name", "bone", "color", "attachment"}, at);
        SlotData slot;
        slot.name = r.string(s, "name", at, true).value_or("");
        if (auto bone = r.string(s, "bone", at, true)) {
            slot.bone = data.findBone(*bone);
            if (slot.bone < 0) {
                r.fail(at + "/bone", "unknown bone '" + *bone + "'");
                // Keeps the index within the list; the error just counted still makes parse()
                // fail.
                slot.bone = 0;
            }
        }
        slot.color = r.color(s, at);
        // An explicit null means the same as leaving the key out: a slot without a shape.
        if (auto a = s.find("attachment"); a != s.end() && !a->is_null())
            slot.attachment = readAttachment(*a, at + "/attachment", r);
        data.slots.push_back(std::move(slot));
    }
}

// Walks from the bone up through its parents until the index is negative. A bone counts as its own
// ancestor, and the walk ends because each parent has a lower index.
bool isAncestor(const SkeletonData& data, int ancestor, int bone) {
    for (int b = bone; b >= 0; b = data.bones[static_cast<size_t>(b)].parent)
        if (b == ancestor) return true;
    return false;
}

void readIk(SkeletonData& data, const Json& list, Reader& r) {
    for (size_t i = 0; i < list.size(); ++i) {
        std::string at = "/ik/" + std::to_string(i);
        const Json& c = list[i];
        if (!c.is_object()) {
            r.fail(at, "expected an IK constraint object");
            continue;
        }
        r.unknownKeys(c, {"name", "bones", "target", "bend", "mix"}, at);
        IkConstraintData ik;
        ik.name = r.string(c, "name", at, true).value_or("");
        auto bones = c.find("bones");
        if (bones == c.end() || !bones->is_array() || bones->empty() || bones->size() > 2) {
            r.fail(at + "/bones", "expected one or two bone names");
            continue;
        }
        bool ok = true;
        // An unknown name is stored as -1 so that the loop can report the other one too. ok then
        // skips the checks that would index with it and keeps the constraint out of the data.
        for (size_t k = 0; k < bones->size(); ++k) {
            int b = (*bones)[k].is_string() ? data.findBone((*bones)[k].get<std::string>()) : -1;
            if (b < 0) {
                r.fail(at + "/bones/" + std::to_string(k), "unknown bone " + jsonPreview((*bones)[k]));
                ok = false;
            }
            ik.bones.push_back(b);
        }
        if (ok && ik.bones.size() == 2 &&
            data.bones[static_cast<size_t>(ik.bones[1])].parent != ik.bones[0]) {
            r.fail(at + "/bones", "the second bone must be a child of the first");
            ok = false;
        }
        // The target must not move with the chain that reaches for it. Testing against the first
        // bone is enough, since the second is its child: for a chain upper, lower and a target
        // hand under lower, the walk goes hand, lower, upper and finds it.
        if (auto target = r.string(c, "target", at, true)) {
            ik.target = data.findBone(*target);
            if (ik.target < 0) {
                r.fail(at + "/target", "unknown bone '" + *target + "'");
                ok = false;
            } else if (ok && isAncestor(data, ik.bones[0], ik.target)) {
                r.fail(at + "/target", "the target cannot be one of the constrained bones or below them");
                ok = false;
            }
        } else {
            ok = false;
        }
        float bend = r.number(c, "bend", 1, at);
        if (bend != 1 && bend != -1) r.fail(at + "/bend", "expected 1 or -1");
        ik.bend = bend < 0 ? -1 : 1;
        ik.mix = r.number(c, "mix", 1, at);
        if (ik.mix < 0 || ik.mix > 1) r.fail(at + "/mix", "expected a number from 0 to 1");
        if (ok) data.ik.push_back(std::move(ik));
    }
}

// Shared by all timelines: time and curve are read here, while fill reads the values that differ
// by key type. last is the latest key time so far across the whole animation, so the caller passes
// the same variable for each timeline.
template <class Key, class Fill>
std::vector<Key> readKeys(const Json& list, const std::string& at, Reader& r, float& last, Fill&& fill) {
    std::vector<Key> keys;
    if (!list.is_array() || list.empty()) {
        r.fail(at, "expected a list of keys");
        return keys;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        // Uses the position in the source list, so messages stay right after a key has been
        // skipped.
        std::string kat = at + "/" + std::to_string(i);
        if (!list[i].is_object()) {
            r.fail(kat, "expected a key object");
            continue;
        }
        Key k;
        k.time = r.number(list[i], "time", 0, kat);
        if (k.time < 0) r.fail(kat + "/time", "a key time cannot be negative");
        // Compared with the last key kept, and equal times are refused too: 0, 0.5, 0.5 reports
        // the third key. The first key may start later than 0.
        if (!keys.empty() && k.time <= keys.back().time) r.fail(kat + "/time", "key times must increase");
        k.curve = r.curve(list[i], kat);
        fill(list[i], k, kat);
        last = std::max(last, k.time);
        keys.push_back(k);
    }
    return keys;
}

void readAnimations(SkeletonData& data, const Json& map, Reader& r) {
    for (const auto& [name, a] : map.items()) {
        std::string at = "/animations/" + jsonPointerKey(name);
        if (!a.is_object()) {
            r.fail(at, "expected an animation object");
            continue;
        }
        r.unknownKeys(a, {"duration", "bones"}, at);
        Animation anim;
        anim.name = name;
        // One byte per bone, indexed like data.bones, which must therefore be complete by now.
        anim.keyed.assign(data.bones.size(), 0);
        float last = 0;
        if (auto bones = a.find("bones"); bones != a.end()) {
            if (!bones->is_object())
                r.fail(at + "/bones", "expected an object of bone name -> timelines");
            else
                for (const auto& [boneName, t] : bones->items()) {
                    std::string bat = at + "/bones/" + jsonPointerKey(boneName);
                    BoneTimeline tl;
                    tl.bone = data.findBone(boneName);
                    if (tl.bone < 0) {
                        r.fail(bat, "unknown bone '" + boneName + "'");
                        continue;
                    }
                    if (!t.is_object()) {
                        r.fail(bat, "expected an object with rotate, translate or scale keys");
                        continue;
                    }
                    r.unknownKeys(t, {"rotate", "translate", "scale"}, bat);
                    // Bit 1 stands for rotate, 2 for translate and 4 for scale, so a bone with
                    // rotate and scale keys ends at 5. A bit is set only when its timeline has
                    // keys.
                    uint8_t& keyed = anim.keyed[static_cast<size_t>(tl.bone)];
                    if (auto k = t.find("rotate"); k != t.end()) {
                        tl.rotate =
                            readKeys<RotateKey>(*k, bat + "/rotate", r, last,
                                                [&](const Json& j, RotateKey& key, const std::string& kat) {
                                                    key.angle = r.number(j, "angle", 0, kat);
                                                });
                        if (!tl.rotate.empty()) keyed |= 1;
                    }
                    for (const char* prop : {"translate", "scale"}) {
                        auto k = t.find(prop);
                        if (k == t.end()) continue;
                        bool isScale = std::string_view(prop) == "scale";
                        // A coordinate left out of a key means no change on that axis: {"x": 5}
                        // translates by (5, 0), while {"x": 2} scales by (2, 1).
                        float base = isScale ? 1.0f : 0.0f;
                        auto keys = readKeys<Vec2Key>(
                            *k, bat + "/" + prop, r, last,
                            [&](const Json& j, Vec2Key& key, const std::string& kat) {
                                key.value = {r.number(j, "x", base, kat), r.number(j, "y", base, kat)};
                            });
                        if (keys.empty()) continue;
                        keyed |= isScale ? 4 : 2;
                        (isScale ? tl.scale : tl.translate) = std::move(keys);
                    }
                    anim.timelines.push_back(std::move(tl));
                }
        }
        // Read after the timelines because its fallback is their latest key: with timelines ending
        // at 0.4 and 1.2 it is 1.2. A given duration may be shorter or longer than that.
        anim.duration = r.number(a, "duration", last, at);
        if (anim.duration < 0) r.fail(at + "/duration", "a duration cannot be negative");
        data.animations.push_back(std::move(anim));
    }
}

}  // namespace

namespace {

// One coordinate of the unit bezier at parameter s, with control values p1 and p2 (0 and 1 at the ends).
// Both ways of inverting the time use this one expression, so they compare the same numbers.
float bezierAt(float s, float p1, float p2) {
    float u = 1 - s;
    // The (1 - s)^3 term is missing because its control value is 0. With p1 = 0.25 and p2 = 0.75,
    // s = 0.5 gives 0.09375 + 0.28125 + 0.125 = 0.5.
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

// The bisection's grid: after 15 halvings the parameter lies in a cell of this width, and the 16th takes
// its middle.
constexpr int kCells = 32768;
// A power of two, so cell edges and middles are exact floats, the same numbers that the
// bisection's halvings visit.
constexpr float kCell = 1.0f / kCells;

// The greatest distance from the skeleton's origin to a bone end or shape outline. Only the setup
// pose is measured, so an animation can carry a bone further. It indexes by parent and slot bone
// unchecked, which is why parse() calls it only when no error was counted.
float setupReach(const SkeletonData& data) {
    std::vector<Affine2> frames;
    std::vector<Vec2> points;
    for (const BoneData& b : data.bones) {
        Affine2 local = Affine2::fromTRS({b.x, b.y}, b.rotation, {b.scaleX, b.scaleY});
        // The parent's frame is already in the list because parents come first.
        frames.push_back(b.parent >= 0 ? frames[static_cast<size_t>(b.parent)] * local : local);
        points.push_back(frames.back().apply({0, 0}));
        points.push_back(frames.back().apply({b.length, 0}));
    }
    // The attachment's own offset and rotation go between its bone's frame and the outline, so the
    // points land in skeleton space like the bone ends.
    for (const SlotData& s : data.slots)
        if (s.attachment)
            Skeleton::outline(*s.attachment,
                              frames[static_cast<size_t>(s.bone)] *
                                  Affine2::fromTRS({s.attachment->x, s.attachment->y}, s.attachment->rotation, {1, 1}),
                              4, points);
    float reach = 0;
    for (Vec2 p : points) reach = std::max(reach, p.length());
    return reach;
}

}  // namespace

// The control values and samples keep their defaults, so a bezier curve must be made with bezier()
// instead.
Curve Curve::of(Type t) {
    Curve c;
    c.type = t;
    return c;
}

Curve Curve::bezier(float x1, float y1, float x2, float y2) {
    Curve c;
    c.type = Type::Bezier;
    c.cx1 = x1;
    c.cy1 = y1;
    c.cx2 = x2;
    c.cy2 = y2;
    // Stores x at kSamples + 1 even steps of s, both ends included; apply() uses neighbouring
    // samples to bracket the s it looks for.
    for (int i = 0; i <= kSamples; ++i) c.xs_[i] = bezierAt(static_cast<float>(i) / kSamples, x1, x2);
    // x'(s) / 3 = A (1-s)^2 + 2 B s (1-s) + C s^2: its least value on 0..1. Where it is at least 0.05, two
    // neighbours on the grid differ by over 4.5e-6 in x(s), several times what rounding can take from the
    // cubic's value (under 1e-6), so the computed x(s) rises from cell to cell and the cell holding t is
    // the one the bisection ends in.
    float a = x1, b = x2 - x1, e = 1 - x2;
    // At s = 0 the expression equals A and at s = 1 it equals C, so the ends give the first
    // candidates for the least value.
    float least = std::min(a, e);
    float curvature = a - 2 * b + e;
    // Only a parabola that opens upward can dip below its ends. For x1 = 1, x2 = 0 the values are
    // 1, -1, 1: curvature 4, lowest point at 0.5, least value 0, so the curve is left to
    // bisection. For 0.25 and 0.75 the curvature is -0.5, the ends decide with 0.25, and the
    // samples are used.
    if (curvature > 0) {
        float at = (a - b) / curvature;
        if (at > 0 && at < 1) least = std::min(least, a + 2 * (b - a) * at + curvature * at * at);
    }
    c.sampled_ = least >= 0.05f;
    return c;
}

float Curve::apply(float t) const {
    switch (type) {
        case Type::Linear:
            return t;
        case Type::Stepped:
            // Holds the start value right up to the end: 0.999 still gives 0.
            return t >= 1 ? 1.0f : 0.0f;
        case Type::Bezier:
            break;
    }
    // Curves that are nearly flat in x somewhere come this way, because a Newton step would divide
    // by a slope close to zero.
    if (!sampled_) {
        // x(s) rises monotonically because both control x values lie in 0..1; bisection finds s for
        // x(s) = t. 16 halvings put s within 1/65536 of the root: far below a visible difference in a pose.
        float lo = 0, hi = 1, s = t;
        for (int i = 0; i < 16; ++i) {
            s = 0.5f * (lo + hi);
            if (bezierAt(s, cx1, cx2) < t)
                lo = s;
            else
                hi = s;
        }
        return bezierAt(s, cy1, cy2);
    }
    // The bisection ends in the middle of cell k of its grid, the one with x(k) < t <= x(k + 1) (the ends,
    // 0 and 1, are never tested). Find k from the samples and two Newton steps, then make sure of it.
    int k = 0;
    // Times at or beyond the ends skip the search: t >= 1 takes the last cell and t <= 0 keeps
    // cell 0, where the bisection would end as well. The curve is then read at s = 65535/65536 or
    // 1/65536.
    if (t >= 1) {
        k = kCells - 1;
    } else if (t > 0) {
        // Finds the sample interval that holds t. The scan stops at kSamples - 1, so xs_[j + 1]
        // stays inside the array.
        int j = 0;
        while (j < kSamples - 1 && xs_[j + 1] < t) ++j;
        float lo = static_cast<float>(j) / kSamples, hi = static_cast<float>(j + 1) / kSamples;
        // The first guess is a straight line between the two samples. They cannot be equal, since
        // sampled_ guarantees that x rises.
        float s = lo + (hi - lo) * (t - xs_[j]) / (xs_[j + 1] - xs_[j]);
        for (int i = 0; i < 2; ++i) {
            float u = 1 - s;
            // The derivative of x(s). With sampled_ set it is at least 0.15, three times the limit
            // tested in bezier(), so the division is well conditioned.
            float slope = 3 * (u * u * cx1 + 2 * u * s * (cx2 - cx1) + s * s * (1 - cx2));
            // The clamp keeps an overshooting step inside the interval known to hold the root.
            s = std::clamp(s - (bezierAt(s, cx1, cx2) - t) / slope, lo, hi);
        }
        // s = 0.5 gives cell 16384, and s = 1 would give 32768, one past the last, hence the
        // clamp. The estimate may be off by a cell, so the two loops walk down or up using the
        // bisection's own comparison until the edges enclose t.
        k = std::clamp(static_cast<int>(s * kCells), 0, kCells - 1);
        while (k > 0 && !(bezierAt(static_cast<float>(k) * kCell, cx1, cx2) < t)) --k;
        while (k < kCells - 1 && bezierAt(static_cast<float>(k + 1) * kCell, cx1, cx2) < t) ++k;
    }
    return bezierAt(static_cast<float>(k) * kCell + 0.5f * kCell, cy1, cy2);
}

// A linear search that gives the index of the first match, or -1. readBones() relies on it seeing
// only the bones added so far.
int SkeletonData::findBone(std::string_view boneName) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == boneName) return static_cast<int>(i);
    return -1;
}

// The result points into the animations list, so it holds only as long as that list is neither
// changed nor destroyed.
const Animation* SkeletonData::findAnimation(std::string_view animationName) const {
    for (const Animation& a : animations)
        if (a.name == animationName) return &a;
    return nullptr;
}

std::shared_ptr<SkeletonData> SkeletonData::parse(std::string_view text, const std::string& file,
                                                  std::vector<ContentError>& errors) {
    Reader r(file, errors);
    auto parsed = parseJson(text, file, errors);
    // parseJson() writes its errors straight to the list and not through the reader, so its
    // failure is tested here and not by count().
    if (!parsed) return nullptr;
    const Json& j = *parsed;
    if (!j.is_object()) {
        r.fail("", "expected an object with bones, slots, ik and animations");
        return nullptr;
    }
    r.unknownKeys(j, {"bones", "slots", "ik", "animations"}, "");
    auto data = std::make_shared<SkeletonData>();
    data->name = file;
    // Cuts the extension only when no slash follows the dot: "skeletons/player.json" becomes
    // "skeletons/player", while "v1.2/player" keeps its full name.
    if (size_t dot = file.rfind('.'); dot != std::string::npos && file.find('/', dot) == std::string::npos)
        data->name.resize(dot);
    auto bones = j.find("bones");
    if (bones == j.end() || !bones->is_array() || bones->empty()) {
        r.fail("/bones", "expected a non-empty list of bones");
        return nullptr;
    }
    readBones(*data, *bones, r);
    if (r.count() > 0) return nullptr;  // slots, IK and animations name bones: nothing more is reliable
    // The remaining sections are optional and do not depend on each other, so all three are read
    // before the count is tested and their errors are reported together.
    if (auto s = j.find("slots"); s != j.end()) {
        if (s->is_array())
            readSlots(*data, *s, r);
        else
            r.fail("/slots", "expected a list of slots");
    }
    if (auto ik = j.find("ik"); ik != j.end()) {
        if (ik->is_array())
            readIk(*data, *ik, r);
        else
            r.fail("/ik", "expected a list of IK constraints");
    }
    if (auto a = j.find("animations"); a != j.end()) {
        if (a->is_object())
            readAnimations(*data, *a, r);
        else
            r.fail("/animations", "expected an object of name -> animation");
    }
    if (r.count() > 0) return nullptr;
    // Comes last because it needs the finished slots and valid bone indices.
    data->reach = setupReach(*data);
    return data;
}

}  // namespace engine
