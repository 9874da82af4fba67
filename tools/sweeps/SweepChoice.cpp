#include "sweeps/SweepChoice.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>

namespace sweeps {

namespace {

using Key = std::pair<int, int>;
Key keyOf(Sweep s) { return {s.start, s.end}; }

bool onGrid(Sweep s) {
    return s.start != s.end && s.start >= kLowest && s.end >= kLowest && s.start <= kHighest &&
           s.end <= kHighest;
}

std::vector<Sweep> grid(int step) {
    std::vector<Sweep> out;
    for (int a = kLowest; a <= kHighest; a += step)
        for (int b = kLowest; b <= kHighest; b += step)
            if (a != b) out.push_back({a, b});
    return out;
}

// What the preference order compares, best first when greater.
struct Merit {
    int carriesWon = 0;
    PlayResult worst;  // spared: the most; slack, boss damage: the least; exit readiness: the first timer's
    StretchTimes times;
    /// How it plays at the pace: 2 won by the quick person and lost by the slow one, 1 won by both, 0 lost
    /// by the quick one (always 2 without a pace).
    int paced = 2;
    std::tuple<int, int, int, float, float, float, int, int, int> order(Sweep s) const {
        // A margin of a whole shot back's delay, and a gun fully ready, are as good as any larger.
        // Ties go to the lower start, then the lower end, so that the choice never depends on play order.
        return {carriesWon,
                paced,
                -worst.spared,
                worst.bossDamage,
                std::min(worst.slack, times.shootBackDelay),
                std::min(worst.exitCarry, times.shotDelay),
                -std::abs(s.end - s.start),
                -s.start,
                -s.end};
    }
};

class Search {
  public:
    Search(const PlayTrials& play, const StretchTimes& times, Pace pace)
        : play_(play), times_(times), pace_(pace) {
        for (size_t c = 0; c < kCarryShares.size(); ++c) carries_[c] = kCarryShares[c] * times.shotDelay;
    }

    SweepChoice run() {
        SweepChoice choice;
        // The hardest timer first; only if nothing wins with it, the next easier one.
        for (screenCarry_ = static_cast<int>(kCarryShares.size()) - 1; screenCarry_ >= 0; --screenCarry_) {
            screened_.clear();
            screen(grid(kCoarse));
            for (int step : kFiner) screen(neighbours(step));
            // No winner yet: on from the nearest misses, a few steps at the finest.
            for (int round = 0; round < kClimbs && !anyWon(); ++round)
                if (!screen(neighbours(kFiner.back()))) break;
            // Winners may lie between the coarse grid's points: then the whole of each finer grid.
            for (size_t i = 0; i < kFiner.size() && !anyWon(); ++i) {
                screen(grid(kFiner[i]));
                for (size_t j = i + 1; j < kFiner.size(); ++j) screen(neighbours(kFiner[j]));
            }
            if (anyWon()) break;
        }
        choice.plays = plays_;
        if (screenCarry_ < 0) return choice;
        return verify();
    }

  private:
    std::vector<PlayResult> playAll(const std::vector<Trial>& trials) {
        plays_ += static_cast<int>(trials.size());
        return trials.empty() ? std::vector<PlayResult>{} : play_(trials);
    }

    /// Plays the sweeps not played yet; false when there were none.
    bool screen(const std::vector<Sweep>& sweeps) {
        std::vector<Trial> trials;
        for (Sweep s : sweeps)
            if (!screened_.count(keyOf(s)) &&
                std::none_of(trials.begin(), trials.end(), [s](const Trial& t) { return t.sweep == s; }))
                trials.push_back({s, 0, carries_[static_cast<size_t>(screenCarry_)]});
        std::vector<PlayResult> results = playAll(trials);
        for (size_t i = 0; i < trials.size(); ++i) screened_[keyOf(trials[i].sweep)] = results[i];
        // At a pace, each winner once more by the quick person, and those it wins by the slow one too.
        for (float Pace::*who : {&Pace::allowed, &Pace::beaten}) {
            std::vector<Trial> again;
            for (size_t i = 0; i < trials.size(); ++i) {
                Key k = keyOf(trials[i].sweep);
                bool quickWon = who == &Pace::beaten && paced_.count(k) && paced_[k] > 0;
                if (pace_.*who > 0 && results[i].won && (who == &Pace::allowed || quickWon))
                    again.push_back({trials[i].sweep, 0, trials[i].carry, pace_.*who});
            }
            std::vector<PlayResult> seen = playAll(again);
            for (size_t i = 0; i < again.size(); ++i) {
                int& p = paced_[keyOf(again[i].sweep)];
                p = who == &Pace::allowed ? (seen[i].won ? 1 : 0) : (seen[i].won ? 1 : 2);
            }
        }
        return !trials.empty();
    }

    bool anyWon() const {
        return std::any_of(screened_.begin(), screened_.end(), [](const auto& e) { return e.second.won; });
    }

    /// The screened sweeps, best first by what their one play showed: the winners by the preference order,
    /// then the lost ones by how near they came (kills, then time survived), which leads the finer steps
    /// towards a win when none has been found yet.
    std::vector<Sweep> ranked(bool byPace = true) const {
        std::vector<Sweep> out;
        for (const auto& [k, r] : screened_) out.push_back({k.first, k.second});
        auto better = [this, byPace](Sweep a, Sweep b) {
            const PlayResult &ra = screened_.at(keyOf(a)), &rb = screened_.at(keyOf(b));
            if (ra.won != rb.won) return ra.won;
            if (ra.won)
                return Merit{1, ra, times_, byPace ? paced(a) : 2}.order(a) >
                       Merit{1, rb, times_, byPace ? paced(b) : 2}.order(b);
            return std::tuple(ra.kills, ra.survived, -std::abs(a.end - a.start), -a.start, -a.end) >
                   std::tuple(rb.kills, rb.survived, -std::abs(b.end - b.start), -b.start, -b.end);
        };
        std::sort(out.begin(), out.end(), better);
        return out;
    }

    std::vector<Sweep> winners(bool byPace = true) const {
        std::vector<Sweep> out = ranked(byPace);
        out.erase(
            std::find_if(out.begin(), out.end(), [this](Sweep s) { return !screened_.at(keyOf(s)).won; }),
            out.end());
        return out;
    }

    std::vector<Sweep> neighbours(int step) const {
        std::vector<Sweep> out;
        std::vector<Sweep> best = ranked();
        if (best.size() > static_cast<size_t>(kRefined)) best.resize(static_cast<size_t>(kRefined));
        for (Sweep s : best)
            for (int da : {-step, 0, step})
                for (int db : {-step, 0, step}) {
                    Sweep n{s.start + da, s.end + db};
                    if ((da || db) && onGrid(n)) out.push_back(n);
                }
        return out;
    }

    /// Plays the best winners, one after the other, with every timer and turned by each tilt; the first
    /// that wins all of it is taken. Otherwise, of those played, the first by the preference order that is
    /// steady for the timers it wins, or else the first.
    SweepChoice verify() {
        std::vector<Sweep> best = winners();
        if (best.size() > static_cast<size_t>(kVerified)) best.resize(static_cast<size_t>(kVerified));
        // At a pace, the best winners as the built-in player alone has them too: a sweep a person plays
        // well is taken only if it wins as many timers as they do.
        if (pace_.allowed > 0) {
            std::vector<Sweep> unpaced = winners(false);
            for (size_t i = 0; i < unpaced.size() && i < static_cast<size_t>(kVerified); ++i)
                if (std::find(best.begin(), best.end(), unpaced[i]) == best.end()) best.push_back(unpaced[i]);
        }
        const auto carries = static_cast<size_t>(screenCarry_);
        struct Verified {
            Sweep sweep;
            Merit merit;
            bool steady;
        };
        std::vector<Verified> played;
        for (Sweep s : best) {
            // One batch: the easier timers, then every timer turned each way (those it turns out to lose
            // are not counted).
            std::vector<Trial> trials;
            for (size_t c = 0; c < carries; ++c) trials.push_back({s, 0, carries_[c]});
            for (float tilt : kTilts)
                for (size_t c = 0; c <= carries; ++c) trials.push_back({s, tilt, carries_[c]});
            std::vector<PlayResult> results = playAll(trials);
            std::vector<PlayResult> byCarry(results.begin(),
                                            results.begin() + static_cast<std::ptrdiff_t>(carries));
            byCarry.push_back(screened_.at(keyOf(s)));
            Verified v{s, Merit{0, {}, times_, paced(s)}, true};
            v.merit.worst = byCarry.front();
            for (const PlayResult& r : byCarry) {
                if (!r.won) break;
                ++v.merit.carriesWon;
                v.merit.worst.spared = std::max(v.merit.worst.spared, r.spared);
                v.merit.worst.slack = std::min(v.merit.worst.slack, r.slack);
                v.merit.worst.bossDamage = std::min(v.merit.worst.bossDamage, r.bossDamage);
            }
            for (size_t t = 0; t < kTilts.size(); ++t)
                for (size_t c = 0; c < static_cast<size_t>(v.merit.carriesWon); ++c)
                    v.steady = v.steady && results[carries + t * (carries + 1) + c].won;
            played.push_back(v);
            if (v.steady && v.merit.carriesWon == static_cast<int>(kCarryShares.size()) &&
                carries + 1 == kCarryShares.size())
                break;
        }
        std::stable_sort(played.begin(), played.end(), [](const Verified& a, const Verified& b) {
            return a.merit.order(a.sweep) > b.merit.order(b.sweep);
        });
        auto steady = std::find_if(played.begin(), played.end(),
                                   [](const Verified& v) { return v.steady && v.merit.carriesWon > 0; });
        const Verified& taken = steady != played.end() ? *steady : played.front();
        SweepChoice choice;
        choice.found = true;
        choice.sweep = taken.sweep;
        choice.carriesWon = taken.merit.carriesWon;
        choice.steady = steady != played.end();
        choice.plays = plays_;
        choice.paced = taken.merit.paced > 0;
        choice.beaten = pace_.beaten > 0 && taken.merit.paced == 2;
        return choice;
    }

    /// How a screened sweep plays at the pace, as Merit::paced.
    int paced(Sweep s) const {
        if (pace_.allowed <= 0) return pace_.beaten > 0 ? 1 : 2;
        auto it = paced_.find(keyOf(s));
        if (it == paced_.end()) return 0;
        return pace_.beaten > 0 ? it->second : std::min(it->second, 1) * 2;
    }

    const PlayTrials& play_;
    StretchTimes times_;
    Pace pace_;
    /// Screened winners as Merit::paced, where the pace asked for plays.
    std::map<Key, int> paced_;
    std::array<float, kCarryShares.size()> carries_{};
    std::map<Key, PlayResult> screened_;
    int screenCarry_ = 0;
    int plays_ = 0;
};

}  // namespace

SweepChoice chooseSweep(const PlayTrials& play, const StretchTimes& times, Pace pace) {
    return Search(play, times, pace).run();
}

}  // namespace sweeps
