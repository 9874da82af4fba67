// The running game side by side with raw Box2D: the built-in player plays from a fresh save (as
// `slowshot --headless --autoplay` does), and a raw Box2D clone of the game's own world (bench/RawClone.h)
// replays the same steps and the same ray casts and point tests. Two runs of the same seed play the very
// same frames: one times the game, one the clone.
//
//   BM_RunningFrames_Game   each iteration one frame of a running level: the whole frame (manual time) and
//                           the physics stage's fixed steps inside it, without the game's own event
//                           handlers, which are timed apart (counters)
//   BM_RunningFrames_Raw    the same frames: the clone's steps and the casts those frames made
//
// What each side does in a step. The game: its physics stage whole (entities moved since the last step put
// on their bodies, Box2D's step, joint limits held, moved bodies written back, trigger pairs: Box2D's sensor
// contacts tested again and the pairs of static and kinematic colliders that moved, then the events
// delivered to the components), less the game's own handlers of those events. The clone: the static bodies
// the game moved put in place with SetTransform, Box2D's step, and the trigger pairs Box2D cannot see
// found with QueryAABB and b2TestOverlap (bench/RawClone.h); the work of keeping the clone equal to the
// game's world is not timed.
//
// Goals: our physics layer over raw Box2D on the same steps at most 1.3x; a running frame over the raw
// steps and casts of that frame at most 1.5x. Counters split both by whether a ragdoll lives. The built-in
// player stands in for a person's finger: its own looking and casting is left out on both sides.
// Under callgrind (bench/Collect.h) the sections are "frame", "physics" and "handlers" (game) and "rawstep"
// and "rawcasts" (clone), each split into the classes "ragdoll" and "noragdoll".
#include <benchmark/benchmark.h>

#include <chrono>

#include "AutoplaySession.h"
#include "Collect.h"
#include "RawClone.h"
#include "engine/physics/PhysicsSystem.h"

namespace {

using Clock = std::chrono::steady_clock;

/// Running frames measured per run: the first level and most of the second, with kills, ragdolls,
/// slow motion and the static stretches between shooting phases.
constexpr int kFrames = 3600;
constexpr unsigned long long kSeed = 20261223;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

/// Figures of one class of frames (a ragdoll alive or not).
struct Tally {
    long frames = 0, steps = 0, casts = 0;
    double frameUs = 0, physicsUs = 0, handlerUs = 0, rawStepUs = 0, rawCastUs = 0;
};

struct Split {
    Tally ragdoll, still;
    Tally& of(bool ragdollAlive) { return ragdollAlive ? ragdoll : still; }
    Tally all() const {
        Tally t;
        for (const Tally* x : {&ragdoll, &still}) {
            t.frames += x->frames;
            t.steps += x->steps;
            t.casts += x->casts;
            t.frameUs += x->frameUs;
            t.physicsUs += x->physicsUs;
            t.handlerUs += x->handlerUs;
            t.rawStepUs += x->rawStepUs;
            t.rawCastUs += x->rawCastUs;
        }
        return t;
    }
};

const char* className(bool ragdollAlive) { return ragdollAlive ? "ragdoll" : "noragdoll"; }

// Two systems just before and after the physics system in the fixed-step stage: what lies between them
// is the physics layer's whole step (syncs, Box2D, write-back, trigger tests, event delivery). The game's
// handlers that the delivery calls (a hit zone's, which kills an enemy and spawns its blood) are game code,
// not the layer: the clock stops while one runs, and its instructions go to the section "handlers".
struct PhysicsClock : engine::PhysicsHandlerObserver {
    bool measuring = false;
    Tally* into = nullptr;
    Clock::time_point start, handlerStart;
    void handlerBegins() override {
        if (!measuring) return;
        handlerStart = Clock::now();
        bench::toggleSection("physics");
        bench::toggleSection("handlers");
    }
    void handlerEnds() override {
        if (!measuring) return;
        bench::toggleSection("handlers");
        bench::toggleSection("physics");
        auto took = Clock::now() - handlerStart;
        start += took;
        into->handlerUs += micros(took);
    }
};
struct PhysicsStepBegins : engine::System {
    PhysicsClock& clock;
    explicit PhysicsStepBegins(PhysicsClock& c) : clock(c) {}
    int order() const override { return -1; }
    void fixedStep(engine::Engine&, float) override {
        if (!clock.measuring) return;
        bench::toggleSection("physics");
        clock.start = Clock::now();
    }
};
struct PhysicsStepEnds : engine::System {
    PhysicsClock& clock;
    explicit PhysicsStepEnds(PhysicsClock& c) : clock(c) {}
    int order() const override { return 1; }
    void fixedStep(engine::Engine&, float) override {
        if (!clock.measuring) return;
        auto end = Clock::now();
        bench::toggleSection("physics");
        clock.into->physicsUs += micros(end - clock.start);
        ++clock.into->steps;
    }
};

// Two systems around the built-in player in the first stage: its time (and its ray casts) is no part of
// the game's frame.
struct PlayerClock {
    bool measuring = false;
    Clock::duration spent{};
    Clock::time_point start;
    const char* section = "frame";
};
struct PlayerBegins : engine::System {
    PlayerClock& clock;
    explicit PlayerBegins(PlayerClock& c) : clock(c) {}
    int order() const override { return app::Autoplayer::kOrder - 1; }
    void beginFrame(engine::Engine&) override {
        if (!clock.measuring) return;
        bench::toggleSection(clock.section);
        clock.start = Clock::now();
    }
};
struct PlayerEnds : engine::System {
    PlayerClock& clock;
    explicit PlayerEnds(PlayerClock& c) : clock(c) {}
    int order() const override { return app::Autoplayer::kOrder + 1; }
    void beginFrame(engine::Engine&) override {
        if (!clock.measuring) return;
        clock.spent += Clock::now() - clock.start;
        bench::toggleSection(clock.section);
    }
};

void report(benchmark::State& state, const Split& split, bool game) {
    auto put = [&](const std::string& prefix, const Tally& t) {
        state.counters[prefix + "frames"] = static_cast<double>(t.frames);
        state.counters[prefix + "steps"] = static_cast<double>(t.steps);
        if (game) {
            state.counters[prefix + "frame_us"] = t.frames ? t.frameUs / static_cast<double>(t.frames) : 0;
            state.counters[prefix + "physics_us_per_step"] =
                t.steps ? t.physicsUs / static_cast<double>(t.steps) : 0;
            state.counters[prefix + "handler_us_per_step"] =
                t.steps ? t.handlerUs / static_cast<double>(t.steps) : 0;
        } else {
            state.counters[prefix + "casts_per_frame"] =
                t.frames ? static_cast<double>(t.casts) / static_cast<double>(t.frames) : 0;
            state.counters[prefix + "raw_step_us"] = t.steps ? t.rawStepUs / static_cast<double>(t.steps) : 0;
            state.counters[prefix + "raw_frame_us"] =
                t.frames ? (t.rawStepUs + t.rawCastUs) / static_cast<double>(t.frames) : 0;
        }
    };
    put("", split.all());
    put("ragdoll_", split.ragdoll);
    put("noragdoll_", split.still);
}

void BM_RunningFrames_Game(benchmark::State& state) {
    bench::AutoplaySession session(kSeed);
    PhysicsClock clock;
    session.engine().addSystem<PhysicsStepBegins>(clock);
    session.engine().addSystem<PhysicsStepEnds>(clock);
    session.engine().system<engine::PhysicsSystem>().setHandlerObserver(&clock);
    PlayerClock player;
    session.engine().addSystem<PlayerBegins>(player);
    session.engine().addSystem<PlayerEnds>(player);
    Split split;
    bench::Classes classes;
    for (auto _ : state) {
        session.skipToRunningLevel();
        bool ragdoll = session.ragdollAlive();
        classes.switchTo(className(ragdoll));
        Tally& t = split.of(ragdoll);
        clock.measuring = player.measuring = true;
        clock.into = &t;
        player.spent = {};
        auto start = Clock::now();
        {
            bench::Section s("frame");
            session.engine().step(bench::AutoplaySession::kFrame);
        }
        auto took = Clock::now() - start - player.spent;
        clock.measuring = player.measuring = false;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        t.frameUs += micros(took);
        ++t.frames;
    }
    classes.end();
    session.engine().system<engine::PhysicsSystem>().setHandlerObserver(nullptr);
    report(state, split, true);
    state.counters["attempts"] = static_cast<double>(session.report().attempts().size());
}
BENCHMARK(BM_RunningFrames_Game)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The clone follows the game's world at every step and replays its queries, timing what raw Box2D takes.
struct Replay : engine::PhysicsWorldObserver {
    bench::RawClone clone;
    const engine::PhysicsWorld& ours;
    bool measuring = false;
    Tally* into = nullptr;

    Replay(const engine::PhysicsSystem& physics)
        : clone({physics.settings().gravity.x, physics.settings().gravity.y},
                physics.settings().velocityIterations, physics.settings().positionIterations),
          ours(physics.world()) {}

    void beforeStep(const b2World& world, float dt) override {
        clone.sync(world, ours);
        if (!measuring) {
            clone.step(dt);
            return;
        }
        auto start = Clock::now();
        {
            bench::Section s("rawstep");
            clone.step(dt);
        }
        into->rawStepUs += micros(Clock::now() - start);
        ++into->steps;
    }
    template <class Query>
    void time(Query&& query) {
        if (!measuring) return;
        auto start = Clock::now();
        {
            bench::Section s("rawcasts");
            query();
        }
        into->rawCastUs += micros(Clock::now() - start);
        ++into->casts;
    }
    void raycast(engine::Vec2 origin, engine::Vec2 direction, float length, engine::LayerMask mask,
                 bool hitTriggers) override {
        time([&] { benchmark::DoNotOptimize(clone.raycast(origin, direction, length, mask, hitTriggers)); });
    }
    void overlapPoint(engine::Vec2 point, engine::LayerMask mask, bool hitTriggers) override {
        time([&] { benchmark::DoNotOptimize(clone.overlapPoint(point, mask, hitTriggers)); });
    }
};

void BM_RunningFrames_Raw(benchmark::State& state) {
    bench::AutoplaySession session(kSeed);
    auto& physics = session.engine().system<engine::PhysicsSystem>();
    Replay replay(physics);
    physics.world().setObserver(&replay);
    // The built-in player's casts are not replayed: its pauses switch the replay off.
    struct PlayerPauses : engine::System {
        Replay& r;
        bool on;
        PlayerPauses(Replay& replay, bool switchOn) : r(replay), on(switchOn) {}
        int order() const override { return app::Autoplayer::kOrder + (on ? 1 : -1); }
        void beginFrame(engine::Engine&) override {
            if (r.into) r.measuring = on;
        }
    };
    session.engine().addSystem<PlayerPauses>(replay, false);
    session.engine().addSystem<PlayerPauses>(replay, true);
    Split split;
    bench::Classes classes;
    for (auto _ : state) {
        session.skipToRunningLevel();
        bool ragdoll = session.ragdollAlive();
        classes.switchTo(className(ragdoll));
        Tally& t = split.of(ragdoll);
        double before = t.rawStepUs + t.rawCastUs;
        replay.measuring = true;
        replay.into = &t;
        session.engine().step(bench::AutoplaySession::kFrame);
        replay.measuring = false;
        replay.into = nullptr;
        state.SetIterationTime((t.rawStepUs + t.rawCastUs - before) * 1e-6);
        ++t.frames;
    }
    classes.end();
    physics.world().setObserver(nullptr);
    report(state, split, false);
    state.counters["attempts"] = static_cast<double>(session.report().attempts().size());
    state.counters["clone_bodies"] = replay.clone.bodyCount();
    state.counters["clone_fixed_pairs_begun"] = static_cast<double>(replay.clone.fixedPairsBegun());
}
BENCHMARK(BM_RunningFrames_Raw)->Iterations(kFrames)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
