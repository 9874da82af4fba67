// The choice of a stretch's sweep from made-up plays (the order of preference, the search reaching winners
// off the coarse grid, the tilt check), and the neighbour check on made-up shapes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>

#include "sweeps/Reach.h"
#include "sweeps/SweepChoice.h"

namespace {

using sweeps::PlayResult;
using sweeps::Sweep;
using sweeps::SweepChoice;
using sweeps::Trial;

// The game's shot delay and shoot-back wait.
constexpr sweeps::StretchTimes kTimes{0.5f, 0.3f};

/// How a made-up winner plays: the timers it wins (the fewest seconds of gun readiness it copes with), and
/// what its plays show.
struct Winner {
    float hardestCarry = 0;  // it wins every carry down to this one
    int spared = 0;
    float slack = 1;
    bool steady = true;
    float slowestReaction = 9;  // a player who takes longer than this loses it
};

sweeps::PlayTrials madeUp(const std::map<std::pair<int, int>, Winner>& winners, int& plays) {
    return [&winners, &plays](const std::vector<Trial>& trials) {
        std::vector<PlayResult> out;
        for (const Trial& t : trials) {
            ++plays;
            PlayResult r;
            auto it = winners.find({t.sweep.start, t.sweep.end});
            if (it != winners.end()) {
                const Winner& w = it->second;
                r.won =
                    t.carry >= w.hardestCarry && (t.tilt == 0 || w.steady) && t.reaction <= w.slowestReaction;
                r.spared = w.spared;
                r.slack = w.slack;
                r.exitCarry = 0.5f;
            }
            out.push_back(r);
        }
        return out;
    };
}

TEST(SweepChoice, TakesTheMostRobustWinnerInTheOrderOfPreference) {
    struct Case {
        const char* what;
        std::map<std::pair<int, int>, Winner> winners;
        Sweep expected;
        int carriesWon;
        bool steady;
    };
    const Case cases[] = {
        {"the gentler of two alike winners, found a step finer",
         {{{0, 20}, {}}, {{0, 10}, {}}},
         {0, 10},
         4,
         true},
        {"a wide margin before a gentler turn", {{{0, 20}, {}}, {{0, 10}, {0, 0, 0.05f}}}, {0, 20}, 4, true},
        {"sparing nobody before a wider margin",
         {{{0, 20}, {0, 1}}, {{0, 10}, {0, 0, 0.05f}}},
         {0, 10},
         4,
         true},
        {"a winner that loses turned by a degree is passed over",
         {{{0, 20}, {}}, {{0, 10}, {0, 0, 1, false}}},
         {0, 20},
         4,
         true},
        {"a winner with the gun ready late, not one that needs it early",
         {{{20, 40}, {0.3f}}, {{40, 40 - 20}, {}}},
         {40, 20},
         4,
         true},
        {"the only winner lies off every coarse point", {{{15, -20}, {}}}, {15, -20}, 4, true},
        {"the only winner needs the gun ready early: reported as such",
         {{{0, 20}, {0.3f}}},
         {0, 20},
         2,
         true},
        {"the only winner is not steady: taken, reported as such",
         {{{0, 20}, {0, 0, 1, false}}},
         {0, 20},
         4,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int plays = 0;
        SweepChoice choice = sweeps::chooseSweep(madeUp(c.winners, plays), kTimes);
        ASSERT_TRUE(choice.found);
        EXPECT_EQ(choice.sweep, c.expected) << choice.sweep.start << " " << choice.sweep.end;
        EXPECT_EQ(choice.carriesWon, c.carriesWon);
        EXPECT_EQ(choice.steady, c.steady);
        EXPECT_EQ(choice.plays, plays);
    }
}

// At a pace, of the winners as robust as any, one that the quick person wins and the slow one loses comes
// first, then one that both win; without a pace the gentlest.
TEST(SweepChoice, APaceTakesTheWinnerAsHardForAPersonAsAsked) {
    const sweeps::Pace pace{0.3f, 0.4f};
    Winner tight, justRight, easy;
    tight.slowestReaction = 0.1f;
    justRight.slowestReaction = 0.35f;
    struct Case {
        const char* what;
        std::map<std::pair<int, int>, Winner> winners;
        sweeps::Pace pace;
        Sweep expected;
        bool paced, beaten;
    };
    Winner early = justRight;
    early.hardestCarry = 0.3f;
    const Case cases[] = {
        {"no pace: the gentlest",
         {{{0, 20}, tight}, {{0, 40}, justRight}, {{20, 60}, easy}},
         {},
         {0, 20},
         true,
         false},
        {"won by the quick, lost by the slow",
         {{{0, 20}, tight}, {{0, 40}, justRight}, {{20, 60}, easy}},
         pace,
         {0, 40},
         true,
         true},
        {"else won by both", {{{0, 20}, tight}, {{20, 60}, easy}}, pace, {20, 60}, true, false},
        {"else the built-in player's choice, reported as such",
         {{{0, 20}, tight}},
         pace,
         {0, 20},
         false,
         false},
        {"the timers it wins before the pace",
         {{{0, 40}, early}, {{20, 60}, easy}},
         pace,
         {20, 60},
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int plays = 0;
        SweepChoice choice = sweeps::chooseSweep(madeUp(c.winners, plays), kTimes, c.pace);
        ASSERT_TRUE(choice.found);
        EXPECT_EQ(choice.sweep, c.expected) << choice.sweep.start << " " << choice.sweep.end;
        EXPECT_EQ(choice.paced, c.paced);
        EXPECT_EQ(choice.beaten, c.beaten);
        EXPECT_EQ(choice.carriesWon, 4);
        EXPECT_EQ(choice.plays, plays);
    }
}

TEST(SweepChoice, ReportsAStretchThatNoSweepWins) {
    int plays = 0;
    SweepChoice choice = sweeps::chooseSweep(madeUp({}, plays), kTimes);
    EXPECT_FALSE(choice.found);
    // Every sweep of the finest grid was tried with every timer before giving up.
    EXPECT_EQ(plays, 29 * 28 * static_cast<int>(sweeps::kCarryShares.size()));
}

TEST(Reach, EnemiesWithinANeighboursReachAreNamedBothWays) {
    // `first` ends a stretch at N2 reaching 4 to 14 ahead; `second` follows it, 10 further on.
    sweeps::SegmentShape first, second;
    first.endPoint = {10, 1};
    first.reachAtEnds = {{"N2", {{4, -5}, {14, 7}}}};
    first.enemies = {{{1, 0}, {{0.6f, 0}, {1.4f, 1.8f}}}};
    second.reachAtEnds = {{"N1", {{-10, -5}, {-8.5f, 7}}}};
    second.enemies = {{{3, 0}, {{2.6f, 0}, {3.4f, 1.8f}}}, {{6, 0}, {{5.6f, 0}, {6.4f, 1.8f}}}};
    std::vector<std::string> lines =
        sweeps::reachWarnings({{"templates/w/First", &first}}, {{"templates/w/Second", &second}});
    const std::vector<std::string> expected = {
        "templates/w/Second enemy at (3, 0) is within reach of templates/w/First/N2",
        "templates/w/First enemy at (1, 0) is within reach of templates/w/Second/N1",
    };
    EXPECT_EQ(lines, expected);
}

}  // namespace
