// One skeleton update: animation sampling on two tracks, the local-pose hook, IK and the skeleton-space
// transforms. A 20-bone skeleton whose every bone is keyed (bezier curves, 4 IK constraints), and the
// shipped player character running and shooting with its aim hook.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonData.h"

namespace {

using namespace engine;

// Prints every error, even when data came back, but aborts only when there is none. Callers can
// therefore use the result without a null check.
std::shared_ptr<const SkeletonData> parse(const std::string& text, const std::string& file) {
    std::vector<ContentError> errors;
    auto data = SkeletonData::parse(text, file, errors);
    for (const auto& e : errors) std::fprintf(stderr, "%s\n", e.text().c_str());
    if (!data) std::abort();
    return data;
}

// Root, a spine of 4, a head with a hat, a tail, and per side an arm and a leg of two bones with their
// IK targets: 20 bones, 18 of them keyed with rotation and translation on bezier curves.
std::shared_ptr<const SkeletonData> twentyBones() {
    // Builds the skeleton as JSON text and sends it through the normal parser. Eight bones are
    // shared (root, four of the spine, head, hat, tail) and each side adds six: 8 + 2 × 6 = 20.
    // Every bone is listed after its parent.
    std::string bones =
        R"({"name": "root"}, {"name": "s0", "parent": "root", "y": 1, "rotation": 90, "length": 0.2})";
    for (int i = 1; i < 4; ++i)
        bones += R"(, {"name": "s)" + std::to_string(i) + R"(", "parent": "s)" + std::to_string(i - 1) +
                 R"(", "x": 0.2, "length": 0.2})";
    bones += R"(, {"name": "head", "parent": "s3", "x": 0.2, "length": 0.25})";
    bones += R"(, {"name": "hat", "parent": "head", "x": 0.25, "length": 0.1})";
    bones += R"(, {"name": "tail", "parent": "root", "y": 0.9, "rotation": 200, "length": 0.3})";
    for (const char* side : {"a", "b"}) {
        std::string s = side;
        bones += R"(, {"name": "upper)" + s + R"(", "parent": "s3", "rotation": -170, "length": 0.3})";
        bones += R"(, {"name": "lower)" + s + R"(", "parent": "upper)" + s + R"(", "x": 0.3, "length": 0.3})";
        // The target hangs from the root, not from the arm. Under the lower arm it would move with
        // the very bones that IK turns towards it. The foot below is placed the same way.
        bones += R"(, {"name": "hand)" + s + R"(", "parent": "root", "x": 0.3, "y": 0.9})";
        bones +=
            R"(, {"name": "thigh)" + s + R"(", "parent": "root", "y": 1, "rotation": -90, "length": 0.45})";
        bones +=
            R"(, {"name": "shin)" + s + R"(", "parent": "thigh)" + s + R"(", "x": 0.45, "length": 0.45})";
        bones += R"(, {"name": "foot)" + s + R"(", "parent": "root", "x": 0.1, "y": 0.1})";
    }
    std::string ik;
    for (const char* side : {"a", "b"}) {
        std::string s = side;
        // Each side adds an arm and a leg constraint, four in all. The comma is written only when
        // something is already there, because JSON allows none before the first entry. Only the
        // legs set a bend.
        ik += std::string(ik.empty() ? "" : ",") + R"({"name": "arm)" + s + R"(", "bones": ["upper)" + s +
              R"(", "lower)" + s + R"("], "target": "hand)" + s + R"("}, {"name": "leg)" + s +
              R"(", "bones": ["thigh)" + s + R"(", "shin)" + s + R"("], "target": "foot)" + s +
              R"(", "bend": -1})";
    }
    std::string keyed;
    // The hat and the tail are left out, which makes 18 of the 20.
    for (const char* b : {"root", "s0", "s1", "s2", "s3", "head", "uppera", "lowera", "handa", "thigha",
                          "shina", "foota", "upperb", "lowerb", "handb", "thighb", "shinb", "footb"}) {
        // Each bone gets the same keys over 0.6 s. The last key repeats the first, so the looping
        // animation has no jump where it starts again.
        keyed += std::string(keyed.empty() ? "" : ",") + "\"" + b + R"(": {
            "rotate": [{"time": 0, "angle": 0, "curve": [0.4, 0, 0.6, 1]}, {"time": 0.3, "angle": 8, "curve": [0.4, 0, 0.6, 1]}, {"time": 0.6, "angle": 0}],
            "translate": [{"time": 0, "x": 0, "y": 0, "curve": [0.4, 0, 0.6, 1]}, {"time": 0.3, "x": 0.02, "y": 0.05}, {"time": 0.6, "x": 0, "y": 0}]})";
    }
    // The second animation turns a single bone, lowera, by 20 degrees in 0.2 s. That bone is keyed
    // by the run as well, so the two tracks overlap on it.
    std::string text = "{\"bones\": [" + bones + "], \"ik\": [" + ik +
                       "], \"animations\": {\"run\": {\"bones\": {" + keyed +
                       "}}, \"shoot\": {\"bones\": {\"lowera\": {\"rotate\": [{\"time\": 0, \"angle\": 0}, "
                       "{\"time\": 0.2, \"angle\": 20}]}}}}}";
    auto data = parse(text, "twenty");
    // Stops the run if an edit to the text changes the bone count that the benchmark is named
    // after.
    if (data->bones.size() != 20) std::abort();
    return data;
}

void BM_Pose20Bones(benchmark::State& state) {
    auto data = twentyBones();
    Skeleton skeleton(data);
    AnimationState anim(data);
    // The run loops on track 0, while the shot on track 1 plays once and is not started again in
    // this benchmark.
    anim.setAnimation(0, "run", true);
    anim.setAnimation(1, "shoot", false);
    // Looked up once, outside the timed loop, so the search by name is not measured.
    Bone& hand = *skeleton.findBone("handa");
    for (auto _ : state) {
        anim.update(1.0f / 60);
        // The order matters: back to the setup pose, so nothing is left over from the last frame,
        // then the animation, then the hook. The hook must follow `apply`, which keys this bone
        // too, and come before the transforms, where the arm's IK uses the new target.
        skeleton.setToSetupPose();
        anim.apply(skeleton);
        hand.setSkeletonPosition(hand.skeletonPosition() + Vec2{0.001f, 0});  // what an aim hook does
        skeleton.updateWorldTransforms();
        benchmark::DoNotOptimize(skeleton.bones().back().skeletonTransform());
    }
}
BENCHMARK(BM_Pose20Bones);

void BM_PosePlayerRunningAndShooting(benchmark::State& state) {
    // If the file cannot be opened the text stays empty, and it is left to the parser to report
    // it.
    std::ifstream in(SLOWSHOT_CONTENT_DIR "/skeletons/player0.json");
    std::stringstream text;
    text << in.rdbuf();
    auto data = parse(text.str(), "player0");
    Skeleton skeleton(data);
    AnimationState anim(data);
    anim.setAnimation(0, "Run", true);
    anim.setAnimation(1, "Shoot", false);
    Bone& hand = *skeleton.findBone("hand2");
    Bone& face = *skeleton.findBone("face");
    int frame = 0;
    for (auto _ : state) {
        // At 1/60 s a frame, 30 frames are half a second. The counter is raised before the test,
        // so the first restart comes on frame 30 and the shot set above covers the frames before
        // it.
        if (++frame % 30 == 0) anim.setAnimation(1, "Shoot", false);  // a shot twice a second, mixing
        anim.update(1.0f / 60);
        skeleton.setToSetupPose();
        anim.apply(skeleton);
        // The hand goes to a fixed point, whatever the animation did to it, while the face is only
        // nudged from where it is.
        hand.setSkeletonPosition({0.5f, 1.3f});
        face.setSkeletonPosition(face.skeletonPosition() + Vec2{0.01f, 0.01f});
        skeleton.updateWorldTransforms();
        benchmark::DoNotOptimize(skeleton.bones().back().skeletonTransform());
    }
}
BENCHMARK(BM_PosePlayerRunningAndShooting);

}  // namespace

BENCHMARK_MAIN();
