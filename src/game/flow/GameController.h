// The scene controller: assembles the level when it is created, walks the player along the path once the
// run starts, and decides what a win, a loss or a skip does to the saved progress.
//
// Every level is a fresh load of the scene "MainGame", so one controller serves exactly one attempt:
// created → assembled, on the home menu → `startGame` → running → won or lost → `restart` reloads.
//
// Floor: the flow floor: the scene controller and the camera. It stands on the player, ads and screens
// (and so on everything below them) and implements LevelRun for them.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Entity.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "game/course/LevelRun.h"
#include "game/course/Node.h"

namespace engine {
class Label;
class SpriteRenderer;
class SpriteWidget;
}  // namespace engine

namespace game {

class PlayerController;
class SmoothCamera;
class ToastMessage;
class TutorialHint;
class UIScaleAnimation;

class GameController : public LevelRun {
  public:
    using TemplateList = std::vector<engine::TemplateRef>;

    /// Money paid per kill on a win.
    static constexpr int kPayPerKill = 10;
    /// Global time scale of normal play.
    static constexpr float kNormalTimeScale = 1.0f;
    /// Fixed physics step of normal play, seconds.
    static constexpr float kNormalFixedDeltaTime = 0.02f;
    /// Seconds of the player's own fall, seen in slow motion, between a loss and its panel.
    static constexpr float kDeathBeatSeconds = 0.8f;
    /// Time scale of that beat.
    static constexpr float kDeathBeatTimeScale = 0.5f;
    /// Real seconds game time stands still on a kill, so that it lands: about four frames, long enough to
    /// feel, too short to read as a stall.
    static constexpr float kHitStopSeconds = 0.06f;
    /// The one scene; every level is a fresh load of it.
    static constexpr std::string_view kMainSceneName = "MainGame";
    /// Frames per second asked of the engine.
    static constexpr int kTargetFrameRate = 60;
    /// Levels of world 0 are 1 to 22; every later world holds 23.
    static constexpr int kLevelsPerWorld = 23;
    /// Every level whose number is a multiple of this is a boss level.
    static constexpr int kBossLevelEvery = 11;
    /// Worlds that have their own segment lists in the scene.
    static constexpr int kWorldListCount = 10;
    /// World position of the start segment and of the background decoration.
    static constexpr engine::Vec3 kCourseOrigin{-9.0f, -1.1f, 0.0f};

    /// World index of a level: level / 23.
    static int worldIndex(int level) { return level / kLevelsPerWorld; }
    /// Multiples of 11 are boss levels.
    static bool isBossLevel(int level) { return level % kBossLevelEvery == 0; }
    /// The level actually played for a stored level with `worldCount` backgrounds: the stored one, or 1 when
    /// its world lies beyond the last background.
    static int playableLevel(int storedLevel, int worldCount);

    // ---- Scene content read by assembly ----
    /// One background picture (atlas sprite name) per world; its length is the number of worlds.
    std::vector<std::string> bgList;
    /// Shows the world's background picture.
    engine::Ref<engine::SpriteRenderer> currentBackground;
    /// Segments of worlds 0 … 9: element 0 start, element 1 end, elements 2 and up middles.
    TemplateList world1Templates, world2Templates, world3Templates, world4Templates, world5Templates,
        world6Templates, world7Templates, world8Templates, world9Templates, world10Templates;
    /// Boss arenas of worlds 0 … 9.
    TemplateList bossWorld1Templates, bossWorld2Templates, bossWorld3Templates, bossWorld4Templates,
        bossWorld5Templates, bossWorld6Templates, bossWorld7Templates, bossWorld8Templates,
        bossWorld9Templates, bossWorld10Templates;
    /// Background decorations of worlds 0 … 9.
    TemplateList world1BackgroundTemplates, world2BackgroundTemplates, world3BackgroundTemplates,
        world4BackgroundTemplates, world5BackgroundTemplates, world6BackgroundTemplates,
        world7BackgroundTemplates, world8BackgroundTemplates, world9BackgroundTemplates,
        world10BackgroundTemplates;
    /// The segment lists in use; assembly replaces the scene's with the chosen world's.
    TemplateList worldTemplates, bossWorldTemplates;
    /// Enemies for "EnemySpawnPos" markers (facing the default way) and "EnemySpawnPosRight" markers.
    TemplateList enemyTemplates, enemyFaceRightTemplates;
    /// Bosses for "BossSpawnPos" markers.
    TemplateList bossTemplates;
    /// Level caption, "Level " and the stored number.
    engine::Ref<engine::Label> lblCurrentLevel;
    /// Icons of the current and the next world.
    engine::Ref<engine::SpriteWidget> currentMapIcon, nextMapIcon;
    /// The boss health bar's entity; inactive in the scene until a boss is present.
    engine::Ref<engine::Entity> bossHPBar;
    /// The camera follow.
    engine::Ref<SmoothCamera> mainCamera;
    /// Bullets per magazine.
    int totalBullet = 7;
    /// Parent of the ammunition icons; its grid lays them out.
    engine::Ref<engine::Entity> bulletUIGrid;
    /// One ammunition icon; carries a BulletUI.
    engine::TemplateRef bulletUITemplate;
    /// The strip as a whole; its position tween slides it in and out.
    engine::Ref<engine::Entity> groupBulletUI;
    /// The pause button. The strip and the button are pinned to the same screen corner, so the strip
    /// comes to rest beside it, `kBulletStripGap` units right of its right edge, at its height.
    engine::Ref<engine::Entity> btPause;
    /// Canvas units between the pause button's right edge and the strip's first icon.
    static constexpr float kBulletStripGap = 24;
    /// Canvas units between the screen's edge and the strip's last icon while it is off screen: enough for
    /// the widest icon to be wholly out of sight.
    static constexpr float kBulletStripOffMargin = 64;
    /// Where the strip rests, measured from its screen corner: beside `btPause`, or (with no button in the
    /// scene) at the strip's own position in the scene.
    engine::Vec3 bulletStripShown() const;
    /// Where the strip waits off screen: left of its corner by the whole strip's width and a margin, so no
    /// icon shows at any aspect ratio.
    engine::Vec3 bulletStripHidden() const;
    /// Cell width of an ammunition grid that has no Grid component, canvas units.
    static constexpr float kDefaultBulletCellWidth = 32;
    /// Seconds the strip takes to slide in or out.
    static constexpr float kBulletStripSlide = 0.5f;

    // ---- Run loop ----
    /// Default of `minDistance`: far above float rounding, well below the shortest leg in content (about 1).
    static constexpr float kDefaultMinDistance = 0.1f;
    /// A node counts as reached once the player is closer to it than this, world units. Must exceed any
    /// depth difference that straight legs leave.
    float minDistance = kDefaultMinDistance;

    // ---- Screens ----
    /// The home menu's UI.
    engine::Ref<engine::Entity> menuUI;
    /// The running level's UI.
    engine::Ref<engine::Entity> gameplayUI;
    /// The win panel, inactive until a win.
    engine::Ref<engine::Entity> dialogWinGame;
    /// The lose panel, inactive until a loss.
    engine::Ref<engine::Entity> dialogLoseGame;
    /// The money balance on the home menu.
    engine::Ref<engine::Label> lblMoney;
    /// The tickets on the home menu, so that a player sees what the gacha can spend without opening it.
    engine::Ref<engine::Label> lblTicket;
    /// Short messages ("No ad available").
    engine::Ref<ToastMessage> toastMessage;
    /// The settings dialog, popped open and closed over any screen.
    engine::Ref<UIScaleAnimation> panelSetting;
    /// The pause dialog (resume, settings, home), shown while a paused run waits.
    engine::Ref<UIScaleAnimation> panelPause;
    /// The character panel (a PanelCharacter and a PositionTween that slides it).
    engine::Ref<engine::Entity> panelCharacter;
    /// The gacha panel (a PanelGacha and a PositionTween that slides it).
    engine::Ref<engine::Entity> panelGacha;
    /// The world-map strip's level icons (each with a LevelInfo), in strip order.
    std::vector<engine::Ref<engine::Entity>> levelUIList;
    /// The home menu's controls in the screen's corners (money, settings), which the character and gacha
    /// panels do not cover: hidden while either panel shows, so that they do not peek out beside it.
    std::vector<engine::Ref<engine::Entity>> menuCorners;
    /// The first-minute hints over the gameplay, told when a shooting stretch begins and ends, when the
    /// player fires and when the attempt has its outcome; none shows no hints.
    engine::Ref<TutorialHint> tutorialHint;

    /// The screens; which one shows follows from the UI entities that are active.
    using CURRENT_SCENE = LevelRun::Screen;
    /// The screen showing now: a result panel over the gameplay, a panel over the home menu.
    CURRENT_SCENE currentScene() const override;
    /// Levels on the world-map strip; the strip's marks repeat every this many levels.
    static constexpr int kStripLevels = 22;

    // ---- Set by assembly ----
    /// The level being played (1 for a stored level beyond the last world).
    int currentLevel = 0;
    /// Index in `nodeList` of the node the player is heading for.
    int count = 0;
    /// The segment roots in path order.
    std::vector<engine::Ref<engine::Entity>> nodeContainerObjecs;
    /// Every node of every segment in path order.
    std::vector<engine::Ref<Node>> nodeList;
    /// Kills in this level; enemies and the boss add 1 each when they die.
    int killedEnemy = 0;
    /// The player controller of the entity tagged "Player".
    engine::Ref<PlayerController> playerController;
    /// Bullets left in the magazine.
    int bulletLeft = 0;
    /// The ammunition icons in creation order; icon i is emptied by shot i of a magazine.
    std::vector<engine::Ref<engine::Entity>> bulletUIList;
    /// The level root, the entity named "MapObjects"; everything assembly places goes under it.
    engine::Ref<engine::Entity> parentEntity;
    /// The background decoration placed for this level.
    engine::Ref<engine::Entity> currentBgObject;
    /// The run loop is active.
    bool isStartGame = false;

    // ---- Operations ----
    /// Makes `worldTemplates` and `bossWorldTemplates` the lists in use and places one decoration drawn from
    /// `worldBackgroundTemplates` at `kCourseOrigin` under "MapObjects".
    void initWorldMap(const TemplateList& worldTemplates, const TemplateList& bossWorldTemplates,
                      const TemplateList& worldBackgroundTemplates);
    /// Begins the run: normal time, the camera follows, the player runs, the gameplay UI shows. Bound to
    /// the menu's start control.
    void startGame();
    /// The level is won: pays 10 per kill, stores the next level and shows the win panel. Only the first
    /// outcome of an attempt counts; later ones are logged and ignored.
    void winGame() override;
    /// The level is lost: the stored level stays, the outcome is decided at once, and the player's fall plays
    /// in slow motion for `kDeathBeatSeconds` before the lose panel shows at normal time. Ignored like
    /// `winGame` once the attempt has an outcome.
    void loseGame() override;
    /// Normal time, then loads the scene "MainGame" again at the end of the frame.
    void restart();
    /// Stops a running attempt: game time stands still (slow motion included), pausable audio holds, taps
    /// reach only the pause dialog. Bound to the pause button; also what the app going to the background
    /// does. Nothing before the run starts, once it has an outcome, or when paused already.
    void pauseGame();
    /// Leaves the pause: the time scale and physics step the run had before it, and the dialog closes.
    void resumeGame();
    /// Abandons the paused attempt for the home menu: a fresh load of the same stored level.
    void goHome();
    /// True while a paused run waits.
    bool isPaused() const { return paused_; }
    /// Offers a rewarded video that skips the level, or the toast "No ad available".
    void skipLevel();
    /// The skip video granted its reward: logs the skip, stores the next level and reloads.
    void skipLevelSuccess() override;
    /// Activates the gameplay UI, then hides the menu.
    void showGamePlayUI();
    /// Deactivates the home menu's UI.
    void hideMenuUI();
    /// Activates the home menu's UI, then hides the gameplay UI.
    void showMenuUI();
    /// Deactivates the gameplay UI.
    void hideGamePlayUI();
    /// Plays the level music "Map1Bg".
    void playBackGroundMusic();
    /// Shows the stored money on `lblMoney` and the stored tickets on `lblTicket`.
    void updateUI() override;
    /// A bullet was fired: the next icon empties, "pistol_shoot" plays, `bulletLeft` drops by one, and the
    /// hints hear of it.
    void shootBulletUI() override;
    /// Reload: "gun_reload" plays, the magazine and every icon are full again.
    void refillBullets() override;
    /// A shooting stretch begins: slides the strip in from off screen to the pause button's x, restarting
    /// the slide, and tells the hints.
    void bulletUIMoveIn() override;
    /// The stretch ends: slides the strip out from the pause button's x to off screen, restarting the
    /// slide, and tells the hints.
    void bulletUIMoveOut() override;
    /// Takes `dmg` off the boss health bar on `bossHPBar`.
    void decreaseBossHP(float dmg) override;
    /// "metalClick"; pops the settings dialog open.
    void openSetting();
    /// "metalClick"; pops the settings dialog closed.
    void closeSetting();
    /// "metalClick"; activates and slides in the character panel, then refreshes it.
    void openCharacterPanel();
    /// "metalClick"; slides the character panel out and deactivates it when the slide ends.
    void closeCharacterPanel();
    /// "metalClick"; activates the gacha panel, refreshes it, then slides it in.
    void openGachaPanel();
    /// "metalClick"; slides the gacha panel out and deactivates it when the slide ends.
    void closeGachaPanel();
    /// Activates the character panel and slides it in: no sound, no refresh.
    void openGuns();
    /// Deactivates the character panel at once.
    void closeGuns();
    /// Deactivates the character panel (the end of its slide-out).
    void hideCharacterPanel();
    /// Deactivates the gacha panel (the end of its slide-out).
    void hideGachaPanel();
    /// "metalClick"; offers a rewarded video worth one ticket, or the toast "No ad available".
    void showGachaFreeTicketAds();
    /// Shows `content` on the toast.
    void showToast(const std::string& content) override;
    /// Dresses the player in the equipped character again.
    void reInitPlayer() override;
    /// Marks the world-map strip for `currentLevel`: icons before the level's place passed, its own current.
    void markLevelStrip();

    /// The three lists of world `w` (0 … 9): segments, boss arenas, decorations.
    const TemplateList& segmentTemplatesOf(int w) const;
    const TemplateList& bossTemplatesOf(int w) const;
    const TemplateList& backgroundTemplatesOf(int w) const;
    // ---- What the floors below call (LevelRun) ----
    /// `killedEnemy` plus one, game time held for `kHitStopSeconds` of real time (the time scale in
    /// force, slow motion or the death beat, carries on unchanged after it), and a rumble while vibration
    /// is on.
    void countKill() override;
    /// The camera's shake; nothing without a camera.
    void cameraShake(float strength, float seconds) override;
    /// The player controller's `playerDead`, unless the player is dead already.
    void killPlayer() override;
    /// Normal time once the player's reach holds no living enemy; nothing once the attempt has an outcome.
    void endSlowMotionIfReachIsClear() override;
    int bulletsLeft() const override { return bulletLeft; }
    int level() const override { return currentLevel; }
    /// Refreshes the home menu's tickets and the gacha panel while it is open.
    void ticketsChanged() override;

    /// True once `winGame` or `loseGame` has decided this attempt.
    bool hasOutcome() const { return hasOutcome_; }

    void awake() override;
    void update() override;
    /// The app going to the background pauses a running attempt; coming back leaves it paused.
    void onApplicationPause(bool paused) override;

    /// The scene's controller (on the entity tagged "GameController"), for the app, the tools and the
    /// floors beside this one; null when the scene has none.
    static GameController* of(engine::Engine& engine);

    /// Makes the class loadable from content as "GameController".
    static void registerType();

  private:
    void assemble();
    /// Finds the player and the path of the placed segments.
    void findCourse();
    void runStep();
    /// Places `tpl` at `position` under "MapObjects"; null when there is no template (already reported) or
    /// it fails to build (logged, naming `what`).
    engine::Entity* place(const engine::TemplateRef& tpl, engine::Vec3 position, std::string_view what);
    /// Element `index` of `list`; null (with a log line naming `what`) when there is none.
    engine::TemplateRef element(const TemplateList& list, size_t index, std::string_view what);
    /// A template drawn uniformly from `list[low, size)`; null (with a log line) when that range is empty.
    engine::TemplateRef draw(const TemplateList& list, int low, std::string_view what);
    /// World position of the end point of `segment`; its own position (with a log line) when it has none.
    engine::Vec3 endPointOf(const engine::Entity& segment);
    /// Builds `totalBullet` icons under `bulletUIGrid` and lays them out.
    void buildBulletStrip();
    /// Restarts the strip's tween from `from` to `to`.
    void slideBulletStrip(engine::Vec3 from, engine::Vec3 to);
    /// Distance between neighbouring ammunition icons: the grid's cell width.
    float bulletCellWidth() const;
    void placeAtMarkers(std::string_view tag, const TemplateList& templates, std::string_view what);
    void setNormalTime();
    /// `pauseGame` without its click (the app going to the background is silent).
    void pauseRun();
    void slidePanelIn(engine::Entity* panel);
    /// Shows `menuCorners` once neither the character nor the gacha panel is active, hides them otherwise.
    void updateMenuCorners();
    void slidePanelOut(engine::Entity* panel, const std::string& hideOperation);
    void logOutcome(std::string_view prefix);
    /// Fills the boss health bar from the scene's boss and shows it; nothing when there is no boss.
    void showBossHPBar();

    bool hasOutcome_ = false;
    bool paused_ = false;
    /// The strip's position in the scene, where it rests when there is no pause button to sit beside.
    engine::Vec3 bulletStripRest_;
    /// The time settings of the run when it was paused, restored by `resumeGame`.
    float pausedTimeScale_ = kNormalTimeScale;
    float pausedFixedDeltaTime_ = kNormalFixedDeltaTime;
};

}  // namespace game
