#include "app/RunReport.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "game/flow/GameController.h"

namespace app {

RunReport::RunReport(std::optional<int> attemptLimit, bool progress)
    : limit_(attemptLimit), progress_(progress) {}

void RunReport::endFrame(engine::Engine& engine) {
    if (!controller_) {
        // A new scene: its controller is the one of the next attempt.
        controller_ = engine::Ref<game::GameController>(game::GameController::of(engine));
        if (!controller_) return;
    }
    const game::GameController& gc = *controller_;
    if (!running_) {
        if (gc.isStartGame && !gc.hasOutcome())
            begin(gc);
        else
            return;
    }
    ++current_.frames;
    current_.gameSeconds += engine.time().deltaTime;
    // The strip only empties by firing; a refill is the one way it grows.
    if (gc.bulletLeft < lastBullets_) current_.shots += lastBullets_ - gc.bulletLeft;
    lastBullets_ = gc.bulletLeft;
    if (gc.hasOutcome()) finish(gc);
}

void RunReport::begin(const game::GameController& gc) {
    running_ = true;
    current_ = Attempt{};
    current_.level = gc.currentLevel;
    current_.world = game::GameController::worldIndex(gc.currentLevel);
    current_.boss = game::GameController::isBossLevel(gc.currentLevel);
    lastBullets_ = gc.bulletLeft;
}

void RunReport::finish(const game::GameController& gc) {
    running_ = false;
    const engine::Entity* win = gc.dialogWinGame.get();
    current_.won = win && win->activeSelf();
    current_.kills = gc.killedEnemy;
    attempts_.push_back(current_);
    if (current_.won) ++wins_;
    if (progress_) {
        // A buffer rather than "/" + std::to_string(): GCC 12 at -O3 reports a false -Wrestrict on that.
        char total[16] = "";
        if (limit_) std::snprintf(total, sizeof total, "/%d", *limit_);
        std::fprintf(stderr, "level %d (world %d%s) attempt %zu%s: %s, %d kills; wins so far %d\n",
                     current_.level, current_.world + 1, current_.boss ? ", boss" : "", attempts_.size(),
                     total, current_.won ? "win" : "lose", current_.kills, wins_);
    }
}

std::string RunReport::json() const {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const Attempt& a : attempts_) {
        out.push_back(
            {{"level", a.level},
             {"world", a.world},
             {"boss", a.boss},
             {"result", a.won ? "win" : "lose"},
             {"kills", a.kills},
             {"shots", a.shots},
             {"frames", a.frames},
             // Milliseconds are plenty, and keep the text the same whatever the float sum's last bits.
             {"gameSeconds", std::round(a.gameSeconds * 1000.0) / 1000.0}});
    }
    return out.dump(2) + "\n";
}

bool RunReport::write(const std::string& path) const {
    if (std::string problem = engine::writeOutputFile(path, json()); !problem.empty()) {
        engine::Log::error("report: " + problem);
        return false;
    }
    return true;
}

}  // namespace app
