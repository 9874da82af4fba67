/*
 * Builds a level from templates, moves the player along its nodes and settles the outcome, and
 * also serves the menus, the ammunition strip and the pause. On awake the assembly is queued in
 * pieces: segments are chained end point to origin, characters go to markers, and the nodes are
 * then flattened into one list. Starting the game lets the per-frame step walk that list until a
 * win or a loss, whichever comes first, decides the attempt. Slow motion, the death beat and the
 * pause share the engine's time settings, so their order matters. A win or a skip stores the next
 * level, which the reloaded scene reads back.
 */
#include "game/flow/GameController.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "engine/content/TypeBuilder.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Services.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/PositionTween.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/Widget.h"
#include "game/ads/AdManager.h"
#include "game/audio/SoundManager.h"
#include "game/course/NodeContainer.h"
#include "game/enemies/Boss.h"
#include "game/enemies/BossHPBar.h"
#include "game/flow/SmoothCamera.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/progress/Vibration.h"
#include "game/screens/BulletUI.h"
#include "game/screens/LevelInfo.h"
#include "game/screens/PanelCharacter.h"
#include "game/screens/PanelGacha.h"
#include "game/screens/PanelWinGame.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/TutorialHint.h"
#include "game/screens/UIScaleAnimation.h"

namespace game {

using engine::Entity;
using engine::Log;
using engine::Vec3;

namespace {

using List = GameController::TemplateList;
using ListMember = List GameController::*;

// Indexed by world from 0, so entry 0 is world 1. registerType builds the content field names from
// the same index, so an entry out of order would load one world's templates into another's list.
constexpr std::array<ListMember, GameController::kWorldListCount> kSegmentLists = {
    &GameController::world1Templates, &GameController::world2Templates, &GameController::world3Templates,
    &GameController::world4Templates, &GameController::world5Templates, &GameController::world6Templates,
    &GameController::world7Templates, &GameController::world8Templates, &GameController::world9Templates,
    &GameController::world10Templates};
// Runs parallel to kSegmentLists: one index must pick the segments, the boss arenas and the
// decorations of the same world.
constexpr std::array<ListMember, GameController::kWorldListCount> kBossLists = {
    &GameController::bossWorld1Templates, &GameController::bossWorld2Templates,
    &GameController::bossWorld3Templates, &GameController::bossWorld4Templates,
    &GameController::bossWorld5Templates, &GameController::bossWorld6Templates,
    &GameController::bossWorld7Templates, &GameController::bossWorld8Templates,
    &GameController::bossWorld9Templates, &GameController::bossWorld10Templates};
constexpr std::array<ListMember, GameController::kWorldListCount> kBackgroundLists = {
    &GameController::world1BackgroundTemplates, &GameController::world2BackgroundTemplates,
    &GameController::world3BackgroundTemplates, &GameController::world4BackgroundTemplates,
    &GameController::world5BackgroundTemplates, &GameController::world6BackgroundTemplates,
    &GameController::world7BackgroundTemplates, &GameController::world8BackgroundTemplates,
    &GameController::world9BackgroundTemplates, &GameController::world10BackgroundTemplates};

/// World icons of the world table: worlds 0 and 1 have their own pair, worlds 2 to 9 share one.
struct MapIcons {
    const char* current;
    const char* next;
};
MapIcons mapIconsOf(int w) {
    if (w == 0) return {"Icon map 1", "Icon map 2"};
    if (w == 1) return {"Icon map 2", "Icon map 3"};
    return {"Icon map 3", "Icon map 4"};
}

// A missing reference is logged and passed over, so one unset screen does not stop the flow that
// wanted to show or hide it. `field` serves the message alone.
void setActive(const engine::Ref<Entity>& e, bool active, std::string_view field) {
    if (e)
        e->setActive(active);
    else
        Log::error("GameController: " + std::string(field) + " is not set");
}

}  // namespace

// Maps the stored number to a level that can be built. Below 1 it becomes 1 with a warning; past
// the last world it wraps to 1 silently. With 10 worlds, a level whose world index is 10 plays as
// level 1, and winning it then stores 2, because winGame counts on from the level played.
int GameController::playableLevel(int storedLevel, int worldCount) {
    if (storedLevel < 1) {
        Log::warning("GameController: stored level " + std::to_string(storedLevel) +
                     " is not a level; playing 1");
        return 1;
    }
    return worldIndex(storedLevel) >= worldCount ? 1 : storedLevel;
}

// The three lookups use `at`, which throws on a bad index, and a negative world turns into a huge
// one. Callers check the world against kWorldListCount first.
const List& GameController::segmentTemplatesOf(int w) const {
    return this->*kSegmentLists.at(static_cast<size_t>(w));
}
const List& GameController::bossTemplatesOf(int w) const {
    return this->*kBossLists.at(static_cast<size_t>(w));
}
const List& GameController::backgroundTemplatesOf(int w) const {
    return this->*kBackgroundLists.at(static_cast<size_t>(w));
}

// ---------------------------------------------------------------- assembly

void GameController::awake() {
    // Every attempt starts at normal time: the time settings outlive a reload, and one that came in the
    // middle of a slowed moment (a shooting stretch, a death beat) would leave the new attempt slowed.
    setNormalTime();
    assemble();
}

// Counters, labels and sprites are set at once; the course itself is queued as pieces. Later
// pieces rely on what earlier ones placed or stored, so their order is part of the logic.
void GameController::assemble() {
    engine::Engine& eng = engine();
    eng.setTargetFrameRate(kTargetFrameRate);
    count = 0;
    bulletLeft = totalBullet;
    updateUI();

    // The label shows the stored number while the course uses the playable one, so beyond the last
    // world the two differ.
    int stored = GameConstant::getCurrentLevel();
    if (lblCurrentLevel) lblCurrentLevel->setText("Level " + std::to_string(stored));
    currentLevel = playableLevel(stored, static_cast<int>(bgList.size()));

    parentEntity = eng.find("MapObjects");
    if (!parentEntity)
        Log::error("GameController: no entity named MapObjects; the level is built at the scene root");

    int w = worldIndex(currentLevel);
    // playableLevel bounded the level by this same list's size, which is why a miss is reported as
    // an empty list.
    if (static_cast<size_t>(w) < bgList.size()) {
        if (currentBackground) currentBackground->setSprite(bgList[static_cast<size_t>(w)]);
    } else {
        Log::error("GameController: bgList is empty; the level has no background");
    }
    // Checked apart from bgList, which may hold more backgrounds than there are template lists.
    if (w < kWorldListCount) {
        MapIcons icons = mapIconsOf(w);
        if (currentMapIcon) currentMapIcon->setSprite(icons.current);
        if (nextMapIcon) nextMapIcon->setSprite(icons.next);
    }

    // Placing the level is the longest work of a scene load: every template placed, and the lookups that
    // need them all, is a piece of its own (Engine::continueAwake), in the order the course is laid.
    auto piece = [&eng, this](std::function<void()> fn) { eng.continueAwake(*this, std::move(fn)); };
    // Must be queued first: it fills worldTemplates and bossWorldTemplates, which the pieces below
    // read. For a world without lists of its own, those two keep what the content gave them.
    if (w < kWorldListCount)
        piece([this, w] { initWorldMap(segmentTemplatesOf(w), bossTemplatesOf(w), backgroundTemplatesOf(w)); });
    // The point where the next segment starts, handed from piece to piece. It is shared on the
    // heap because the pieces may outlive this call. If a segment cannot be placed the point stays
    // put, and the following one takes its spot.
    auto next = std::make_shared<Vec3>(kCourseOrigin);
    piece([this, next] {
        if (Entity* start = place(element(worldTemplates, 0, "start segment"), kCourseOrigin, "start segment"))
            *next = endPointOf(*start);
    });
    // In a world's list element 0 is the start, element 1 the end, and the middles begin at
    // element 2. A normal level is start, two middles, end; the middles are drawn independently,
    // so the same one can come twice.
    if (!isBossLevel(currentLevel)) {
        for (int i = 0; i < 2; ++i)
            piece([this, next] {
                if (Entity* middle = place(draw(worldTemplates, 2, "middle segment"), *next, "middle segment"))
                    *next = endPointOf(*middle);
            });
        piece([this, next] { place(element(worldTemplates, 1, "end segment"), *next, "end segment"); });
        // Markers are searched for when the piece runs, so this has to follow the segments that
        // bring them. Enemies facing right have a marker tag and a template list of their own.
        piece([this] { placeAtMarkers("EnemySpawnPos", enemyTemplates, "enemyTemplates"); });
        piece([this] {
            placeAtMarkers("EnemySpawnPosRight", enemyFaceRightTemplates, "enemyFaceRightTemplates");
        });
    } else {
        // A boss level has just the start segment and one arena, drawn from the whole list since
        // no elements are reserved in it.
        piece([this, next] { place(draw(bossWorldTemplates, 0, "boss arena"), *next, "boss arena"); });
        piece([this] { placeAtMarkers("BossSpawnPos", bossTemplates, "bossTemplates"); });
    }
    // Waits for the whole course, because it gathers the nodes of all placed segments.
    piece([this] { findCourse(); });
    piece([this] {
        killedEnemy = 0;
        // The camera holds still behind the menu until startGame releases it.
        if (mainCamera) mainCamera->canFollow = false;
        if (groupBulletUI) {
            // The authored place is saved before the strip is moved away. bulletStripShown falls
            // back to it when there is no pause button, and bulletStripHidden takes its height
            // from there.
            bulletStripRest_ = groupBulletUI->localPosition();
            groupBulletUI->setLocalPosition(bulletStripHidden());
        }
        buildBulletStrip();
    });
    piece([this] {
        // The bar looks for a Boss among the live components, so it comes after the boss has been
        // placed.
        markLevelStrip();
        showBossHPBar();
        SoundManager::PlayMusic("MainMenu");
    });
}

// Finds the player and flattens the segments' nodes into nodeList, the list runStep walks by
// index.
void GameController::findCourse() {
    engine::Engine& eng = engine();
    Entity* player = eng.findWithTag("Player");
    playerController = player ? player->get<PlayerController>() : nullptr;
    if (!playerController) Log::error("GameController: no PlayerController on an entity tagged Player");

    std::vector<Entity*> containers = eng.findAllWithTag("NodeContainer");
    // Sibling order stands for course order, as the segments were placed under one parent from
    // start to end. Taken in another order, the nodes would send the player back and forth between
    // segments.
    std::stable_sort(containers.begin(), containers.end(),
                     [](const Entity* a, const Entity* b) { return a->siblingIndex() < b->siblingIndex(); });
    nodeContainerObjecs.assign(containers.begin(), containers.end());
    nodeList.clear();
    for (Entity* root : containers) {
        const NodeContainer* container = root->get<NodeContainer>();
        if (!container) {
            Log::error("GameController: segment '" + root->name() + "' is tagged NodeContainer but has none");
            continue;
        }
        // Missing nodes are left out here rather than kept as gaps, so the list holds real nodes
        // when the run begins.
        for (const engine::Ref<Node>& node : container->nodeList)
            if (node)
                nodeList.push_back(node);
            else
                Log::error("GameController: segment '" + root->name() + "' lists a missing node");
    }
    if (nodeList.empty()) Log::error("GameController: the course has no nodes; the run cannot start");
}

// ---------------------------------------------------------------- ammunition strip

void GameController::buildBulletStrip() {
    // Cleared first so that icon i stands for shot i, which is how shootBulletUI finds the icon to
    // remove.
    bulletUIList.clear();
    if (!bulletUIGrid || !bulletUITemplate) {
        Log::error("GameController: bulletUIGrid or bulletUITemplate is not set; no ammunition strip");
        return;
    }
    for (int i = 0; i < totalBullet; ++i) {
        Entity* icon =
            engine().instantiate(bulletUITemplate, bulletUIGrid->position(), 0, bulletUIGrid.get());
        if (!icon) {
            Log::error("GameController: the ammunition icon '" + bulletUITemplate->name() +
                       "' could not be built");
            // The strip stays shorter than totalBullet; shootBulletUI checks the index, so shots
            // without an icon still count.
            return;
        }
        bulletUIList.emplace_back(icon);
    }
    // The icons are all created at the grid's own position and spread out here in one go.
    if (auto* grid = bulletUIGrid->get<engine::Grid>()) grid->reposition();
}

void GameController::shootBulletUI() {
    // The index is the number of shots already fired, so it has to be taken before bulletLeft
    // drops. With totalBullet 6 and bulletLeft 4, two are gone and icon 2 goes next. At bulletLeft
    // 0 the index is 6, past the last icon, and none is removed.
    size_t i = static_cast<size_t>(std::max(0, totalBullet - bulletLeft));
    if (i < bulletUIList.size() && bulletUIList[i])
        if (auto* icon = bulletUIList[i]->get<BulletUI>()) icon->removeBulletUI();
    SoundManager::PlaySound("pistol_shoot", true);
    bulletLeft -= 1;
    if (tutorialHint) tutorialHint->shotFired();
}

void GameController::refillBullets() {
    SoundManager::PlaySound("gun_reload", true);
    bulletLeft = totalBullet;
    // Spent and unspent icons alike are told to refill, so a reload in mid-magazine needs no
    // record of which were used.
    for (const engine::Ref<Entity>& entry : bulletUIList)
        if (entry)
            if (auto* icon = entry->get<BulletUI>()) icon->refillBullet();
}

// Plays the strip's own tween between two local positions, overwriting whatever ends and duration
// it had.
void GameController::slideBulletStrip(Vec3 from, Vec3 to) {
    auto* tween = groupBulletUI ? groupBulletUI->get<engine::PositionTween>() : nullptr;
    if (!tween) {
        Log::error("GameController: groupBulletUI has no PositionTween; the ammunition strip cannot slide");
        return;
    }
    tween->from = from;
    tween->to = to;
    tween->duration = kBulletStripSlide;
    // Direction first, then the reset, the same order as in the panel slides.
    tween->playForward();
    tween->resetToBeginning();
}

// Falls back to a fixed width so the strip's positions can still be worked out without a grid.
float GameController::bulletCellWidth() const {
    const auto* grid = bulletUIGrid ? bulletUIGrid->get<engine::Grid>() : nullptr;
    return grid ? grid->cellWidth : kDefaultBulletCellWidth;
}

// Where the strip rests in play: right of the pause button and level with it, or at its authored
// place if there is no button.
Vec3 GameController::bulletStripShown() const {
    if (!btPause) return bulletStripRest_;
    Vec3 button = btPause->localPosition();
    float rightEdge = 0;
    // Distance from the button's pivot to its right edge. A button 80 wide with pivot 0.5 at scale
    // 1 gives 40; with pivot 1 it gives 0. The absolute scale keeps a mirrored button from turning
    // the distance negative.
    if (const auto* w = btPause->get<engine::Widget>())
        rightEdge = w->size.x * (1 - w->pivot.x) * std::abs(btPause->localScale().x);
    // The grid's first cell sits on the strip's origin.
    return {button.x + rightEdge + kBulletStripGap + bulletCellWidth() / 2, button.y, 0};
}

// Where the strip waits out of view. The height is that of the shown position, so the slide is
// purely horizontal.
Vec3 GameController::bulletStripHidden() const {
    float cell = bulletCellWidth();
    // At least one cell is counted, so an empty strip moves off too. With 6 bullets and 20-wide
    // cells the width is 120 and x is 10 - 120 = -110, less the margin; the last icon's right
    // edge, 110 further right, then lies exactly the margin left of the corner.
    float width = static_cast<float>(std::max(totalBullet, 1)) * cell;
    // The last icon's right edge ends `kBulletStripOffMargin` left of the corner the strip is pinned to.
    return {cell / 2 - width - kBulletStripOffMargin, bulletStripShown().y, 0};
}

void GameController::bulletUIMoveIn() {
    // Both ends are worked out anew for the slide, so it follows the pause button's present place
    // and the current totalBullet.
    slideBulletStrip(bulletStripHidden(), bulletStripShown());
    if (tutorialHint) tutorialHint->stretchBegan(currentLevel);
}

void GameController::bulletUIMoveOut() {
    slideBulletStrip(bulletStripShown(), bulletStripHidden());
    if (tutorialHint) tutorialHint->stretchEnded();
}

// Copies the chosen world's lists into the working ones that the segment pieces draw from, then
// places one random decoration at the course origin.
void GameController::initWorldMap(const TemplateList& segments, const TemplateList& bossArenas,
                                  const TemplateList& decorations) {
    worldTemplates = segments;
    bossWorldTemplates = bossArenas;
    currentBgObject =
        place(draw(decorations, 0, "background decoration"), kCourseOrigin, "background decoration");
}

// Returns null both for a missing template and for a failed build; callers chaining segments rely
// on that to keep their joint. Without a parent entity the object lands at the scene root.
Entity* GameController::place(const engine::TemplateRef& tpl, Vec3 position, std::string_view what) {
    if (!tpl) return nullptr;  // reported where the template was chosen
    Entity* e = engine().instantiate(tpl, position, 0, parentEntity.get());
    if (!e)
        Log::error("GameController: the " + std::string(what) + " '" + tpl->name() + "' could not be placed");
    return e;
}

// An index past the end and an empty slot inside the list are reported alike and give null, which
// `place` accepts.
engine::TemplateRef GameController::element(const TemplateList& list, size_t index, std::string_view what) {
    if (index < list.size() && list[index]) return list[index];
    Log::error("GameController: no template for the " + std::string(what) + " (element " +
               std::to_string(index) + " of a list of " + std::to_string(list.size()) + ")");
    return nullptr;
}

// Picks at random from element `low` upwards, leaving the reserved ones before it alone. A list of
// 2 with low 2 has nothing to offer and is refused, so the random range is never empty. An empty
// slot can still be drawn; `element` reports it.
engine::TemplateRef GameController::draw(const TemplateList& list, int low, std::string_view what) {
    int size = static_cast<int>(list.size());
    if (size <= low) {
        Log::error("GameController: no " + std::string(what) + " to choose from (the list holds " +
                   std::to_string(size) + ")");
        return nullptr;
    }
    int k = engine().random().range(low, size);
    return element(list, static_cast<size_t>(k), what);
}

Vec3 GameController::endPointOf(const Entity& segment) {
    const NodeContainer* container = segment.get<NodeContainer>();
    if (container && container->endPoint) return container->endPoint->position();
    Log::error("GameController: segment '" + segment.name() +
               "' has no end point; the next one starts at its origin");
    // Keeps the chain going: the next segment is laid over this one rather than the level being
    // abandoned.
    return segment.position();
}

// Draws afresh for each marker, so neighbours may get different templates. Without markers it does
// nothing, and says nothing.
void GameController::placeAtMarkers(std::string_view tag, const TemplateList& templates,
                                    std::string_view what) {
    for (Entity* marker : engine().findAllWithTag(tag)) {
        Vec3 at = marker->position();
        place(draw(templates, 0, what), at, what);
    }
}

// ---------------------------------------------------------------- run loop

void GameController::startGame() {
    setNormalTime();
    // From here on update steps the run; winning or losing clears the flag again.
    isStartGame = true;
    if (mainCamera) mainCamera->canFollow = true;
    if (playerController) playerController->animRun();
    showGamePlayUI();
    playBackGroundMusic();
}

void GameController::update() {
    if (isStartGame) runStep();
}

// One frame of the run: steer towards nodeList[count], and on arrival give the player the action
// for the leg to the next node and advance the count. Until arrival nothing but the steering
// happens.
void GameController::runStep() {
    PlayerController* player = playerController.get();
    int n = static_cast<int>(nodeList.size());
    if (!player || n == 0) return;  // reported by assembly
    Node* target = nodeList[static_cast<size_t>(count)].get();
    if (!target) return;  // a node destroyed with its segment; the level is being unloaded
    Vec3 targetPosition = target->entity().position();
    player->playerRun(targetPosition);
    // Arrival means within minDistance, not an exact match, since a moving player would seldom
    // land on the node itself. The position is read after playerRun.
    if (engine::distance(targetPosition, player->entity().position()) >= minDistance) return;

    // The last node decides how the course ends: a plain one wins the level, a repeating one sends
    // the player round again.
    if (count == n - 1) {
        if (!target->isRepeat) {
            winGame();
            return;
        }
        // Always finds something, because the last node itself repeats; that is why `first` is
        // used without a check.
        auto first = std::find_if(nodeList.begin(), nodeList.end(),
                                  [](const engine::Ref<Node>& node) { return node && node->isRepeat; });
        int i = static_cast<int>(first - nodeList.begin());
        player->changePlayerAction(*target, **first);
        // One short of the loop's start, so that the shared code below, which reads count + 1 and
        // then increments, lands on it. If the first repeating node is 5, count becomes 4 and then
        // 5; if it is 0, count passes through -1 and ends at 0.
        count = i - 1;
    } else {
        player->changePlayerAction(*target, *nodeList[static_cast<size_t>(count + 1)]);
    }
    Log::info("nodeList.Count " + std::to_string(n));
    Log::info("count " + std::to_string(count));
    Log::info("nodeList[count] " + nodeList[static_cast<size_t>(count + 1)]->entity().name());
    ++count;
    // Runs after the increment, so the player turns towards the new target and not the node just
    // reached.
    player->setPlayerFacingRight(
        player->checkPlayerFacingRight(nodeList[static_cast<size_t>(count)]->entity().position()));
}

// ---------------------------------------------------------------- outcome

void GameController::setNormalTime() {
    // The scale and the physics step are restored as a pair, because the death beat changes both;
    // resetting the scale alone would leave physics running with the shortened step.
    engine().time().timeScale = kNormalTimeScale;
    engine().time().fixedDeltaTime = kNormalFixedDeltaTime;
}

// The level goes into the event's name as well as its value: "WinLevel" at level 12 is logged as
// "WinLevel12". Callers log before they advance currentLevel, or the event would name the next
// level.
void GameController::logOutcome(std::string_view prefix) {
    engine::Services::analytics().logEvent(std::string(prefix) + std::to_string(currentLevel), "level",
                                           currentLevel);
}

void GameController::winGame() {
    // Win and loss share this flag, so the first to come stands: a player who dies cannot still
    // win, and the pay cannot be given twice.
    if (hasOutcome_) {
        Log::warning("GameController: level " + std::to_string(currentLevel) +
                     " is already decided; win ignored");
        return;
    }
    hasOutcome_ = true;
    logOutcome("WinLevel");
    if (tutorialHint) tutorialHint->runEnded();
    setNormalTime();
    GameConstant::Batch outcome;  // the next level and the pay are stored together, at the end
    // Counts on from the level actually played, not from the stored number.
    ++currentLevel;
    GameConstant::setCurrentLevel(currentLevel);
    if (playerController) playerController->animIdle();
    // Paid before the panel shows: its coins only show the pay arriving, from the balance without it.
    GameConstant::addMoney(killedEnemy * kPayPerKill);
    setActive(dialogWinGame, true, "dialogWinGame");
    if (auto* panel = dialogWinGame ? dialogWinGame->get<PanelWinGame>() : nullptr) {
        panel->setKillCount(killedEnemy);
        panel->setMoney(killedEnemy * kPayPerKill);
    } else if (dialogWinGame) {
        Log::error("GameController: dialogWinGame has no PanelWinGame; the kills and pay are not shown");
    }
    // Stops the per-frame step. Left set, the player would still be at the last node next frame
    // and the win would be tried again.
    isStartGame = false;
}

// Ends the attempt in two stages: the run stops at once, and the panel follows after a slowed
// beat. Level and money stay as they were.
void GameController::loseGame() {
    if (hasOutcome_) {
        Log::warning("GameController: level " + std::to_string(currentLevel) +
                     " is already decided; loss ignored");
        return;
    }
    hasOutcome_ = true;
    logOutcome("LoseLevel");
    if (tutorialHint) tutorialHint->runEnded();
    Vibration::feel(engine(), Vibration::Moment::DEATH);
    isStartGame = false;
    // A panel in the very frame of the hit would hide the death from the one who died: the fall plays
    // slowly first. Scheduled calls count game time, so the beat's length is scaled down to it.
    engine().time().timeScale = kDeathBeatTimeScale;
    // The physics step shrinks with the time scale, so the fall gets as many physics steps per
    // real second as usual and stays smooth.
    engine().time().fixedDeltaTime = kNormalFixedDeltaTime * kDeathBeatTimeScale;
    // If the scale were 0.2, a beat of 1 real second would be a call 0.2 game seconds ahead.
    // Normal time returns before the panel shows, so the dialog is not slowed.
    invoke("showLosePanel", kDeathBeatSeconds * kDeathBeatTimeScale, [this] {
        setNormalTime();
        setActive(dialogLoseGame, true, "dialogLoseGame");
    });
}

// Retry, home and a finished skip all end here. The scene is loaded anew and awake builds the
// level from the stored progress, so whatever must survive has to be stored before the call.
void GameController::restart() {
    // The time settings outlive the reload; a paused run left for home must not leave the menu frozen.
    setNormalTime();
    paused_ = false;
    engine().loadScene(std::string(kMainSceneName));
}

// ---------------------------------------------------------------- pause

void GameController::pauseGame() {
    // The same test as in pauseRun, repeated so that a refused pause makes no click.
    if (!isStartGame || hasOutcome_ || paused_) return;
    // Not pausable: a pausable click would be held by the very pause it announces.
    SoundManager::PlaySound("metalClick", false);
    pauseRun();
}

// The silent pause shared by the button and the app going to the background.
void GameController::pauseRun() {
    // Refusing a second pause also protects the saved values: saving again would record a scale of
    // 0, and resuming would leave the game frozen. After the outcome, time belongs to the death
    // beat or the dialogs.
    if (!isStartGame || hasOutcome_ || paused_) return;
    paused_ = true;
    // Saved instead of assumed normal, since the pause may fall in a slow-motion stretch that has
    // to go on afterwards.
    pausedTimeScale_ = engine().time().timeScale;
    pausedFixedDeltaTime_ = engine().time().fixedDeltaTime;
    // Below the sound manager's pause threshold: pausable sounds hold until the run resumes.
    engine().time().timeScale = 0;
    if (panelPause)
        panelPause->open();
    else
        Log::error("GameController: panelPause is not set; the run is paused with no way back but home");
}

void GameController::resumeGame() {
    if (!paused_) return;
    paused_ = false;
    engine().time().timeScale = pausedTimeScale_;
    engine().time().fixedDeltaTime = pausedFixedDeltaTime_;
    SoundManager::PlaySound("metalClick", false);
    if (panelPause) panelPause->close();
    // Settings can be opened on top of the pause panel and would otherwise stay over the running
    // game.
    if (panelSetting && panelSetting->entity().activeInHierarchy()) panelSetting->close();
}

void GameController::goHome() {
    // Not pausable, as the player may be leaving a paused run.
    SoundManager::PlaySound("metalClick", false);
    restart();
}

void GameController::onApplicationPause(bool paused) {
    // Coming back to the app does not resume by itself; the run stays paused until resumeGame.
    if (paused) pauseRun();
}

// Merely offers the advert: the level moves on in skipLevelSuccess, so without an available video
// or an AdManager nothing changes.
void GameController::skipLevel() {
    SoundManager::PlaySound("metalClick", true);
    if (!engine::Services::ads().isRewardedVideoAvailable()) {
        if (toastMessage)
            toastMessage->show("No ad available");
        else
            Log::error("GameController: toastMessage is not set");
        return;
    }
    Entity* holder = engine().findWithTag("AdManager");
    AdManager* ads = holder ? holder->get<AdManager>() : nullptr;
    if (!ads) {
        Log::error("GameController: no AdManager on an entity tagged AdManager; the skip is not offered");
        return;
    }
    ads->ShowRewardAd(AdManager::REWARD_AD_PLACEMENT::LOSE, AdManager::REWARD_TYPE::SKIPLEVEL);
}

// Logs under the skipped level's number, then stores the next one before the reload reads it back.
// No kills are paid.
void GameController::skipLevelSuccess() {
    logOutcome("SkipLevel");
    ++currentLevel;
    GameConstant::setCurrentLevel(currentLevel);
    restart();
}

// ---------------------------------------------------------------- screens

void GameController::showGamePlayUI() {
    // Game and menu screens are swapped as a pair, here and in showMenuUI, so one is hidden
    // whenever the other is shown.
    setActive(gameplayUI, true, "gameplayUI");
    hideMenuUI();
}

void GameController::hideMenuUI() { setActive(menuUI, false, "menuUI"); }

void GameController::showMenuUI() {
    setActive(menuUI, true, "menuUI");
    hideGamePlayUI();
}

void GameController::hideGamePlayUI() { setActive(gameplayUI, false, "gameplayUI"); }

// Searches the live components by type, so the boss is found whichever template supplied it. The
// first match is kept; a level without a boss leaves the bar as it is and logs nothing.
void GameController::showBossHPBar() {
    const Boss* boss = nullptr;
    engine().forEachComponent([&boss](engine::Component& c) {
        if (!boss) boss = dynamic_cast<const Boss*>(&c);
    });
    if (!boss) return;
    BossHPBar* bar = bossHPBar ? bossHPBar->get<BossHPBar>() : nullptr;
    if (!bar) {
        Log::error("GameController: bossHPBar has no BossHPBar; the boss's hit points are not shown");
        return;
    }
    // The bar is filled before it is activated, so it first appears full and on the boss's own
    // scale.
    bar->totalHP = boss->totalHP;
    bar->currentHP = boss->totalHP;
    bossHPBar->setActive(true);
}

// Changes the display alone; the boss's hit points are not touched here.
void GameController::decreaseBossHP(float dmg) {
    BossHPBar* bar = bossHPBar ? bossHPBar->get<BossHPBar>() : nullptr;
    if (bar)
        bar->decreaseHP(dmg);
    else
        Log::error("GameController: bossHPBar has no BossHPBar; the hit is not shown");
}

void GameController::countKill() {
    // winGame pays by this count at the moment of the win, so a kill counted later no longer
    // changes the pay.
    ++killedEnemy;
    engine().time().hold(kHitStopSeconds);
    Vibration::feel(engine(), Vibration::Moment::KILL);
}

void GameController::cameraShake(float strength, float seconds) {
    if (mainCamera) mainCamera->shake(strength, seconds);
}

void GameController::killPlayer() {
    // Guards against dying twice when several dangers strike together.
    if (playerController && !playerController->IsDead) playerController->playerDead();
}

void GameController::endSlowMotionIfReachIsClear() {
    // Once decided, the outcome owns time: a kill by a bullet still flying must not cut the death beat.
    if (hasOutcome_) return;
    // With enemies still left, isAllEnemyDead is false and the slow motion carries on after the
    // kill.
    if (playerController && playerController->isAllEnemyDead()) playerController->setToNormalTime();
}

void GameController::ticketsChanged() {
    updateUI();
    // A hidden panel needs no refresh, because openGachaPanel updates it when it is next shown.
    if (panelGacha && panelGacha->activeInHierarchy())
        if (auto* gacha = panelGacha->get<PanelGacha>()) gacha->updateUI();
}

void GameController::playBackGroundMusic() { SoundManager::PlayMusic("Map1Bg"); }

void GameController::updateUI() {
    if (lblMoney) lblMoney->setText(std::to_string(GameConstant::getTotalMoney()));
    if (lblTicket) lblTicket->setText(std::to_string(GameConstant::getTotalTicket()));
}

// Worked out from what is on screen instead of being stored. The order matters: winning and losing
// leave gameplayUI active under their dialogs, so the dialogs are tested first. With none of these
// shown it is the home screen.
GameController::CURRENT_SCENE GameController::currentScene() const {
    auto shown = [](const engine::Ref<Entity>& e) { return e && e->activeInHierarchy(); };
    if (shown(dialogWinGame)) return CURRENT_SCENE::WIN;
    if (shown(dialogLoseGame)) return CURRENT_SCENE::LOSE;
    if (shown(gameplayUI)) return CURRENT_SCENE::GAMEPLAY;
    if (shown(panelGacha)) return CURRENT_SCENE::GACHA;
    if (shown(panelCharacter)) return CURRENT_SCENE::OUTFIT;
    return CURRENT_SCENE::HOME;
}

// Marks progress within the current stretch of levels. If a stretch were 5 levels, level 7 would
// give c = 1: icon 0 is passed, icon 1 is current, and the icons after it are left untouched.
void GameController::markLevelStrip() {
    int c = currentLevel % kStripLevels - 1;
    for (int j = 0; j < static_cast<int>(levelUIList.size()) && j <= c; ++j) {
        const engine::Ref<Entity>& icon = levelUIList[static_cast<size_t>(j)];
        LevelInfo* info = icon ? icon->get<LevelInfo>() : nullptr;
        if (!info) {
            Log::error("GameController: level icon " + std::to_string(j) + " of levelUIList has no LevelInfo");
            // A faulty icon is skipped so that the others are still marked.
            continue;
        }
        if (j < c)
            info->isBossLevel ? info->passedBoss() : info->passedNormal();
        else
            info->isBossLevel ? info->currentBoss() : info->currentNormal();
    }
}

void GameController::openSetting() {
    // While paused, a pausable click would wait for the resume.
    SoundManager::PlaySound("metalClick", !paused_);
    if (panelSetting)
        panelSetting->open();
    else
        Log::error("GameController: panelSetting is not set");
}

void GameController::closeSetting() {
    SoundManager::PlaySound("metalClick", !paused_);
    if (panelSetting) panelSetting->close();
}

void GameController::slidePanelIn(Entity* panel) {
    // Null when either the panel or its tween is missing, so one test covers both.
    auto* tween = panel ? panel->get<engine::PositionTween>() : nullptr;
    if (!tween) {
        Log::error("GameController: the panel has no PositionTween to slide with");
        return;
    }
    tween->playForward();
    tween->resetToBeginning();
    // A hide left by a slide-out that this one interrupts must not fire.
    tween->finished().clear();
}

// The panel must stay active while it slides, so hiding is left to the tween's end.
// `hideOperation` is looked up by name and has to match an operation in registerType.
void GameController::slidePanelOut(Entity* panel, const std::string& hideOperation) {
    auto* tween = panel ? panel->get<engine::PositionTween>() : nullptr;
    if (!tween) {
        Log::error("GameController: the panel has no PositionTween to slide with");
        return;
    }
    // A guarded reference in place of `this`: a reload may remove the controller before the slide
    // ends, and the callback then does nothing.
    engine::Ref<GameController> self(this);
    tween->finished().add(hideOperation, [self, hideOperation] {
        if (GameController* c = self.get()) c->callOperation(hideOperation);
    });
    tween->playReverse();
    tween->resetToBeginning();
}

void GameController::openCharacterPanel() {
    SoundManager::PlaySound("metalClick", true);
    // Activated before the corners are updated, since they go by whether a panel is active.
    setActive(panelCharacter, true, "panelCharacter");
    updateMenuCorners();
    slidePanelIn(panelCharacter.get());
    if (auto* panel = panelCharacter ? panelCharacter->get<PanelCharacter>() : nullptr)
        panel->updateUI();
    else
        Log::error("GameController: no PanelCharacter on panelCharacter");
}

void GameController::closeCharacterPanel() {
    SoundManager::PlaySound("metalClick", true);
    // Starts the slide and returns; the panel is hidden, and the menu corners come back, when
    // hideCharacterPanel runs at its end.
    slidePanelOut(panelCharacter.get(), "hideCharacterPanel");
}

void GameController::openGachaPanel() {
    SoundManager::PlaySound("metalClick", true);
    setActive(panelGacha, true, "panelGacha");
    updateMenuCorners();
    if (auto* panel = panelGacha ? panelGacha->get<PanelGacha>() : nullptr)
        panel->updateUI();
    else
        Log::error("GameController: no PanelGacha on panelGacha");
    slidePanelIn(panelGacha.get());
}

void GameController::closeGachaPanel() {
    SoundManager::PlaySound("metalClick", true);
    // As with the character panel, the hiding waits for the slide; hideGachaPanel also refreshes
    // the balances.
    slidePanelOut(panelGacha.get(), "hideGachaPanel");
}

// Brings up the same panel as openCharacterPanel, but without the click or the refresh of its
// contents. Lacking a tween, it simply appears in place.
void GameController::openGuns() {
    setActive(panelCharacter, true, "panelCharacter");
    updateMenuCorners();
    auto* tween = panelCharacter ? panelCharacter->get<engine::PositionTween>() : nullptr;
    if (tween) {
        tween->playForward();
        tween->resetToBeginning();
    }
}

// Hides the panel at once, with no slide.
void GameController::closeGuns() {
    setActive(panelCharacter, false, "panelCharacter");
    updateMenuCorners();
}

// Run by name at the end of the slide started in closeCharacterPanel.
void GameController::hideCharacterPanel() {
    setActive(panelCharacter, false, "panelCharacter");
    updateMenuCorners();
}

void GameController::hideGachaPanel() {
    setActive(panelGacha, false, "panelGacha");
    updateUI();  // the spins spent tickets and may have paid money
    updateMenuCorners();
}

// Hides the corner items while either panel is active. A panel sliding out still counts as
// covering, so they return after it has gone.
void GameController::updateMenuCorners() {
    const bool covered =
        (panelCharacter && panelCharacter->activeSelf()) || (panelGacha && panelGacha->activeSelf());
    for (const engine::Ref<Entity>& corner : menuCorners)
        if (corner) corner->setActive(!covered);
}

// Works like skipLevel: it checks for a video, then for the AdManager, and asks for the advert. No
// ticket is added here.
void GameController::showGachaFreeTicketAds() {
    SoundManager::PlaySound("metalClick", true);
    if (!engine::Services::ads().isRewardedVideoAvailable()) {
        showToast("No ad available");
        return;
    }
    Entity* holder = engine().findWithTag("AdManager");
    AdManager* ads = holder ? holder->get<AdManager>() : nullptr;
    if (!ads) {
        Log::error("GameController: no AdManager on an entity tagged AdManager; no free ticket offered");
        return;
    }
    ads->ShowRewardAd(AdManager::REWARD_AD_PLACEMENT::GACHA, AdManager::REWARD_TYPE::TICKET);
}

void GameController::showToast(const std::string& content) {
    if (toastMessage)
        toastMessage->show(content);
    else
        Log::error("GameController: toastMessage is not set; \"" + content + "\" not shown");
}

void GameController::reInitPlayer() {
    if (!playerController) return;  // reported by assembly
    // Rebuilds the character in place, so a change takes effect without reloading the scene.
    playerController->init();
    // The new skeleton starts in its setup pose; the home menu shows the character standing.
    if (!isStartGame) playerController->animIdle();
}

// ---------------------------------------------------------------- content

GameController* GameController::of(engine::Engine& engine) {
    // The cast gives null when there is no run, and also when the run is of another class, so
    // callers must test the result.
    return dynamic_cast<GameController*>(LevelRun::findQuietly(engine));
}

// These strings are the names content uses; renaming one cuts off the data or button that refers
// to it. The two hide operations are also called by name from slidePanelOut.
void GameController::registerType() {
    engine::TypeBuilder<GameController> b("GameController");
    b.field("bgList", &GameController::bgList).field("currentBackground", &GameController::currentBackground);
    // Builds the thirty per-world names: i = 0 gives "world1Templates", "bossWorld1Templates" and
    // "world1BackgroundTemplates".
    for (int i = 0; i < kWorldListCount; ++i) {
        std::string n = std::to_string(i + 1);
        b.field("world" + n + "Templates", kSegmentLists[static_cast<size_t>(i)])
            .field("bossWorld" + n + "Templates", kBossLists[static_cast<size_t>(i)])
            .field("world" + n + "BackgroundTemplates", kBackgroundLists[static_cast<size_t>(i)]);
    }
    // The first two can be loaded, but initWorldMap overwrites them for a world that has lists of
    // its own.
    b.field("worldTemplates", &GameController::worldTemplates)
        .field("bossWorldTemplates", &GameController::bossWorldTemplates)
        .field("enemyTemplates", &GameController::enemyTemplates)
        .field("enemyFaceRightTemplates", &GameController::enemyFaceRightTemplates)
        .field("bossTemplates", &GameController::bossTemplates)
        .field("lblCurrentLevel", &GameController::lblCurrentLevel)
        .field("currentMapIcon", &GameController::currentMapIcon)
        .field("nextMapIcon", &GameController::nextMapIcon)
        .field("bossHPBar", &GameController::bossHPBar)
        .field("mainCamera", &GameController::mainCamera)
        .field("totalBullet", &GameController::totalBullet)
        .field("bulletUIGrid", &GameController::bulletUIGrid)
        .field("bulletUITemplate", &GameController::bulletUITemplate)
        .field("groupBulletUI", &GameController::groupBulletUI)
        .field("btPause", &GameController::btPause)
        .field("minDistance", &GameController::minDistance)
        .field("menuUI", &GameController::menuUI)
        .field("gameplayUI", &GameController::gameplayUI)
        .field("dialogWinGame", &GameController::dialogWinGame)
        .field("dialogLoseGame", &GameController::dialogLoseGame)
        .field("lblMoney", &GameController::lblMoney)
        .field("lblTicket", &GameController::lblTicket)
        .field("toastMessage", &GameController::toastMessage)
        .field("panelSetting", &GameController::panelSetting)
        .field("panelPause", &GameController::panelPause)
        .field("panelCharacter", &GameController::panelCharacter)
        .field("panelGacha", &GameController::panelGacha)
        .field("levelUIList", &GameController::levelUIList)
        .field("menuCorners", &GameController::menuCorners)
        .field("tutorialHint", &GameController::tutorialHint)
        .op("openSetting", &GameController::openSetting)
        .op("closeSetting", &GameController::closeSetting)
        .op("openCharacterPanel", &GameController::openCharacterPanel)
        .op("closeCharacterPanel", &GameController::closeCharacterPanel)
        .op("openGachaPanel", &GameController::openGachaPanel)
        .op("closeGachaPanel", &GameController::closeGachaPanel)
        .op("openGuns", &GameController::openGuns)
        .op("closeGuns", &GameController::closeGuns)
        .op("hideCharacterPanel", &GameController::hideCharacterPanel)
        .op("hideGachaPanel", &GameController::hideGachaPanel)
        .op("showGachaFreeTicketAds", &GameController::showGachaFreeTicketAds)
        .op("startGame", &GameController::startGame)
        .op("restart", &GameController::restart)
        .op("pauseGame", &GameController::pauseGame)
        .op("resumeGame", &GameController::resumeGame)
        .op("goHome", &GameController::goHome)
        .op("skipLevel", &GameController::skipLevel)
        .op("showMenuUI", &GameController::showMenuUI);
}

}  // namespace game
