// The record of a run: every level attempt as the player sees it (which level, how it ended, kills, shots,
// frames and game time), the progress line on stderr, the JSON report, and when the run has played enough.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/System.h"

namespace game {
class GameController;
}

namespace app {

/// One level attempt, from the start control to the win or lose panel.
struct Attempt {
    int level = 0;
    int world = 0;
    bool boss = false;
    bool won = false;
    /// Kills counted by the level when its outcome came.
    int kills = 0;
    /// Bullets that left the magazine.
    int shots = 0;
    /// Frames from the start of the run to the outcome, both included.
    int64_t frames = 0;
    /// Game seconds (scaled by slow motion) over those frames.
    double gameSeconds = 0;
};

class RunReport : public engine::System {
  public:
    /// After everything else in the frame's last stage, so the outcome of this frame is seen.
    static constexpr int kOrder = 1000;
    int order() const override { return kOrder; }

    /// `attemptLimit`: the run is done after this many attempts (none: never). `progress`: one line on
    /// stderr per attempt.
    RunReport(std::optional<int> attemptLimit, bool progress);

    /// Stage 7: notices a run starting, counts its frames and shots, records its outcome.
    void endFrame(engine::Engine& engine) override;

    /// Attempts finished so far, oldest first.
    const std::vector<Attempt>& attempts() const { return attempts_; }
    /// Attempts won so far.
    int wins() const { return wins_; }
    /// True once the attempt limit is reached.
    bool done() const { return limit_ && static_cast<int>(attempts_.size()) >= *limit_; }
    /// Frames the attempt under way has lasted; 0 between attempts.
    int64_t currentAttemptFrames() const { return running_ ? current_.frames : 0; }

    /// The report as JSON text: an array with one object per attempt.
    std::string json() const;
    /// Writes `json()` to `path`, whole or not at all (`engine::writeOutputFile`); false (logged, naming the
    /// file and the reason) when it cannot be written.
    bool write(const std::string& path) const;

  private:
    void begin(const game::GameController& gc);
    void finish(const game::GameController& gc);

    std::optional<int> limit_;
    bool progress_;
    engine::Ref<game::GameController> controller_;
    bool running_ = false;
    Attempt current_;
    int lastBullets_ = 0;
    std::vector<Attempt> attempts_;
    int wins_ = 0;
};

}  // namespace app
