// Enemy bullets against the player of the real scene: every bullet that meets the player kills it, whether
// the player stands or runs at it, at any bullet speed and frame rate; one that passes beside it does not.
#include <cmath>
#include <string>

#include "game/bullets/EnemyBullet.h"
#include "game/player/ShootingWorld.h"

using engine::Vec2;

namespace {

// Half the height of the player's box, above its feet (the box is 1.8 tall, its offset 0.9).
constexpr float kChest = 0.9f;

class EnemyBulletTest : public shooting::ShootingWorld {
  protected:
    /// A fresh attempt: the player standing at the start, or (when `running`) a third of a second into the
    /// run.
    void freshAttempt(bool running) {
        loadMainGame();
        frames(1);
        if (!running) return;
        float before = player().entity().position().x;
        controller().startGame();
        frames(20);
        ASSERT_GT(player().entity().position().x, before + 1);
    }
    /// An enemy bullet from the content at `at`, flying toward −x at `speed` units per second.
    game::EnemyBullet& fireLeftward(Vec2 at, float speed) {
        auto* shot = spawn("templates/bullets/EnemyBullet", at, 180)->get<game::EnemyBullet>();
        shot->throwForce = speed;
        shot->fly({-1, 0});
        return *shot;
    }
    /// Frames of `dt` seconds until the player is dead, at most `limit` of them.
    void runUntilDead(double dt, int limit) {
        for (int i = 0; i < limit && !player().IsDead; ++i) eng->step(dt);
    }
};

TEST_F(EnemyBulletTest, EveryHeadOnBulletKillsAStandingOrRunningPlayerAtAnySpeedAndFrameRate) {
    struct Case {
        float speed;  // units per second
        int fps;      // frames per second
    };
    // The content's speed at the game's own rate and at slow ones, and faster bullets: each closes on a
    // running player by more than the 0.2-unit look-ahead per frame, most by more than the box is wide.
    const Case cases[] = {{9, 60}, {9, 30}, {9, 10}, {9, 3}, {20, 60}, {40, 30}, {60, 60}};
    // Starting distances spread over one frame's closing, so every bullet ends its frames at a different
    // place relative to the box.
    constexpr int kPhases = 12;
    for (bool running : {false, true})
        for (Case c : cases)
            for (int phase = 0; phase < kPhases; ++phase) {
                SCOPED_TRACE(std::string(running ? "running" : "standing") + ", speed " +
                             std::to_string(c.speed) + ", " + std::to_string(c.fps) + " fps, phase " +
                             std::to_string(phase));
                freshAttempt(running);
                engine::Vec3 feet = player().entity().position();
                double dt = 1.0 / c.fps;
                float closing = (c.speed + (running ? player().playerSpeed : 0)) * static_cast<float>(dt);
                float ahead = 3 + closing * static_cast<float>(phase) / kPhases;
                fireLeftward({feet.x + ahead, feet.y + kChest}, c.speed);
                // Long enough for the bullet to be well past the player.
                runUntilDead(dt, static_cast<int>((ahead + 3) / closing) + 2);
                EXPECT_TRUE(player().IsDead);
            }
}

TEST_F(EnemyBulletTest, ABulletPassingOverTheHeadOfARunningPlayerDoesNotKill) {
    freshAttempt(true);
    engine::Vec3 feet = player().entity().position();
    // The box is 1.8 tall: a bullet at 2.3 passes 0.5 above it.
    fireLeftward({feet.x + 3, feet.y + 2.3f}, 20);
    runUntilDead(1.0 / 60, 30);
    EXPECT_FALSE(player().IsDead);
}

}  // namespace
