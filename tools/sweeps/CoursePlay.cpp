/*
 * Runs one course in a headless engine and measures how the stretches of its last segment play out
 * under a given sweep. Construction registers the preference store and ad service, builds the
 * scene, starts the run and collects the segment's START_SHOOT nodes; a stretch is then addressed
 * by its position in that list. The methods all advance or alter the same running engine and
 * nothing rewinds it, so the order of calls matters. A caller steps up to a stretch, takes its end
 * node from the measuring run, and passes that to the play that scores a candidate.
 */
#include "sweeps/CoursePlay.h"

#include <algorithm>
#include <stdexcept>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/services/Services.h"
#include "game/bullets/EnemyBullet.h"
#include "game/course/Node.h"
#include "game/course/NodeContainer.h"
#include "game/enemies/Boss.h"
#include "game/enemies/Enemy1.h"
#include "game/flow/GameController.h"
#include "game/player/EnemyInRangeCheck.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/tools/ToolEngine.h"
#include "sweeps/Hands.h"

namespace sweeps {

using engine::Entity;
using engine::Vec2;
using game::GameController;
using game::Node;

namespace {

// The ad network only has to exist: nothing here shows a video.
engine::AdSettings quietAds() { return engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}; }

// Both corners shift by the same origin, so boxes stay comparable wherever the segment was placed:
// corners (12,3) and (14,5) with origin (10,1) become (2,2) and (4,4).
Box relative(std::pair<Vec2, Vec2> bounds, Vec2 origin) {
    return {bounds.first - origin, bounds.second - origin};
}

// Frames in `seconds` of game time at the slowest the game runs (slow motion), for the loops' guards.
int framesWithin(double seconds) {
    // A slowed frame covers less game time, so more frames are needed: at a time scale of 0.5, 30
    // s would take about 3600 frames. The extra one makes up for the fraction the cast drops.
    return static_cast<int>(seconds / (CoursePlay::kFrame * game::PlayerController::kSlowMotionTimeScale)) +
           1;
}

// An enemy of the level as a play watches it: its shot back pending, its kill, a boss's hit points.
struct Watched {
    // One of the two references is set, according to isBoss; the other stays null.
    engine::Ref<game::Enemy1> enemy;
    engine::Ref<game::Boss> boss;
    bool isBoss = false;
    /// Game time at which the pending shot back fires; negative while none is pending.
    double due = -1;
    // State at the last frame watched, so a kill shows as the change from false to true and is
    // counted once.
    bool dead = false;
    /// Killed during this play.
    bool killed = false;
    // Filled for bosses only, to work out the damage at the end of the play.
    float startHP = 0;
};

}  // namespace

CoursePlay::CoursePlay(const CourseDef& def) : ads_(quietAds()) {
    engine::Prefs::use(&prefs_);
    engine::Services::use(&ads_);
    try {
        setUp(def);
    } catch (...) {
        // The store and the ad network this object holds are gone with it.
        engine_.reset();
        // A destructor does not run for an object whose constructor threw, so the registered
        // pointers to its members have to be cleared here, after the engine that may use them is
        // gone.
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Prefs::use(nullptr);
        throw;
    }
}

void CoursePlay::setUp(const CourseDef& def) {
    engine_ = std::make_unique<engine::Engine>(1);
    engine::Engine& eng = *engine_;
    game::setUpGameEngine(eng, def.roots, engine::AudioOutput::Silent);
    // Nothing is drawn, but the render system tells the skeletons what the camera sees (which decides whom
    // a frame poses) and the screens the sizes of their sprites: the atlas baked at build time, as the game
    // loads it headless.
    auto& render = eng.addSystem<engine::RenderSystem>(nullptr);
    if (auto recipes = eng.resources().resolve("sprites", {".json"}))
        render.loadAtlas(*recipes, eng.resources().resolve("sprites", {".atlas"}).value_or(""));
    eng.addSystem<engine::Input>();
    eng.addSystem<Hands>();
    // Set before the scene loads, because the level number decides whether the course is assembled
    // as a boss level.
    game::GameConstant::setCurrentLevel(def.bossArena ? GameController::kBossLevelEvery : 1);

    auto segment = eng.resources().load<engine::Template>(def.segment);
    auto start = eng.resources().load<engine::Template>(def.start);
    if (!segment) throw std::runtime_error("no template '" + def.segment + "'");
    if (!start) throw std::runtime_error("no template '" + def.start + "'");
    // The scene is built whole before anything in it wakes: the course lists are set in between, so the scene
    // controller assembles this course the way it assembles every level.
    eng.holdActivation();
    bool loaded = eng.loadSceneNow(std::string(GameController::kMainSceneName));
    controller_ = loaded ? GameController::of(eng) : nullptr;
    if (controller_) {
        controller_->world1Templates = def.bossArena ? GameController::TemplateList{start, start, start}
                                                     : GameController::TemplateList{start, segment, start};
        controller_->bossWorld1Templates = {segment};
    }
    // Released even when the load failed; the check for that comes after, so the throw never
    // leaves activation held.
    eng.releaseActivation();
    if (!controller_) throw std::runtime_error("the scene MainGame does not load");
    player_ = controller_->playerController.get();
    if (!player_ || controller_->nodeContainerObjecs.empty() || !controller_->nodeContainerObjecs.back())
        throw std::runtime_error("the course of '" + def.segment + "' was not assembled");
    // The segment under test comes last.
    segment_ = controller_->nodeContainerObjecs.back().get();
    // Only nodes whose parent is the segment count, which leaves out the aiming nodes of the start
    // segments run before it. Indices are kept because the controller's progress is compared with
    // them.
    for (size_t i = 0; i < controller_->nodeList.size(); ++i) {
        const Node* node = controller_->nodeList[i].get();
        if (node && node->entity().parent() == segment_ && node->actionType == Node::ACTION_TYPE::START_SHOOT)
            starts_.push_back(static_cast<int>(i));
    }
    controller_->startGame();
}

CoursePlay::~CoursePlay() {
    // The engine goes first, while the store and the ad service it was set up with are still
    // registered and alive.
    engine_.reset();
    engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
    engine::Prefs::use(nullptr);
}

std::string CoursePlay::startName(size_t k) const {
    return controller_->nodeList[static_cast<size_t>(starts_.at(k))]->entity().name();
}

float CoursePlay::shotDelay() const { return player_->shootDelay; }

// The state is tested before each step, so a run already heading for the node returns true without
// moving. Waiting for startAiming to drop keeps an earlier stretch's aiming out of the starting
// state. Running out of the 120 s guard also gives false.
bool CoursePlay::approach(size_t k) {
    int target = starts_.at(k);
    for (int guard = framesWithin(kStretchLimit * 4); guard > 0; --guard) {
        if (player_->IsDead || controller_->hasOutcome()) return false;
        if (controller_->count == target && !player_->startAiming) return true;
        engine_->step(kFrame);
    }
    return false;
}

// The count includes the frame of arrival: for a result of 12, stepping 11 frames leaves the run
// one frame short of the node, which is where play expects to begin.
int CoursePlay::framesToStart(size_t k) {
    const Node* start = controller_->nodeList[static_cast<size_t>(starts_.at(k))].get();
    for (int frames = 1; frames <= framesWithin(kStretchLimit); ++frames) {
        engine_->step(kFrame);
        if (player_->IsDead || controller_->hasOutcome()) return -1;
        if (player_->currentNode.get() == start) return frames;
    }
    return -1;
}

void CoursePlay::step(int frames) {
    for (int i = 0; i < frames; ++i) engine_->step(kFrame);
}

// Writes the sweep alone; the candidate's carry and reaction are applied by play.
void CoursePlay::setSweep(size_t k, const Candidate& sweep) {
    Node& node = *controller_->nodeList[static_cast<size_t>(starts_.at(k))];
    node.startDegree = sweep.startDegree;
    node.endDegree = sweep.endDegree;
    node.actionTime = sweep.actionTime;
}

SegmentShape CoursePlay::measure() {
    engine::Engine& eng = *engine_;
    SegmentShape shape;
    Vec2 origin = segment_->position().xy();
    if (const auto* container = segment_->get<game::NodeContainer>(); container && container->endPoint)
        shape.endPoint = container->endPoint->position().xy() - origin;
    for (Entity* enemy : eng.findAllWithTag("Enemy")) {
        if (const auto* body = enemy->get<engine::Collider>())
            shape.enemies.push_back({enemy->position().xy() - origin, relative(body->bounds(), origin)});
        // Switched off only after its position and bounds are read. Enemies without a collider are
        // switched off too, but leave no entry in the shape.
        enemy->setActive(false);
    }
    const engine::Collider* reach =
        player_->enemyInRangeCheck ? player_->enemyInRangeCheck->get<engine::Collider>() : nullptr;

    shape.stretches.resize(starts_.size());
    // Arrival time per stretch, -1 until its node is reached.
    std::vector<double> arrived(starts_.size(), -1);
    std::vector<const Node*> endsSeen;
    // Starting from the current node means that a node the player is already at does not count as
    // an arrival.
    const Node* last = player_->currentNode.get();
    size_t measured = 0;
    for (int guard = framesWithin(kStretchLimit * static_cast<double>(starts_.size() + 1)); guard > 0;
         --guard) {
        eng.step(kFrame);
        if (player_->IsDead || controller_->hasOutcome()) break;
        double now = eng.time().time;
        const Node* at = player_->currentNode.get();
        if (at != last && at) {
            last = at;
            // Only the first arrival is kept, so a looping arena cannot reset the clock of a
            // stretch.
            for (size_t k = 0; k < starts_.size(); ++k)
                if (at == controller_->nodeList[static_cast<size_t>(starts_[k])].get() && arrived[k] < 0)
                    arrived[k] = now;
            bool end = at->actionType == Node::ACTION_TYPE::END_SHOOT && at->entity().parent() == segment_;
            // Each end node is recorded once, at its first arrival, however often the path passes
            // it.
            if (end && reach && std::find(endsSeen.begin(), endsSeen.end(), at) == endsSeen.end()) {
                endsSeen.push_back(at);
                shape.reachAtEnds.push_back({at->entity().name(), relative(reach->bounds(), origin)});
            }
        }
        for (size_t k = 0; k < starts_.size(); ++k) {
            SegmentShape::Stretch& s = shape.stretches[k];
            // A stretch closes on the first frame without aiming after its arrival: reached at
            // 12.0 s with aiming over at 14.5 s, it lasts 2.5 s. This relies on aiming being on by
            // the frame of arrival, otherwise the duration would read 0.
            if (arrived[k] < 0 || s.endNode >= 0 || player_->startAiming) continue;
            s.duration = static_cast<float>(now - arrived[k]);
            auto it = std::find_if(controller_->nodeList.begin(), controller_->nodeList.end(),
                                   [at](const engine::Ref<Node>& n) { return n.get() == at; });
            s.endNode = static_cast<int>(it - controller_->nodeList.begin());
            ++measured;
        }
        // A boss arena loops for ever: once round it is enough.
        if (measured == starts_.size() && at && at->entity().parent() == segment_ &&
            at == controller_->nodeList.back().get())
            break;
    }
    return shape;
}

PlayResult CoursePlay::play(size_t k, const Candidate& candidate, int endNode) {
    engine::Engine& eng = *engine_;
    // The sweep, shot timer and reaction are all in place before the first step, so the stretch
    // begins with them.
    setSweep(k, candidate);
    player_->countShootDelay = candidate.carry;
    if (auto* hands = eng.findSystem<Hands>()) hands->react(candidate.reaction);
    const Node* start = controller_->nodeList[static_cast<size_t>(starts_.at(k))].get();
    const Node* end = endNode >= 0 ? controller_->nodeList[static_cast<size_t>(endNode)].get() : nullptr;

    std::vector<Watched> watched;
    // The list is taken once, before stepping. Enemies already dead enter it as dead and so are
    // not counted as kills of this play.
    eng.forEachComponent([&watched](engine::Component& c) {
        if (auto* e = dynamic_cast<game::Enemy1*>(&c))
            watched.push_back({e, nullptr, false, -1, e->IsDead, false, 0});
        if (auto* b = dynamic_cast<game::Boss*>(&c))
            watched.push_back({nullptr, b, true, -1, b->IsDead, false, b->currentHP});
    });
    std::vector<engine::Ref<Entity>> entered;

    PlayResult result;
    bool started = false, aimingOver = false, ended = false;
    double startedAt = 0, endedAt = 0;
    for (int guard = framesWithin(kStretchLimit + kSettleLimit); guard > 0; --guard) {
        eng.step(kFrame);
        ++result.frames;
        double now = eng.time().time;
        // Checked before anything else in the frame, so a death while shots settle after the end
        // is still a loss. Spared enemies and boss damage stay 0 on this path.
        if (player_->IsDead) {
            for (const Watched& w : watched) result.kills += w.killed && !w.isBoss;
            if (started) result.survived = static_cast<float>(now - startedAt);
            return result;
        }
        const Node* at = player_->currentNode.get();
        if (!started && at == start) {
            started = true;
            startedAt = now;
        }
        if (!started) continue;

        // Gathers each entity once. The ended flag is set further down, so whatever is in reach on
        // the ending frame still counts.
        if (!ended && player_->enemyInRangeCheck)
            for (const engine::Ref<Entity>& e : player_->enemyInRangeCheck->enemyInRangeList)
                if (e && std::find(entered.begin(), entered.end(), e) == entered.end()) entered.push_back(e);
        // Taken on the first frame without aiming only, since the timer may change afterwards.
        if (!aimingOver && !player_->startAiming) {
            aimingOver = true;
            result.exitCarry = player_->countShootDelay;
        }
        bool pending = false;
        for (Watched& w : watched) {
            // A dead enemy's entity goes 3 s after the kill; its reference then reads null.
            bool dead = w.isBoss ? (!w.boss || w.boss->IsDead) : (!w.enemy || w.enemy->IsDead);
            const engine::Component* c =
                w.isBoss ? static_cast<engine::Component*>(w.boss.get()) : w.enemy.get();
            bool invoking = c && c->isInvoking("shoot");
            // With no shot pending the due time is cleared, so a later shot back gets a fresh one.
            if (!invoking) w.due = -1;
            if (dead && !w.dead) {
                // With a 0.3 s delay, a shot first seen pending at 10.0 s is due at 10.3 s; a kill
                // seen at 10.25 s gives a margin of 0.05 s. The smallest margin of the play is
                // kept.
                w.dead = w.killed = true;
                // A kill before the shot it stopped: how close it was.
                if (w.due >= now) result.slack = std::min(result.slack, static_cast<float>(w.due - now));
            }
            // Set only on the first frame the shot is seen pending; setting it again each frame
            // would keep pushing the due time ahead.
            if (invoking && !dead && w.due < 0)
                w.due = now + (w.isBoss ? game::Boss::kShootBackDelay : game::Enemy1::kShootBackDelay);
            pending = pending || (invoking && !dead);
        }
        if (!ended && (at == end || controller_->hasOutcome())) {
            ended = true;
            endedAt = now;
        }
        // Until the stretch has ended, pending shots cannot decide the result.
        if (!ended) continue;
        // Enemy bullets fly at the scene's root.
        for (const Entity* e : eng.roots()) pending = pending || e->get<game::EnemyBullet>();
        // Won as soon as no shot or bullet is left, or once the settle limit has passed: after an
        // end at 20.0 s, a bullet still flying past 24.0 s no longer holds up the win.
        if (!pending || now - endedAt > kSettleLimit) {
            result.won = true;
            break;
        }
    }
    // Bosses are left out of the kills; their share shows as damage instead.
    for (const Watched& w : watched) result.kills += w.killed && !w.isBoss;
    result.survived = static_cast<float>(eng.time().time - startedAt);
    // A play that ran out of frames before its end keeps 0 for spared enemies and boss damage.
    if (!ended) return result;
    for (const engine::Ref<Entity>& e : entered) {
        // An entity that is gone, or that carries no Enemy1 component, is not counted as spared.
        const auto* enemy = e ? e->get<game::Enemy1>() : nullptr;
        if (enemy && !enemy->IsDead) ++result.spared;
    }
    // Starting points were read before the first step, so a boss going from 100 to 70 adds 30.
    for (const Watched& w : watched)
        if (const game::Boss* boss = w.boss.get()) result.bossDamage += w.startHP - boss->currentHP;
    return result;
}

}  // namespace sweeps
