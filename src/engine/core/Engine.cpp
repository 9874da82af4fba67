/*
 * Runs frames, scene loads and object lifetimes over one shared set of entity and component lists.
 * Creation links objects into the lists; destruction just marks them, and flushDestroyed later
 * runs their last hooks and frees them, so code in the middle of a frame can still hold raw
 * pointers. A component goes from awake to enable to a queued start, and the per-frame hooks skip
 * it until start has run. While a load is spread over frames, step runs a slice of it in place of
 * a frame.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Log.h"

namespace engine {

namespace {
// More steps than this in one frame means the game cannot keep up; dropping the rest keeps the frame bounded
// (1/3 s at the 0.006 s slow-motion step is 56 steps).
constexpr int kMaxFixedStepsPerFrame = 64;
// Below this a fixed step would stall the loop.
constexpr float kMinFixedStep = 0.0001f;
}  // namespace

Engine::Engine(uint64_t seed) : random_(seed) {}

Engine::~Engine() {
    // A load cut short (the run stopped during it) leaves its entities to be destroyed like any others.
    load_.reset();
    // Marking the roots is enough, as markDestroying walks down to the children. Unlike
    // unloadScene, this does not spare entities that are kept alive.
    for (Entity* root : std::vector<Entity*>(roots_)) markDestroying(*root);
    flushDestroyed();
    // A coroutine handle does not free its frame when it goes out of scope, so the ones still held
    // are destroyed by hand.
    for (RunningRoutine& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    scheduled_.clear();
    // Systems go last: components' onDestroy may still talk to them.
    while (!systems_.empty()) systems_.pop_back();
}

// ---------------------------------------------------------------- entities

Entity* Engine::createEntity(std::string name, Entity* parent) {
    auto owned = std::unique_ptr<Entity>(new Entity(*this, std::move(name)));
    Entity* e = owned.get();
    entities_.push_back(std::move(owned));
    e->parent_ = parent;
    (parent ? parent->children_ : roots_).push_back(e);
    // Under an inactive parent the new entity starts inactive: lookups by name or tag pass it by,
    // and its components do not awake yet.
    e->activeInHierarchy_ = !parent || parent->activeInHierarchy_;
    return e;
}

Entity* Engine::instantiate(const Template& tpl, Vec3 position, float rotation, Entity* parent) {
    // Held over the placement too, so that awake hooks already see the final position and
    // rotation.
    holdActivation();
    Entity* e = tpl.build(*this, parent);
    if (e) {
        e->setPosition(position);
        e->setRotation(rotation);
    }
    releaseActivation();
    // The release may have run awake hooks, and one of them may have destroyed the new entity; the
    // caller then gets null.
    return e && !e->isDestroying() ? e : nullptr;
}

Entity* Engine::instantiate(const TemplateRef& tpl, Vec3 position, float rotation, Entity* parent) {
    if (!tpl) {
        Log::error("instantiate: no template");
        return nullptr;
    }
    return instantiate(*tpl, position, rotation, parent);
}

void Engine::destroy(Entity* entity, float delaySeconds) {
    if (!entity || entity->destroying_) return;
    // The delayed call holds a Ref, so an entity destroyed in the meantime makes it do nothing.
    // Its null owner marks it as the engine's own, which keeps flushDestroyed from dropping it. A
    // zero or negative delay marks the entity at once.
    if (delaySeconds > 0) {
        Ref<Entity> target(entity);
        schedule(nullptr, "destroy", delaySeconds, [this, target] {
            if (Entity* e = target.get()) destroy(e);
        });
        return;
    }
    markDestroying(*entity);
}

void Engine::destroy(Component* component) {
    if (!component || component->destroying_) return;
    component->destroying_ = true;
    component->markDead();
    anyDestroyed_ = true;
    ++destructions_;
}

// Hides the whole subtree from lookups at once but frees nothing. A branch marked earlier is
// skipped, so each entity adds to the destruction count a single time.
void Engine::markDestroying(Entity& e) {
    if (e.destroying_) return;
    ++destructions_;
    e.destroying_ = true;
    e.activeInHierarchy_ = false;
    e.markDead();
    for (auto& c : e.components_) {
        c->destroying_ = true;
        c->markDead();
    }
    for (Entity* child : e.children_) markDestroying(*child);
    anyDestroyed_ = true;
}

void Engine::keepAlive(Entity* entity) {
    if (!entity || entity->destroying_) return;
    // unloadScene looks at the flag of root entities alone, so a child has to become a root for
    // the flag to count.
    if (entity->parent_) entity->setParent(nullptr, true);
    entity->keepAlive_ = true;
}

Entity* Engine::findWithTag(std::string_view tag) const {
    for (const auto& e : entities_)
        if (e->activeInHierarchy_ && e->tag_ == tag) return e.get();
    return nullptr;
}

std::vector<Entity*> Engine::findAllWithTag(std::string_view tag) const {
    std::vector<Entity*> out;
    for (const auto& e : entities_)
        if (e->activeInHierarchy_ && e->tag_ == tag) out.push_back(e.get());
    return out;
}

Entity* Engine::find(std::string_view name) const {
    for (const auto& e : entities_)
        if (e->activeInHierarchy_ && e->name_ == name) return e.get();
    return nullptr;
}

size_t Engine::entityCount() const {
    return static_cast<size_t>(
        std::count_if(entities_.begin(), entities_.end(), [](const auto& e) { return !e->destroying_; }));
}

void Engine::takeMovedEntities(std::vector<Entity*>& out) {
    // The swap also hands the caller's old storage back for the next round of moves. Clearing the
    // flags lets the same entities be listed again.
    out.clear();
    out.swap(moved_);
    for (Entity* e : out) e->listedMoved_ = false;
}

// `fn` runs inside loops over the live vectors, so it must not create entities or add components:
// growth would invalidate the iteration.
void Engine::forEachComponent(const std::function<void(Component&)>& fn) const {
    for (const auto& e : entities_)
        if (!e->destroying_)
            for (const auto& c : e->components_)
                if (!c->destroying_) fn(*c);
}

// ---------------------------------------------------------------- lifecycle

void Engine::registerComponent(Component& c) {
    // The hook bits are read here, once per component, so a type's hooks must be complete before
    // its first component is made. Trigger and collision hooks have no list here.
    uint32_t hooks = c.type_->hooks;
    if (hooks & kHookUpdate) updateList_.push_back(&c);
    if (hooks & kHookLateUpdate) lateList_.push_back(&c);
    if (hooks & kHookFixedUpdate) fixedList_.push_back(&c);
    if (hooks & kHookGui) guiList_.push_back(&c);
    if (hooks & kHookApplicationPause) pauseList_.push_back(&c);
    if (activationHold_ > 0)
        heldComponents_.emplace_back(&c);
    else
        refreshComponent(c);
}

void Engine::releaseActivation() {
    // With a count of 2 this lowers it to 1 and returns; the outermost release goes on. A release
    // without a hold is ignored and does not take the count below zero.
    if (activationHold_ == 0 || --activationHold_ > 0) return;
    std::vector<Ref<Component>> held;
    // Taken out first, because an awake hook may hold and release again, for instance by
    // instantiating a template, and that inner release must find just its own components.
    held.swap(heldComponents_);
    for (const Ref<Component>& ref : held)
        if (Component* c = ref.get()) refreshComponent(*c);
}

void Engine::refreshComponent(Component& c) {
    if (awakeComponent(c)) enableComponent(c);
}

// True does not mean that awake has run: under an inactive entity the hook stays due, and
// enableComponent then finds nothing to enable. The flag is set before the hook, so a refresh from
// inside the hook cannot run it twice.
bool Engine::awakeComponent(Component& c) {
    if (activationHold_ > 0 || c.destroying_) return false;
    Entity& e = *c.entity_;
    if (e.activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.awake();
        if (c.destroying_) return false;
    }
    return true;
}

// Compares the wanted state with the one last announced, so repeated calls do not repeat a hook.
// Start is queued once: a component disabled and enabled again before its start keeps its one
// place in the queue.
void Engine::enableComponent(Component& c) {
    Entity& e = *c.entity_;
    bool want = c.enabled_ && e.activeInHierarchy_ && !c.destroying_;
    if (want && !c.enabledState_) {
        c.enabledState_ = true;
        c.onEnable();
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    } else if (!want && c.enabledState_) {
        c.enabledState_ = false;
        c.onDisable();
    }
}

void Engine::continueAwake(Component& owner, std::function<void()> piece) {
    // `awaking` is set just while the awake hook itself runs. A piece that calls this in turn
    // therefore finds it null and has its own piece run at once, inside itself.
    if (load_ && load_->awaking == &owner)
        load_->pieces.push_back(std::move(piece));
    else
        piece();
}

void Engine::runStarts() {
    // Components created by a start hook start in the same pass, before any update sees them.
    for (int pass = 0; pass < 8 && !startQueue_.empty(); ++pass) {
        // The swap leaves an empty queue for start hooks to add to. What is still queued after
        // eight passes waits for the next frame, which bounds a chain of components that create
        // each other.
        std::vector<Component*> queue;
        queue.swap(startQueue_);
        for (Component* c : queue) {
            // Cleared before the checks, so that a component skipped for being disabled can be
            // queued again by enableComponent.
            c->startQueued_ = false;
            if (c->destroying_ || c->started_) continue;
            if (!c->enabledState_) continue;  // starts when it is next enabled
            c->started_ = true;
            c->start();
        }
    }
}

void Engine::runHook(uint32_t hook) {
    std::vector<Component*>& list = hook == kHookUpdate        ? updateList_
                                    : hook == kHookLateUpdate  ? lateList_
                                    : hook == kHookFixedUpdate ? fixedList_
                                                               : guiList_;
    // Index loop up to the size at entry: hooks may append (new components wait for their start).
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        // Checked right before the call, since an earlier hook in this pass may have disabled or
        // destroyed the component. Disabled ones stay in the list.
        if (c->destroying_ || !c->started_ || !c->enabledState_) continue;
        switch (hook) {
            case kHookUpdate: c->update(); break;
            case kHookLateUpdate: c->lateUpdate(); break;
            case kHookFixedUpdate: c->fixedUpdate(); break;
            default: break;
        }
    }
}

void Engine::runGuiPass(Gui& gui) {
    size_t n = guiList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = guiList_[i];
        if (c->destroying_ || !c->started_ || !c->enabledState_) continue;
        c->onGui(gui);
    }
}

void Engine::setApplicationPaused(bool paused) {
    // A hook of the running load may call this; finishing the load from inside itself would
    // re-enter runSceneLoad, hence the test.
    if (!inSceneLoad_) finishSceneLoad();
    for (auto& [type, s] : systems_) s->applicationPause(*this, paused);
    size_t n = pauseList_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = pauseList_[i];
        // Having awoken is enough: disabled components and those not yet started are told as well.
        if (!c->destroying_ && c->awoken_) c->onApplicationPause(paused);
    }
}

void Engine::flushDestroyed() {
    // Hooks of dying objects may destroy more; each round frees what the previous one marked.
    for (int round = 0; anyDestroyed_ && round < 64; ++round) {
        // Cleared before the hooks, so that a destruction they ask for sets it again and brings
        // another round. Anything left after 64 rounds stays marked for the next flush.
        anyDestroyed_ = false;
        // Collected before any hook runs, because hooks may create entities and so move the
        // vectors being walked.
        std::vector<Component*> dying;
        for (const auto& e : entities_)
            for (const auto& c : e->components_)
                if (c->destroying_) dying.push_back(c.get());
        // With no destruction asked for by the hooks below, every dying component is in `dying`, and the
        // frees need not look each one up there (a scene's unload frees thousands).
        const uint64_t destructionsBefore = destructions_;
        for (Component* c : dying) {
            stopRoutines(c, 0);
            if (c->enabledState_) {
                // The state flags are cleared before the hooks. A component whose entity must wait
                // for another round is collected again then, and would otherwise get onDisable and
                // onDestroy twice.
                c->enabledState_ = false;
                c->onDisable();
            }
            if (c->awoken_) {
                c->awoken_ = false;
                c->onDestroy();
            }
        }
        // If the count was 12 before the hooks and is 12 after them, the destroying flag alone
        // proves that a component had its last hooks. At 13, something was marked in between, and
        // each one is searched for in `dying`.
        const bool onlyDying = destructions_ == destructionsBefore;
        auto inDying = [&](const Component* c) {
            return c->destroying_ && (onlyDying || std::find(dying.begin(), dying.end(), c) != dying.end());
        };
        auto gone = [](Component* c) { return c->destroying_; };
        // The lists hold raw pointers, so the entries must go before the memory does.
        for (auto* list : {&updateList_, &lateList_, &fixedList_, &guiList_, &pauseList_, &startQueue_})
            std::erase_if(*list, gone);
        std::erase_if(heldComponents_, [](const Ref<Component>& r) { return !r; });

        for (const auto& e : entities_) {
            // The components of a dying entity are not freed one by one here; they go with the
            // entity below.
            if (e->destroying_) continue;
            std::erase_if(e->children_, [](Entity* child) { return child->destroying_; });
            std::erase_if(e->components_,
                          [&](const std::unique_ptr<Component>& c) { return inDying(c.get()); });
        }
        std::erase_if(roots_, [](Entity* r) { return r->destroying_; });
        // An entity marked during this round's hooks keeps its memory until the next round.
        auto freed = [&](const Entity& e) {
            if (!e.destroying_) return false;
            for (const auto& c : e.components_)
                if (!inDying(c.get())) return false;
            return true;
        };
        // In one pass before the frees: an unload frees thousands of entities, many of them just moved.
        std::erase_if(moved_, [&](Entity* e) { return freed(*e); });
        std::erase_if(entities_, [&](const std::unique_ptr<Entity>& e) { return freed(*e); });
    }
    // An engine-owned call has a null owner as well, so the flag is what tells it from a call
    // whose owner has died.
    std::erase_if(scheduled_, [](const Scheduled& s) { return !s.engineOwned && !s.owner; });
}

// ---------------------------------------------------------------- scheduled calls and routines

void Engine::schedule(Component* owner, std::string name, float delaySeconds, std::function<void()> call) {
    // At game time 10 a delay of 0.5 gives a due time of 10.5, and a delay of -1 gives 10. The
    // sequence number keeps calls with equal due times in the order they were made.
    scheduled_.push_back({Ref<Component>(owner), owner == nullptr, std::move(name),
                          time_.time + std::max(0.0f, delaySeconds), scheduleSeq_++, std::move(call)});
}

void Engine::cancelScheduled(const Component* owner, std::string_view name, bool all) {
    std::erase_if(scheduled_, [&](const Scheduled& s) {
        return !s.engineOwned && s.owner.get() == owner && (all || s.name == name);
    });
}

bool Engine::hasScheduled(const Component* owner, std::string_view name) const {
    for (const Scheduled& s : scheduled_)
        if (!s.engineOwned && s.owner.get() == owner && s.name == name) return true;
    return false;
}

void Engine::runScheduled() {
    // Due calls are moved out before any runs, so they may schedule more without disturbing the
    // loop. One scheduled with no delay from here runs in the next frame.
    std::vector<Scheduled> due;
    std::erase_if(scheduled_, [&](Scheduled& s) {
        if (s.due > time_.time) return false;
        due.push_back(std::move(s));
        return true;
    });
    // Due times 2.0 (seq 7), 2.0 (seq 5) and 1.9 (seq 9) run as 9, 5, 7.
    std::sort(due.begin(), due.end(),
              [](const Scheduled& a, const Scheduled& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    for (Scheduled& s : due) {
        if (!s.engineOwned && !s.owner) continue;
        s.call();
    }
}

RoutineId Engine::addRoutine(Component& owner, Routine routine) {
    // Ids start at 1, which leaves 0 to mean no routine here and all of the owner's routines in
    // stopRoutines.
    if (routine.done()) return 0;
    RunningRoutine r{nextRoutineId_++, Ref<Component>(&owner), routine.release(), {}, 0, time_.frameCount};
    armRoutine(r);
    routines_.push_back(std::move(r));
    return routines_.back().id;
}

// Moves the wait out of the promise and fixes when it ends. Armed inside the step of frame 10, a
// next-frame wait resumes in frame 11; armed between steps, with the count already at 10, it
// stores 9 and resumes in frame 10.
void Engine::armRoutine(RunningRoutine& r) {
    r.wait = std::move(r.handle.promise().wait);
    r.handle.promise().wait = {};
    // Suspended between frames, the coming frame is already the next one.
    r.startFrame = inStep_ ? time_.frameCount : time_.frameCount - 1;
    switch (r.wait.kind) {
        case RoutineWait::Kind::GameSeconds: r.due = time_.time + r.wait.seconds; break;
        // Real-time waits use the unscaled clock, so they run on while game time is slowed or
        // held.
        case RoutineWait::Kind::RealSeconds: r.due = time_.unscaledTime + r.wait.seconds; break;
        default: r.due = 0; break;
    }
}

void Engine::stopRoutines(const Component* owner, RoutineId id) {
    for (RunningRoutine& r : routines_) {
        if (!r.handle || r.owner.get() != owner || (id != 0 && r.id != id)) continue;
        // A routine that stops itself is freed once it has suspended, not while it runs.
        if (r.id == runningRoutine_) {
            // An empty owner is the signal: runRoutines sees it after the resume and destroys the
            // frame.
            r.owner.reset();
            continue;
        }
        // The entry stays with an empty handle, because runRoutines may be walking the vector by
        // index; it erases such entries at its end.
        r.handle.destroy();
        r.handle = {};
    }
}

void Engine::runRoutines() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (!routines_[i].handle) continue;
        Component* owner = routines_[i].owner.get();
        // An inactive entity ends its routines for good; they do not resume when it is active
        // again. Disabling just the component leaves them running.
        if (!owner || !owner->entity_->activeInHierarchy_) {
            routines_[i].handle.destroy();
            routines_[i].handle = {};
            continue;
        }
        const RunningRoutine& r = routines_[i];
        bool ready = false;
        switch (r.wait.kind) {
            case RoutineWait::Kind::NextFrame: ready = time_.frameCount > r.startFrame; break;
            case RoutineWait::Kind::GameSeconds: ready = time_.time >= r.due; break;
            case RoutineWait::Kind::RealSeconds: ready = time_.unscaledTime >= r.due; break;
            case RoutineWait::Kind::Until:
                // The condition is not asked before the next frame, and without one this acts as a
                // next-frame wait.
                ready = time_.frameCount > r.startFrame && (!r.wait.condition || r.wait.condition());
                break;
        }
        if (!ready) continue;
        // Copied out because `r` may dangle once the resumed code adds a routine.
        Routine::Handle h = r.handle;
        runningRoutine_ = r.id;
        h.resume();
        runningRoutine_ = 0;
        // The vector may have grown during the resume; index again.
        RunningRoutine& after = routines_[i];
        if (h.done() || !after.owner) {
            h.destroy();
            after.handle = {};
        } else {
            armRoutine(after);
        }
    }
    std::erase_if(routines_, [](const RunningRoutine& r) { return !r.handle; });
}

// ---------------------------------------------------------------- scenes

void Engine::unloadScene() {
    for (Entity* root : std::vector<Entity*>(roots_))
        if (!root->keepAlive_) markDestroying(*root);
    // Frees the old scene before the new one has any entity, so its last hooks do not meet the new
    // scene's objects.
    flushDestroyed();
}

namespace {
/// A whole scene built by a SceneLoader in one piece.
class OnePieceBuild final : public SceneBuild {
public:
    OnePieceBuild(Engine& engine, std::string name, const Engine::SceneLoader& loader)
        : engine_(engine), name_(std::move(name)), loader_(loader) {}
    bool buildNext() override {
        // A refused load ends the build as well; the result is kept for succeeded().
        ok_ = loader_(engine_, name_);
        return true;
    }
    bool succeeded() const override { return ok_; }

private:
    Engine& engine_;
    std::string name_;
    Engine::SceneLoader loader_;
    bool ok_ = false;
};
}  // namespace

void Engine::setSceneLoader(SceneLoader loader) {
    // Wraps the loader as a builder, so both ways of loading a scene deal with builders alone.
    sceneBuilder_ = [loader = std::move(loader)](Engine& e, const std::string& name) -> std::unique_ptr<SceneBuild> {
        return std::make_unique<OnePieceBuild>(e, name, loader);
    };
}

std::unique_ptr<SceneBuild> Engine::replaceScene(const std::string& name) {
    // The old scene goes before anything is known of the new one. On failure the engine is left
    // with the kept entities, and sceneName_ already holds the new name.
    unloadScene();
    sceneName_ = name;
    if (!sceneBuilder_) {
        Log::error("no scene loader: cannot load scene '" + name + "'");
        return nullptr;
    }
    return sceneBuilder_(*this, name);
}

bool Engine::loadSceneNow(const std::string& name) {
    if (!inSceneLoad_) finishSceneLoad();
    std::unique_ptr<SceneBuild> build = replaceScene(name);
    if (!build) return false;
    holdActivation();
    while (!build->buildNext()) {
    }
    releaseActivation();
    return build->succeeded();
}

void Engine::finishSceneLoad() {
    if (load_) runSceneLoad(0);
}

// The budget is tested after a piece, so each call gets at least one done. With 0.1 ms and pieces
// of 0.04 ms, the tests see 0.04, 0.08 and 0.12, and the call returns after the third.
void Engine::runSceneLoad(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begin = Clock::now();
    // The pieces belong to the frame that asked for the load: routines started by an awake hook count
    // from that frame, as they would had the load run at its end.
    inStep_ = true;
    inSceneLoad_ = true;
    SceneLoad& load = *load_;
    bool done = false;
    while (!done) {
        switch (load.stage) {
            case SceneLoad::Stage::Unload:
                load.build = replaceScene(load.name);
                if (!load.build) {
                    done = true;
                    break;
                }
                // This hold lasts across calls until the last build piece, so no component awakes
                // in a half-built scene.
                holdActivation();
                load.stage = SceneLoad::Stage::Build;
                break;
            case SceneLoad::Stage::Build:
                // The break leaves the switch alone; the budget test below decides whether another
                // piece follows in this call.
                if (!load.build->buildNext()) break;
                // As releaseActivation does, but the components awake over the coming slices.
                if (--activationHold_ == 0) load.held.swap(heldComponents_);
                load.stage = SceneLoad::Stage::Awake;
                break;
            case SceneLoad::Stage::Awake: {
                // If component A hands on two pieces, the turns are: awake A, first piece, second
                // piece, enable A, awake B. The budget may end the call between any two of them.
                if (load.continuing) {
                    if (load.nextPiece < load.pieces.size()) {
                        std::function<void()> piece = std::move(load.pieces[load.nextPiece++]);
                        // When the owner has died, the remaining pieces are still counted through
                        // but not run.
                        if (load.owner) piece();
                        break;
                    }
                    load.continuing = false;
                    load.pieces.clear();
                    load.nextPiece = 0;
                    if (Component* c = load.owner.get()) enableComponent(*c);
                    load.owner.reset();
                    break;
                }
                if (load.nextHeld == load.held.size()) {
                    done = true;
                    break;
                }
                Component* c = load.held[load.nextHeld++].get();
                if (!c) break;
                load.awaking = c;
                bool awoken = awakeComponent(*c);
                load.awaking = nullptr;
                if (!load.pieces.empty()) {
                    load.continuing = true;
                    // An empty owner, for a component destroyed in its own awake, drops its pieces
                    // and the enabling after them.
                    load.owner = awoken ? Ref<Component>(c) : Ref<Component>();
                } else if (awoken) {
                    enableComponent(*c);
                }
                break;
            }
        }
        if (!done && budgetSeconds > 0 &&
            std::chrono::duration<double>(Clock::now() - begin).count() >= budgetSeconds)
            break;
    }
    inSceneLoad_ = false;
    if (!done) {
        // Between slices the engine counts as outside a step, which matters for the start frame of
        // routines added there.
        inStep_ = false;
        return;
    }
    load_.reset();
    // Closes the frame that asked for the load, which step left open.
    finishFrame();
}

// ---------------------------------------------------------------- the frame

void Engine::runFixedSteps() {
    // Time not used up carries over: with steps of 0.02 s, a frame of 0.05 s runs two and leaves
    // 0.01 s for the next.
    fixedAccumulator_ += time_.deltaTime;
    float frameDelta = time_.deltaTime;
    int steps = 0;
    // 1e-7 s of slack absorbs rounding so that three 1/60 s frames hold exactly 2.5 steps of 0.02 s.
    while (fixedAccumulator_ + 1e-7 >= std::max(kMinFixedStep, time_.fixedDeltaTime)) {
        float dt = std::max(kMinFixedStep, time_.fixedDeltaTime);
        if (++steps > kMaxFixedStepsPerFrame) {
            // Reached on the 65th step, after 64 have run; the time still owed is dropped rather
            // than carried over.
            fixedAccumulator_ = 0;
            break;
        }
        fixedAccumulator_ -= dt;
        time_.inFixedStep = true;
        // Fixed-update hooks read the step length as their delta time; the frame's own value is
        // put back afterwards for the later stages.
        time_.deltaTime = dt;
        runHook(kHookFixedUpdate);
        for (auto& [type, s] : systems_) s->fixedStep(*this, dt);
        time_.inFixedStep = false;
        time_.deltaTime = frameDelta;
    }
    // The slack can run a step slightly early: 0.01999995 s held, less 0.02, leaves -0.00000005,
    // which is set to zero.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Engine::step(double realSeconds) {
    if (load_) {
        runSceneLoad(loadSlice_);
        return;
    }
    if (realSeconds < 0) realSeconds = 0;
    inStep_ = true;
    resources_.update(time_.frameCount);
    time_.unscaledDeltaTime = static_cast<float>(realSeconds);
    time_.unscaledTime += realSeconds;
    // With 0.5 s of real time, a maximum of 0.1 and a time scale of 0.5, game time moves by 0.05 s
    // while the unscaled clock moves by the full 0.5.
    time_.deltaTime = std::min(static_cast<float>(realSeconds), time_.maximumDeltaTime) * time_.timeScale;
    // A hold covers whole frames: with 0.01 s left, a frame of 0.016 s still stands still, and
    // game time moves again in the next one.
    time_.held = time_.heldSeconds > 0;
    if (time_.held) {
        time_.heldSeconds = std::max(0.0f, time_.heldSeconds - static_cast<float>(realSeconds));
        time_.deltaTime = 0;
    }
    time_.time += time_.deltaTime;

    for (auto& [type, s] : systems_) s->beginFrame(*this);  // 1
    runFixedSteps();                                         // 2
    runStarts();                                             // 3
    runHook(kHookUpdate);
    runScheduled();
    runRoutines();
    for (auto& [type, s] : systems_) s->afterUpdate(*this);
    for (auto& [type, s] : systems_) s->animate(*this, time_.deltaTime);  // 4
    runHook(kHookLateUpdate);                                             // 5
    for (auto& [type, s] : systems_) s->render(*this);                   // 6
    for (auto& [type, s] : systems_) s->endFrame(*this);                 // 7
    flushDestroyed();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        // Emptied before the load, because a hook of the new scene may ask for another scene; that
        // request then waits for a later frame.
        pendingScene_.clear();
        if (loadSlice_ > 0 && sceneBuilder_) {
            // Begun by the next call: this frame's own work stays as short as any other frame's.
            load_ = std::make_unique<SceneLoad>();
            load_->name = std::move(name);
            // Returns without finishFrame, so the frame count does not move until runSceneLoad has
            // finished the load.
            inStep_ = false;
            return;
        }
        loadSceneNow(name);
    }
    finishFrame();
}

void Engine::finishFrame() {
    ++time_.frameCount;
    inStep_ = false;
}

}  // namespace engine
