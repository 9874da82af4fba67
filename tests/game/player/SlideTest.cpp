// The runner slides under the low beams of a course with its head clear of them: on the real scene's first
// level, for every character, no part of the drawn body comes within a visible gap of a beam's underside
// while it is below the beam.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/physics/BoxCollider.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;

namespace {

// World units between the top of the sliding runner and the beam's underside: 7 pixels of a 720-pixel-high
// screen, the least that reads as room to spare rather than a touch.
constexpr float kVisibleGap = 0.1f;
// Far longer than level 1 takes to reach its first shooting stretch, past the start's beam.
constexpr int kFramesToFirstStretch = 60 * 30;

struct Beam {
    float x0, x1, bottom, top;
};

/// Every beam of the assembled course, by its collider (beams are never turned).
std::vector<Beam> beams(const engine::Engine& world) {
    std::vector<Beam> found;
    auto visit = [&](auto& self, const engine::Entity& e) -> void {
        if (e.name() == "Beam")
            if (const auto* box = e.get<engine::BoxCollider>()) {
                engine::Vec2 c = e.transformPoint(box->offset);
                found.push_back({c.x - box->size.x / 2, c.x + box->size.x / 2, c.y - box->size.y / 2,
                                 c.y + box->size.y / 2});
            }
        for (const engine::Entity* child : e.children()) self(self, *child);
    };
    for (const engine::Entity* root : world.roots()) visit(visit, *root);
    return found;
}

/// The outline of every shape of the skeleton as drawn now, world units.
std::vector<engine::Vec2> bodyOutline(const engine::SkeletonAnimation& animation) {
    std::vector<engine::DrawItem> items;
    animation.skeleton()->collectDrawItems(animation.entity().localToWorld(), items);
    std::vector<engine::Vec2> points;
    for (const engine::DrawItem& item : items)
        engine::Skeleton::outline(*item.attachment, item.transform, 8, points);
    return points;
}

}  // namespace

TEST(Slide, EveryCharacterPassesUnderTheStartsBeamWithItsHeadClear) {
    for (int id = 0; id < 10; ++id) {
        SCOPED_TRACE("character " + std::to_string(id));
        support::SceneFixture game;
        GameConstant::purchaseCharacter(id);
        GameConstant::setEquipedCharacter(id);
        game::GameController& gc = game.start();
        game.tap(*gc.menuUI, "startGame");
        const std::vector<Beam> course = beams(game.world());
        ASSERT_FALSE(course.empty()) << "the first level has a beam to slide under";

        float closest = std::numeric_limits<float>::infinity();
        int framesUnder = 0;
        for (int i = 0; i < kFramesToFirstStretch && !game.player().startAiming; ++i) {
            game.stepFrames();
            const std::vector<engine::Vec2> body = bodyOutline(*game.player().playerSkeletonAnim);
            bool under = false;
            for (const Beam& beam : course)
                for (engine::Vec2 p : body)
                    if (p.x >= beam.x0 && p.x <= beam.x1 && p.y < beam.top) {
                        closest = std::min(closest, beam.bottom - p.y);
                        under = true;
                    }
            framesUnder += under;
        }
        ASSERT_TRUE(game.player().startAiming) << "the run never reached its first shooting stretch";
        EXPECT_GT(framesUnder, 10) << "the runner passed under no beam";
        EXPECT_GE(closest, kVisibleGap) << "the head sinks into the beam";
    }
}
