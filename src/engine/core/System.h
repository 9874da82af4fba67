// An engine module that takes part in the frame (physics, skeletons, rendering, audio, input, services).
// The engine calls every system at each stage of the frame, in the order of `order()` (lower first).
#pragma once

namespace engine {

class Engine;

class System {
public:
    virtual ~System() = default;
    /// Lower runs first within a stage.
    virtual int order() const { return 0; }
    /// Stage 1: input and window events, queued service events.
    virtual void beginFrame(Engine&) {}
    /// Stage 2, once per fixed step after the fixed-update hooks: `dt` is the step in game seconds.
    virtual void fixedStep(Engine&, float /*dt*/) {}
    /// Stage 3, after the update hooks, scheduled calls and routines.
    virtual void afterUpdate(Engine&) {}
    /// Stage 4: animations pose, ragdolls drive bones.
    virtual void animate(Engine&, float /*dt*/) {}
    /// Stage 6: draw and present (after late update).
    virtual void render(Engine&) {}
    /// Stage 7, before deferred destruction.
    virtual void endFrame(Engine&) {}
    /// The application went to the background (true) or came back.
    virtual void applicationPause(Engine&, bool /*paused*/) {}
};

}  // namespace engine
