/*
 * Loads the shipped player, enemy and boss skeletons and checks that the bones, IK targets and
 * animations looked up by name are present. Each file goes through loadShipped, which parses it
 * and records every parse problem as a test failure, so a malformed file fails here even when all
 * the names are found. A skeleton that does not load ends its test at once, because the later
 * checks dereference it.
 */
#include <algorithm>

#include "SkeletonFixture.h"

namespace test {
namespace {

// Constraints refer to their target by bone index, so the name is turned into an index once and
// compared with each constraint.
bool hasIk(const SkeletonData& d, const char* target) {
    int t = d.findBone(target);
    return std::any_of(d.ik.begin(), d.ik.end(), [&](const IkConstraintData& c) { return c.target == t; });
}

TEST(ShippedSkeletons, EveryCharacterHasWhatThePlayerNeeds) {
    for (int i = 0; i < 10; ++i) {
        std::string name = "player" + std::to_string(i);
        auto d = loadShipped(name);
        ASSERT_TRUE(d) << name;
        for (const char* bone : {"root", "hand2", "Gun", "face"})
            EXPECT_GE(d->findBone(bone), 0) << name << " " << bone;
        EXPECT_TRUE(hasIk(*d, "hand2")) << name << ": the gun arm follows the aim";
        EXPECT_TRUE(hasIk(*d, "face")) << name << ": the head follows the aim";
        for (const char* anim : {"Idle", "Run", "Jump", "JumpLookDown", "Jump360", "Jump360Backward", "Slide",
                                 "Reload", "Shoot"})
            EXPECT_NE(d->findAnimation(anim), nullptr) << name << " " << anim;
        // The somersaults play at speed 3 / time, so they must last exactly 3 s.
        EXPECT_FLOAT_EQ(d->findAnimation("Jump360")->duration, 3);
        EXPECT_FLOAT_EQ(d->findAnimation("Jump360Backward")->duration, 3);
        EXPECT_GE(d->slots.size(), 20u);
    }
}

TEST(ShippedSkeletons, EnemyAndBossHaveTheirAnimations) {
    auto enemy = loadShipped("enemy");
    ASSERT_TRUE(enemy);
    EXPECT_NE(enemy->findAnimation("shoot"), nullptr);
    EXPECT_NE(enemy->findAnimation("idle"), nullptr);
    auto boss = loadShipped("boss");
    ASSERT_TRUE(boss);
    EXPECT_NE(boss->findAnimation("hit"), nullptr);
    EXPECT_NE(boss->findAnimation("idle"), nullptr);
    for (const auto& d : {enemy, boss}) EXPECT_GE(d->findBone("root"), 0);
}

}  // namespace
}  // namespace test
