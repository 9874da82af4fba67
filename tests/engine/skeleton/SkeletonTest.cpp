/*
 * Checks how a Skeleton turns local bone values into a pose and how the parser reports bad input.
 * The pose tests share one parsed SkeletonData but build a fresh Skeleton for each case, so no
 * pose leaks into the next. They set bones or IK options first, then call updateWorldTransforms,
 * which applies the IK, and only then read tips, rotations or draw items; one test reads positions
 * before the update on purpose. The format test needs no Skeleton and runs a table of faulty JSON
 * through SkeletonData::parse.
 */
#include "SkeletonFixture.h"
#include "engine/skeleton/Skeleton.h"

namespace test {
namespace {

void expectNear(Vec2 a, Vec2 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

TEST(Ik, TwoBonesReachAReachableTargetBendingTheAskedWay) {
    auto data = load(kArm);
    // All four lie within the arm's reach of 2 m from the shoulder at (0, 1); the farthest, (1.5,
    // 1.8), is 1.7 m away. They cover targets above, below and behind the shoulder.
    for (Vec2 target : {Vec2{1, 2}, Vec2{0.5f, 0}, Vec2{1.5f, 1.8f}, Vec2{-1, 1.2f}}) {
        Skeleton s(data);
        s.findBone("target")->setSkeletonPosition(target);
        s.updateWorldTransforms();
        expectNear(s.findBone("lower")->tip(), target);
        // bend 1: the elbow turns counter-clockwise, so it lies to the right of shoulder -> target.
        Vec2 shoulder{0, 1}, elbow = s.findBone("lower")->skeletonPosition();
        // For target (1, 2) the elbow can be at (1, 1) or (0, 2). The first gives cross((1, 1),
        // (1, 0)) = -1 and is the one bend 1 asks for; the second would give +1.
        EXPECT_LT(cross(target - shoulder, elbow - shoulder), 0) << target.x << "," << target.y;
    }
}

TEST(Ik, OutOfReachStretchesTowardTheTargetAndMixBlends) {
    auto data = load(kArm);
    Skeleton s(data);
    // The target is 4 m above the shoulder and the arm is 2 m long, so it ends up straight, with
    // its tip at 1 + 2 = 3.
    s.findBone("target")->setSkeletonPosition({0, 5});
    s.updateWorldTransforms();
    expectNear(s.findBone("lower")->tip(), {0, 3});
    EXPECT_NEAR(s.findBone("upper")->skeletonRotation(), 90, 1e-3);

    Skeleton half(data);
    // Half the way from the unposed rotation of 0 degrees to the full solution of 90 is 45.
    half.setIkMix(0, 0.5f);
    half.findBone("target")->setSkeletonPosition({0, 5});
    half.updateWorldTransforms();
    EXPECT_NEAR(half.findBone("upper")->skeletonRotation(), 45, 1e-3);

    Skeleton off(data);
    off.setIkEnabled(false);
    off.findBone("target")->setSkeletonPosition({0, 5});
    off.updateWorldTransforms();
    // Without IK the target has no effect and the arm keeps its setup pose: two 1 m bones along +x
    // from (0, 1).
    expectNear(off.findBone("lower")->tip(), {2, 1});
}

TEST(Ik, OneBonePointsAtItsTarget) {
    auto data =
        load(R"({"bones": [{"name": "root"}, {"name": "neck", "parent": "root", "y": 1, "rotation": 30},
        {"name": "head", "parent": "neck", "x": 0.2, "length": 0.3}, {"name": "look", "parent": "root", "x": 3, "y": 4}],
        "ik": [{"name": "l", "bones": ["head"], "target": "look"}]})");
    Skeleton s(data);
    s.updateWorldTransforms();
    // The head starts 0.2 along a neck turned by 30 degrees, at about (0.17, 1.1). Its own
    // rotation turns it about this point, so the origin can be read after the solve and still be
    // the one the aim was computed from.
    Vec2 origin = s.findBone("head")->skeletonPosition();
    Vec2 toTarget = (Vec2{3, 4} - origin).normalized();
    // The angle is compared in skeleton space, about 45.7 degrees here, so the solver has to allow
    // for the 30 degrees inherited from the neck.
    EXPECT_NEAR(s.findBone("head")->skeletonRotation(), std::atan2(toTarget.y, toTarget.x) * kRadToDeg, 1e-3);
}

TEST(Bones, SkeletonPositionIsCurrentEvenBeforeTheWorldUpdate) {
    auto data = load(kArm);
    Skeleton s(data);
    Bone& upper = *s.findBone("upper");
    Bone& lower = *s.findBone("lower");
    // Otherwise the solve in updateWorldTransforms would replace the rotation set by hand below.
    s.setIkEnabled(false);
    upper.setLocalRotation(90);  // as a hook would, after posing and before the transforms
    // The upper arm now points up from (0, 1), which carries the lower arm's origin from (1, 1) to
    // (0, 2).
    expectNear(lower.skeletonPosition(), {0, 2});
    lower.setSkeletonPosition({-1, 2});
    // Seen from the shoulder the new position is (-1, 1); turning it back by the parent's 90
    // degrees gives the local (1, 1).
    expectNear(lower.localPosition(), {1, 1});
    s.updateWorldTransforms();
    expectNear(lower.skeletonPosition(), {-1, 2});
    EXPECT_NEAR(lower.skeletonRotation(), 90, 1e-3);
}

TEST(DrawItems, EverySlotWithAnAttachmentInDrawOrder) {
    auto data = load(kArm);
    Skeleton s(data);
    s.setIkEnabled(false);
    s.updateWorldTransforms();
    std::vector<DrawItem> items;
    // Maps x to 10 - x and leaves y alone.
    Affine2 mirror = Affine2::fromTRS({10, 0}, 0, {-1, 1});  // an entity facing left at x = 10
    s.collectDrawItems(mirror, items);
    ASSERT_EQ(items.size(), 2u);  // the empty slot draws nothing
    EXPECT_EQ(items[0].slot->name, "upper");
    EXPECT_EQ(items[1].drawOrder, 1);
    EXPECT_EQ(items[0].color, Color::rgb(0xff0000));
    // The box of the lower arm is centred half way along it: skeleton (1.5, 1), mirrored to (8.5, 1).
    expectNear(items[1].transform.apply({0, 0}), {8.5f, 1});
    std::vector<Vec2> outline;
    Skeleton::outline(*items[0].attachment, items[0].transform, 8, outline);
    EXPECT_EQ(outline.size(), 18u);  // two half circles of 9 points
    float minX = 1e9f, maxX = -1e9f;
    for (Vec2 p : outline) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
    }
    EXPECT_NEAR(minX, 8.9f, 1e-3);  // the capsule runs from x = 10 to 9, plus its radius
    EXPECT_NEAR(maxX, 10.1f, 1e-3);
}

// The pointer has to match exactly, while the message is only a part of the reported text. An
// empty pointer stands for the document as a whole.
struct BadCase {
    const char* json;
    const char* pointer;
    const char* message;
};

TEST(SkeletonFormat, ProblemsAreReportedWithTheirPlace) {
    // Where two entries conflict the later one is blamed: the second bone named "a" is
    // /bones/1/name, and the time 0.5 after 1 is at rotate/1.
    const BadCase cases[] = {
        {"[1]", "", "expected an object"},
        {"{oops", "", "not valid JSON"},
        {R"({"bones": []})", "/bones", "non-empty list"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "c"}]})", "/bones/1/parent",
         "unknown bone 'c'"},
        {R"({"bones": [{"name": "a"}, {"name": "a", "parent": "a"}]})", "/bones/1/name", "defined twice"},
        {R"({"bones": [{"name": "a", "length": "long"}]})", "/bones/0/length", "expected a number"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "x"}]})", "/slots/0/bone",
         "unknown bone 'x'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "color": "red"}]})",
         "/slots/0/color", "colour"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": {"type": "star"}}]})",
         "/slots/0/attachment/type", "unknown attachment type 'star'"},
        {R"({"bones": [{"name": "a"}], "slots": [{"name": "s", "bone": "a", "attachment": {"type": "circle"}}]})",
         "/slots/0/attachment/radius", "positive"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}, {"name": "c", "parent": "a"}],
             "ik": [{"name": "k", "bones": ["b", "c"], "target": "a"}]})",
         "/ik/0/bones", "child of the first"},
        {R"({"bones": [{"name": "a"}, {"name": "b", "parent": "a"}, {"name": "t", "parent": "b"}],
             "ik": [{"name": "k", "bones": ["b"], "target": "t"}]})",
         "/ik/0/target", "below them"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"zz": {}}}}})",
         "/animations/x/bones/zz", "unknown bone 'zz'"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 1}, {"time": 0.5}]}}}}})",
         "/animations/x/bones/a/rotate/1/time", "must increase"},
        {R"({"bones": [{"name": "a"}], "animations": {"x": {"bones": {"a": {"rotate": [{"time": 0, "curve": [2, 0, 0, 1]}]}}}}})",
         "/animations/x/bones/a/rotate/0/curve", "0..1"},
        {R"({"bones": [{"name": "a", "colour": 1}]})", "/bones/0/colour", "unknown key"},
    };
    for (const BadCase& c : cases) {
        std::vector<ContentError> errors;
        // A single problem is enough for parse to return null; no partly read skeleton comes back.
        EXPECT_EQ(SkeletonData::parse(c.json, "bad.json", errors), nullptr) << c.json;
        // Other errors may accompany the expected one, but one entry alone has to match in file,
        // pointer and message.
        bool found = false;
        for (const auto& e : errors)
            found |= e.file == "bad.json" && e.pointer == c.pointer &&
                     e.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << c.json << "\n first problem: " << (errors.empty() ? "none" : errors[0].text());
    }
}

}  // namespace
}  // namespace test
