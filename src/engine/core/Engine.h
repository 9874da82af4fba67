// The engine: owns the scene's entities, the clocks, the systems and the frame.
//
// `step(realSeconds)` is the whole frame, shared by windowed and headless runs. It first completes the
// background loads asked for in earlier frames (so every stage of the frame sees them done) and advances
// the clocks, then:
//   1. systems' beginFrame (input, window and service events)
//   2. fixed steps on scaled time: fixed-update hooks, then systems' fixedStep (physics and its events)
//   3. start hooks, update hooks, due scheduled calls, routines resumed, systems' afterUpdate
//   4. systems' animate (skeletons)
//   5. late-update hooks (the camera follow)
//   6. systems' render (world, UI, GUI pass, present)
//   7. systems' endFrame, deferred destruction, a pending scene load
//
// A scene load asked for during a frame completes that frame. With `setSceneLoadSlice` it is spread over the
// next calls of `step` instead, a bounded amount of work each (the old scene's destruction, then the new one
// built a piece at a time, then its components awoken a few at a time in creation order). Those calls run
// no stage of the frame and move no clock, frame count or fixed step: to the game the load still happens at
// the end of the frame that asked for it, and the frame after it sees the whole scene awake.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Entity.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/System.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"

namespace engine {

/// Work per slice of a scene load spread over frames (Engine::setSceneLoadSlice), seconds: a tenth of a
/// millisecond, so that with the piece that overruns it (the largest, a segment placed, takes about half a
/// millisecond here) a slice stays under a millisecond even on a busy machine.
inline constexpr double kSceneLoadSlice = 0.1e-3;

/// A scene being built into the engine one piece at a time. The engine holds activation while it builds, so
/// a piece creates entities and components but runs no hook.
class SceneBuild {
public:
    virtual ~SceneBuild() = default;
    /// Builds the next piece; true once nothing is left to build (the scene is whole, or has failed).
    virtual bool buildNext() = 0;
    /// Once built: false when the scene could not be built; the build has then logged why and destroyed
    /// what it made.
    virtual bool succeeded() const = 0;
};

class Engine {
public:
    /// Builds a scene into the engine in one go; returns false (after logging why) when the scene cannot load.
    using SceneLoader = std::function<bool(Engine&, const std::string& sceneName)>;
    /// Starts building a scene in pieces (see SceneBuild); null when it cannot even begin (after logging why).
    using SceneBuilder = std::function<std::unique_ptr<SceneBuild>(Engine&, const std::string& sceneName)>;

    explicit Engine(uint64_t seed = 5489u);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- Entities ----
    /// A new, active, empty entity under `parent` (null: a root); its components awake as they are added.
    Entity* createEntity(std::string name = "Entity", Entity* parent = nullptr);
    /// Copies a template under `parent` at world `position` and `rotation` (degrees); components awake once
    /// the whole copy exists. Null for a null template.
    Entity* instantiate(const Template& tpl, Vec3 position, float rotation = 0, Entity* parent = nullptr);
    Entity* instantiate(const TemplateRef& tpl, Vec3 position, float rotation = 0, Entity* parent = nullptr);
    /// Destroys the entity and its descendants: at once for lookups and Refs, hooks and memory at frame end.
    /// With a delay (game seconds) it happens later; destroying twice is harmless.
    void destroy(Entity* entity, float delaySeconds = 0);
    void destroy(Component* component);
    /// Keeps a root entity (and its descendants) through scene loads.
    void keepAlive(Entity* entity);

    /// First active entity with this tag, in creation order, or null.
    Entity* findWithTag(std::string_view tag) const;
    /// Every active entity with this tag, in creation order.
    std::vector<Entity*> findAllWithTag(std::string_view tag) const;
    /// First active entity with this name, or null.
    Entity* find(std::string_view name) const;
    /// Live root entities in order.
    const std::vector<Entity*>& roots() const { return roots_; }
    /// Number of entities not destroyed.
    size_t entityCount() const;

    // ---- Scenes ----
    /// A loader that builds a whole scene at once; a load with it is never spread over calls of `step`.
    void setSceneLoader(SceneLoader loader);
    void setSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
    /// Replaces the scene at the end of this frame: every entity not kept alive is destroyed first.
    void loadScene(std::string name) { pendingScene_ = std::move(name); }
    /// Replaces the scene now (start-up and tests); false when the loader refuses. A load spread over
    /// frames that is under way completes first (its hooks run), unless this is called from one of them.
    bool loadSceneNow(const std::string& name);
    /// Name of the scene loaded last.
    const std::string& sceneName() const { return sceneName_; }
    /// Seconds of work one call of `step` may give to a scene load asked for in an earlier frame (its last
    /// piece may overrun them); 0, the default: the load completes within the frame that asked for it.
    void setSceneLoadSlice(double seconds) { loadSlice_ = std::max(0.0, seconds); }
    /// True while a scene load is spread over calls of `step`: those calls run only its pieces.
    bool sceneLoading() const { return load_ != nullptr; }
    /// Completes a scene load under way now (nothing when there is none).
    void finishSceneLoad();

    // ---- Time and services ----
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Resources& resources() { return resources_; }
    /// Frames per second the frame loop aims for (-1: as fast as possible).
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    int targetFrameRate() const { return targetFrameRate_; }

    // ---- Systems ----
    template <class S, class... Args>
    S& addSystem(Args&&... args);
    /// The system of type S, or null.
    template <class S>
    S* findSystem() const;
    /// The system of type S; it must exist.
    template <class S>
    S& system() const { return *findSystem<S>(); }

    // ---- The frame ----
    /// Runs one frame of `realSeconds` of real time; while a scene load is spread over frames
    /// (sceneLoading), a slice of that load instead, and `realSeconds` is not counted.
    void step(double realSeconds);
    /// Tells every component and system that the application went to the background or came back; a scene
    /// load under way completes first, so that every component of the new scene hears it.
    void setApplicationPaused(bool paused);
    /// Runs every active component's onGui hook (called by the renderer during stage 6).
    void runGuiPass(Gui& gui);
    /// Schedules `call` after `delaySeconds` of game time, owned by `owner` (null: by the engine).
    void schedule(Component* owner, std::string name, float delaySeconds, std::function<void()> call);

    /// While held (counted), new components do not awake or enable; the last release runs those hooks for
    /// all of them in creation order. Scene and template builders hold it so awake sees complete data.
    void holdActivation() { ++activationHold_; }
    void releaseActivation();
    /// Runs `piece` as part of `owner`'s awake hook, which calls this: at once, or, while a scene load spread
    /// over frames awakes `owner`, as a piece of that load of its own. The pieces run in the order given, all
    /// before `owner` is enabled and before the next component awakes, so the game sees the same order of
    /// everything as if they had run at once; those of an owner destroyed meanwhile are dropped. A hook with
    /// long work (assembling a level) hands it on in pieces so that no slice of a load is long.
    void continueAwake(Component& owner, std::function<void()> piece);

    /// Calls `fn` for every live component (tests, validation, the debug overlay).
    void forEachComponent(const std::function<void(Component&)>& fn) const;
    /// Moves into `out` (replacing what it held) the entities whose own transform or layer changed since
    /// the last call, each once, in the order of their first change; freed entities leave the list. One
    /// reader: the physics system mirrors transforms from it instead of looking at every entity each step.
    void takeMovedEntities(std::vector<Entity*>& out);
    /// Grows with every destruction asked for (an entity with its descendants, or a component): a system
    /// that must notice the dying before the frame's end compares it with the value it last saw.
    uint64_t destructions() const { return destructions_; }

private:
    friend class Entity;
    friend class Component;

    struct Scheduled {
        Ref<Component> owner;
        bool engineOwned;
        std::string name;
        double due;
        uint64_t seq;
        std::function<void()> call;
    };
    struct RunningRoutine {
        RoutineId id;
        Ref<Component> owner;
        Routine::Handle handle;
        RoutineWait wait;
        double due;
        int64_t startFrame;
    };

    void refreshComponent(Component& c);
    /// The two halves of refreshComponent: awake if due (false when the component is not to be enabled now:
    /// activation held, or destroyed), then enable or disable as its flags say.
    bool awakeComponent(Component& c);
    void enableComponent(Component& c);
    void refreshTree(Entity& e);
    void registerComponent(Component& c);
    void markDestroying(Entity& e);
    void flushDestroyed();
    void runFixedSteps();
    void runStarts();
    void runHook(uint32_t hook);
    void runScheduled();
    void runRoutines();
    void armRoutine(RunningRoutine& r);
    RoutineId addRoutine(Component& owner, Routine routine);
    void cancelScheduled(const Component* owner, std::string_view name, bool all);
    bool hasScheduled(const Component* owner, std::string_view name) const;
    void stopRoutines(const Component* owner, RoutineId id);
    void unloadScene();
    /// Unloads the scene and begins building `name` in its place; null (after logging why) when it cannot.
    std::unique_ptr<SceneBuild> replaceScene(const std::string& name);
    /// A scene load spread over calls of `step`.
    struct SceneLoad {
        enum class Stage { Unload, Build, Awake } stage = Stage::Unload;
        std::string name;
        std::unique_ptr<SceneBuild> build;
        std::vector<Ref<Component>> held;  // to awake, in creation order
        size_t nextHeld = 0;
        Component* awaking = nullptr;  // while its awake hook runs
        bool continuing = false;       // the last one awoken handed on pieces (continueAwake)
        Ref<Component> owner;          // ... this one, to be enabled after them
        std::vector<std::function<void()>> pieces;
        size_t nextPiece = 0;
    };
    /// Runs pieces of the load under way for about `budgetSeconds` (0: to its end); when it ends, so does
    /// the frame that asked for it.
    void runSceneLoad(double budgetSeconds);
    void finishFrame();

    Time time_;
    Random random_;
    Resources resources_;
    int targetFrameRate_ = -1;
    double fixedAccumulator_ = 0;

    std::vector<std::unique_ptr<Entity>> entities_;  // creation order; destroyed ones freed at frame end
    std::vector<Entity*> roots_;
    std::vector<Entity*> moved_;  // see takeMovedEntities
    uint64_t destructions_ = 0;
    std::vector<Component*> updateList_, lateList_, fixedList_, guiList_, pauseList_;
    std::vector<Component*> startQueue_;
    std::vector<std::unique_ptr<Component>> destroyedComponents_;
    bool anyDestroyed_ = false;
    int activationHold_ = 0;
    std::vector<Ref<Component>> heldComponents_;
    RoutineId runningRoutine_ = 0;
    bool inStep_ = false;

    std::vector<Scheduled> scheduled_;
    uint64_t scheduleSeq_ = 0;
    std::vector<RunningRoutine> routines_;
    RoutineId nextRoutineId_ = 1;

    std::vector<std::pair<std::type_index, std::unique_ptr<System>>> systems_;

    SceneBuilder sceneBuilder_;
    std::string pendingScene_;
    std::string sceneName_;
    double loadSlice_ = 0;
    std::unique_ptr<SceneLoad> load_;
    bool inSceneLoad_ = false;
};

template <class S, class... Args>
S& Engine::addSystem(Args&&... args) {
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    systems_.emplace_back(std::type_index(typeid(S)), std::move(s));
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a.second->order() < b.second->order(); });
    return ref;
}

template <class S>
S* Engine::findSystem() const {
    for (const auto& [type, s] : systems_)
        if (type == std::type_index(typeid(S))) return static_cast<S*>(s.get());
    for (const auto& [type, s] : systems_)
        if (S* d = dynamic_cast<S*>(s.get())) return d;
    return nullptr;
}

}  // namespace engine
