// The aim line: its points with no mirror, one mirror and two facing mirrors, where the drawn line stops,
// and the shoot-back watch.
#include <string>

#include "engine/render/PolylineRenderer.h"
#include "engine/render/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "game/enemies/Enemy1.h"
#include "game/player/ReflectRays.h"
#include "game/player/ShootingWorld.h"

using engine::Vec2;
using game::Enemy1;
using game::ReflectRays;

namespace {

class AimLineTest : public shooting::ShootingWorld {
  protected:
    AimLineTest() {
        eng->createEntity("Player")->setTag("Player");
        eng->holdActivation();
        engine::Entity* e = eng->createEntity("Lazer");
        e->add<engine::PolylineRenderer>();
        line = e->add<ReflectRays>();
        line->reflectLayer = engine::PhysicsSystem::mask({"Reflect"});
        line->checkEnemyLayer = engine::PhysicsSystem::mask({"Enemy"});
        eng->releaseActivation();
        line->active();
        aim({0, 0}, {1, 0});
    }
    void aim(Vec2 from, Vec2 through) {
        line->startPoint = from;
        line->direction = through;
    }
    /// An enemy from the content whose root box is centred on the aim's height at `x`.
    Enemy1& enemyAt(float x) { return *spawn("templates/enemies/Enemy", {x, -0.9f})->get<Enemy1>(); }
    bool enemyBulletFired() const { return eng->find("EnemyBullet") != nullptr; }
    const std::vector<engine::Vec3>& drawn() const {
        return line->entity().get<engine::PolylineRenderer>()->points;
    }

    ReflectRays* line = nullptr;
};

TEST_F(AimLineTest, PointsWithNoMirrorOneMirrorAndTwoFacingMirrors) {
    line->rebuild();
    ASSERT_EQ(line->points().size(), 2u);
    EXPECT_NEAR(line->points()[1].x, 12, 1e-4f);
    EXPECT_NEAR(line->points()[1].y, 0, 1e-4f);

    verticalMirror(3, 1);
    line->rebuild();
    ASSERT_EQ(line->points().size(), 3u);
    EXPECT_NEAR(line->points()[1].x, 3, 1e-3f);
    EXPECT_NEAR(line->points()[2].x, 3 - 8, 1e-3f);
    EXPECT_EQ(line->currentReflections, 1);

    verticalMirror(-3, -1);
    line->rebuild();
    // Start, 101 bounce points, and no final segment.
    EXPECT_EQ(line->points().size(), 102u);
    EXPECT_EQ(line->currentReflections, 101);
    EXPECT_NEAR(line->points().back().x, 3, 1e-3f);  // the 101st bounce, on the first mirror again
    // What the polyline draws is the same list.
    auto* lr = line->entity().get<engine::PolylineRenderer>();
    EXPECT_EQ(lr->points.size(), 102u);
    EXPECT_TRUE(lr->enabled());
}

TEST_F(AimLineTest, TheDrawnLineEndsWithAMarkWhereAShotWouldStop) {
    struct Case {
        const char* layer;
        bool trigger;
        bool stops;
    };
    // Ground, platforms and crates, and a metal ball, stop a bullet; hit zones, gas boxes and levers
    // (triggers) and the enemies' own boxes let it through.
    const Case cases[] = {{"Default", false, true},
                          {"Hazard", false, true},
                          {"Hazard", true, false},
                          {"HitZone", true, false},
                          {"Enemy", false, false}};
    engine::SpriteAtlas atlas;
    ASSERT_TRUE(atlas.loadFile(std::string(SLOWSHOT_CONTENT_DIR) + "/sprites.json"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + (c.trigger ? " trigger" : " solid"));
        engine::Entity* thing = box(c.layer, {4, 0}, {1, 4});  // its face toward the line at x = 3.5
        if (c.trigger) {
            thing->get<engine::BoxCollider>()->isTrigger = true;
            thing->get<engine::BoxCollider>()->refreshShape();
        }
        frames(1);
        ASSERT_EQ(drawn().size(), 2u);
        EXPECT_NEAR(drawn()[1].x, c.stops ? 3.5f : 12, 1e-3f);
        EXPECT_NEAR(line->points()[1].x, 12, 1e-3f);  // the path the watch follows is whole
        EXPECT_EQ(line->stopPoint().has_value(), c.stops);
        ASSERT_TRUE(line->stopMark);
        EXPECT_EQ(line->stopMark->enabled(), c.stops);
        if (c.stops) {
            EXPECT_NEAR(line->stopMark->entity().position().x, 3.5f, 1e-3f);
            EXPECT_NEAR(line->stopMark->entity().position().y, 0, 1e-3f);
            EXPECT_EQ(line->stopMark->sprite, ReflectRays::kStopMarkSprite);
            EXPECT_NE(atlas.find(line->stopMark->sprite), nullptr);
        }
        eng->destroy(thing);
        frames(1);
    }
}

TEST_F(AimLineTest, AfterAMirrorTheLineStopsOnAPlatformWhileTheWatchStillSeesPastIt) {
    verticalMirror(3, 1);
    box("Default", {1, -2}, {6, 0.4f}, {}, 0);  // a platform under the reflected segment
    aim({0, 0}, {1, -0.5f});
    // Under the platform on the reflected path, within the watch's 8 units (its box is centred 0.9 up).
    Enemy1& beyond = *spawn("templates/enemies/Enemy", {0, -3.9f})->get<Enemy1>();
    frames(1);
    // Start, the mirror and where the reflected segment meets the platform's top at y = -1.8.
    ASSERT_EQ(drawn().size(), 3u);
    EXPECT_NEAR(drawn()[1].x, 3, 1e-3f);
    ASSERT_TRUE(line->stopPoint());
    EXPECT_NEAR(line->stopPoint()->y, -1.8f, 1e-3f);
    EXPECT_NEAR(line->stopPoint()->x, 3 - 0.3f * 2, 1e-3f);
    EXPECT_EQ(line->points().size(), 3u);
    // The watch keeps its own casts: the enemy past the platform is on alert as it always was.
    EXPECT_TRUE(line->lastCheckedEnemy == &beyond.entity());
    EXPECT_TRUE(beyond.prepareToShootBack);
    // The mark goes with the line: hidden by `deactive`, and when the line alone is switched off (death).
    EXPECT_TRUE(line->stopMark->enabled());
    line->deactive();
    EXPECT_FALSE(line->stopMark->enabled());
    line->active();
    frames(1);
    EXPECT_TRUE(line->stopMark->enabled());
    line->entity().get<engine::PolylineRenderer>()->setEnabled(false);
    frames(1);
    EXPECT_FALSE(line->stopMark->enabled());
}

// The line as it was built before each segment was swept once: every ray cast through the whole world.
struct CastLine {
    std::vector<engine::Vec3> points, drawn;
};
CastLine castLine(engine::PhysicsSystem& physics, const ReflectRays& line) {
    CastLine out;
    Vec2 start = line.startPoint, dir = (line.direction - start).normalized();
    auto distance = static_cast<float>(line.defaultRayDistance);
    out.points.push_back({start.x, start.y, 0});
    auto hit = physics.raycast(start, dir, distance, line.reflectLayer);
    if (!hit) {
        physics.raycast(start, dir, distance, line.checkEnemyLayer);
        Vec2 end = start + dir * static_cast<float>(ReflectRays::Infinity);
        out.points.push_back({end.x, end.y, 0});
    }
    for (int bounces = 0; hit && bounces <= line.maxReflections; ++bounces) {
        Vec2 origin = out.points.back().xy();
        out.points.push_back({hit->point.x, hit->point.y, 0});
        Vec2 r = engine::reflect((hit->point - origin).normalized(), hit->normal);
        Vec2 o = hit->point + r * ReflectRays::kBounceOffset;
        Vec2 at = hit->point;
        hit = physics.raycast(o, r, distance, line.reflectLayer);
        physics.raycast(o, r, distance, line.checkEnemyLayer);
        if (!hit) {
            Vec2 end = at + r * distance;
            out.points.push_back({end.x, end.y, 0});
        }
    }
    engine::LayerMask stops{line.stopLayer.bits & ~line.reflectLayer.bits};
    out.drawn.push_back(out.points.front());
    for (size_t i = 0; i + 1 < out.points.size(); ++i) {
        Vec2 from = out.points[i].xy(), along = out.points[i + 1].xy() - from;
        if (along.length() > 0)
            if (auto wall = physics.raycast(from, along, along.length(), stops, false)) {
                out.drawn.push_back({wall->point.x, wall->point.y, 0});
                break;
            }
        out.drawn.push_back(out.points[i + 1]);
    }
    return out;
}

bool sameBits(const std::vector<engine::Vec3>& a, const std::vector<engine::Vec3>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// Swept once per segment, the line lands on the very points (to the bit) that casting every ray through
// the world gave: aimed all round a room of mirrors at odd angles, platforms, a crate, a lever and enemies.
TEST_F(AimLineTest, EachSegmentSweptOnceGivesThePointsOfCastingEveryRay) {
    box("Reflect", {4, 1}, {0.2f, 5}, "ReflectObjects", 20);
    box("Reflect", {-3.5f, -0.5f}, {0.3f, 6}, "ReflectObjects", -35);
    box("Reflect", {0.5f, 4}, {7, 0.2f}, "ReflectObjects", 5);
    box("Reflect", {1, -3.5f}, {6, 0.2f}, "ReflectObjects", -10);
    box("Default", {2, -1.5f}, {2.5f, 0.4f}, {}, 12);
    box("Hazard", {-1.5f, 2}, {0.6f, 0.6f});
    box("Default", {-7, -7}, {1, 1});  // past the reflective rays' reach, within the first segment's
    box("Hazard", {2.5f, 2}, {0.5f, 0.8f})->get<engine::BoxCollider>()->isTrigger = true;
    enemyAt(-2);
    enemyAt(6);
    frames(1);
    int checked = 0;
    for (int degrees = 0; degrees < 360; degrees += 3) {
        for (Vec2 from : {Vec2{0, 0}, Vec2{0.7f, -0.9f}}) {
            aim(from, from + engine::directionFromDegrees(static_cast<float>(degrees) + 0.37f));
            line->rebuild();
            CastLine expected = castLine(*physics, *line);
            ASSERT_TRUE(sameBits(line->points(), expected.points)) << "aimed at " << degrees << " degrees";
            ASSERT_TRUE(sameBits(drawn(), expected.drawn)) << "aimed at " << degrees << " degrees";
            checked += static_cast<int>(line->points().size());
        }
    }
    EXPECT_GT(checked, 240 * 4);  // most aims bounce a few times
    aim({0, 0}, {-1, -1});  // nothing reflects it: drawn on to the crate past the rays' reach
    line->rebuild();
    ASSERT_TRUE(line->stopPoint());
    EXPECT_NEAR(line->stopPoint()->x, -6.5f, 1e-3f);
}

TEST_F(AimLineTest, AnEnemyBeyondTheRayLengthButUnderTheDrawnLineIsNotWatched) {
    Enemy1& far = enemyAt(10);
    frames(2);
    EXPECT_FALSE(far.prepareToShootBack);
    EXPECT_FALSE(line->lastCheckedEnemy);
}

TEST_F(AimLineTest, AnEnemyLeftAliveFiresThreeTenthsOfASecondAfterTheLineMovesOff) {
    Enemy1& enemy = enemyAt(5);
    frames(1);
    EXPECT_TRUE(enemy.prepareToShootBack);
    EXPECT_TRUE(line->lastCheckedEnemy == &enemy.entity());
    aim({0, 0}, {0, 1});
    frames(1);  // released in this frame
    EXPECT_FALSE(line->lastCheckedEnemy);
    frames(16);
    EXPECT_FALSE(enemyBulletFired());
    frames(2);
    EXPECT_TRUE(enemyBulletFired());
    EXPECT_FALSE(enemy.prepareToShootBack);
}

TEST_F(AimLineTest, OnlyTheFirstEnemyMetInSegmentOrderIsMarked) {
    verticalMirror(3, 1);
    verticalMirror(-3, -1);
    Enemy1& nearTheFirstMirror = enemyAt(1.5f);
    Enemy1& nearTheSecond = enemyAt(-1.5f);
    frames(1);
    EXPECT_TRUE(line->lastCheckedEnemy == &nearTheFirstMirror.entity());
    EXPECT_TRUE(nearTheFirstMirror.prepareToShootBack);
    EXPECT_FALSE(nearTheSecond.prepareToShootBack);
}

TEST_F(AimLineTest, AnEnemyBeforeTheFirstMirrorIsNotWatchedAndANewPhaseStartsWithNoAlert) {
    // A mirror at 45° through (3, 0) that sends the line straight up.
    box("Reflect", {3 + 0.0707f, -0.0707f}, {4, 0.2f}, "ReflectObjects", 45);
    Enemy1& before = enemyAt(1.5f);
    frames(1);
    EXPECT_FALSE(before.prepareToShootBack);
    ASSERT_EQ(line->points().size(), 3u);
    EXPECT_NEAR(line->points()[2].x, 3, 1e-3f);

    // On the reflected segment: watched; a new phase forgets it.
    Enemy1& above = *spawn("templates/enemies/Enemy", {3, 2})->get<Enemy1>();
    frames(1);
    EXPECT_TRUE(line->lastCheckedEnemy == &above.entity());
    EXPECT_TRUE(above.prepareToShootBack);
    line->deactive();
    line->active();
    EXPECT_FALSE(line->lastCheckedEnemy);
}

}  // namespace
