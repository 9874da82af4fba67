// Every screen of the real scene, drawn offscreen at two phone resolutions and saved as PNG beside the
// test binary (screens_<shot>_<w>x<h>.png); along the way, the real scene's wiring of each screen. Like a
// headless run, the scene draws only the frames it saves.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Template.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextCache.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UISystem.h"
#include "game/bullets/EnemyBullet.h"
#include "game/bullets/PlayerBullet.h"
#include "game/enemies/Enemy1.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/CharacterConfirmDialog.h"
#include "game/screens/CharacterUI.h"
#include "game/screens/GachaConfirmDialog.h"
#include "game/screens/PanelCharacter.h"
#include "game/screens/PanelGacha.h"
#include "game/screens/PanelWinGame.h"
#include "game/screens/TutorialHint.h"
#include "game/screens/UIScaleAnimation.h"
#include "game/tools/ToolEngine.h"

using game::GameConstant;
using game::GameController;

namespace {

/// The real scene drawn by the software renderer into a picture in memory.
class RealScene : public ::testing::Test {
  protected:
    void open(int w, int h) {
        width = w;
        height = h;
        engine::Prefs::use(&store);
        engine::Services::use(&analytics);
        engine::Services::use(&ads);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
        ASSERT_NE(renderer, nullptr) << SDL_GetError();
    }
    void TearDown() override {
        if (world) {
            if (auto* r = world->findSystem<engine::RenderSystem>()) r->atlas().releaseTextures();
            if (auto* ui = world->findSystem<engine::UISystem>(); ui && ui->textCache())
                ui->textCache()->clear();
        }
        world.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Services::use(static_cast<engine::Analytics*>(nullptr));
        engine::Prefs::use(nullptr);
    }

    /// A fresh game on the real content at `level`, its course drawn with `seed`, resting on the home menu;
    /// it draws only the frames it saves unless `everyFrame`.
    GameController& start(int level, bool everyFrame = false, uint64_t seed = 3) {
        if (world) {
            world->findSystem<engine::RenderSystem>()->atlas().releaseTextures();
            if (auto* ui = world->findSystem<engine::UISystem>(); ui->textCache()) ui->textCache()->clear();
        }
        world.reset();
        world = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, seed, renderer});
        world->addSystem<engine::Input>();
        world->addSystem<engine::UISystem>();
        world->system<engine::RenderSystem>().setDrawOnlyScreenshots(!everyFrame);
        GameConstant::setCurrentLevel(level);
        EXPECT_TRUE(world->loadSceneNow("MainGame"));
        frames(2);
        return controller();
    }
    GameController& controller() const {
        return *world->findWithTag("GameController")->get<GameController>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ads.advance(1.0f / 60.0f);
            ads.deliverEvents();
            world->step(1.0 / 60.0);
        }
    }
    /// Draws the next frame into screens_<name>_<w>x<h>.png; it stays in `surface` until the next drawn frame.
    void shot(const std::string& name) {
        auto& render = world->system<engine::RenderSystem>();
        std::string path = std::string(SLOWSHOT_BINARY_DIR) + "/screens_" + name + "_" +
                           std::to_string(width) + "x" + std::to_string(height) + ".png";
        render.requestScreenshot(path, world->time().frameCount);
        frames(1);
        EXPECT_TRUE(render.screenshotOk()) << path;
    }
    game::PanelCharacter& characters() const {
        return *controller().panelCharacter->get<game::PanelCharacter>();
    }
    game::CharacterUI& cell(int id) const {
        return *characters().characterList.at(static_cast<size_t>(id))->get<game::CharacterUI>();
    }
    /// Presses a cell the way a touch does: through its button's bindings.
    void touch(int id) { cell(id).get<engine::Button>()->click(); }

    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    engine::PreferenceStore store;
    engine::Analytics analytics;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> world;
};

class ScreenshotsTest : public RealScene, public ::testing::WithParamInterface<std::pair<int, int>> {
  protected:
    void SetUp() override { open(GetParam().first, GetParam().second); }
};

class DrawOnlySavedFrames : public RealScene {
  protected:
    void SetUp() override { open(1280, 720); }
    /// The pixels drawn last.
    std::vector<Uint32> pixels() const {
        std::vector<Uint32> out(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(surface->pixels) +
                                                              y * surface->pitch);
            std::copy(row, row + width, out.begin() + static_cast<std::ptrdiff_t>(y) * width);
        }
        return out;
    }
};

}  // namespace

// A run that draws only the frames it saves saves the pictures of a run that draws every frame: nothing
// drawn carries over from one frame to the next (the text textures of labels that change every frame, the
// atlas, the parallax backdrop), so skipping frames changes no pixel.
TEST_F(DrawOnlySavedFrames, SavesWhatARunDrawingEveryFrameSaves) {
    auto pictures = [&](bool everyFrame) {
        std::vector<std::vector<Uint32>> out;
        GameController& gc = start(5, everyFrame);
        shot(everyFrame ? "every_frame_home" : "saved_frames_home");
        out.push_back(pixels());
        gc.startGame();
        frames(20);
        gc.bulletUIMoveIn();
        gc.showToast("Purchase Successfully");
        frames(25);
        shot(everyFrame ? "every_frame_run" : "saved_frames_run");
        out.push_back(pixels());
        return out;
    };
    std::vector<std::vector<Uint32>> every = pictures(true), saved = pictures(false);
    ASSERT_EQ(every.size(), saved.size());
    for (size_t i = 0; i < every.size(); ++i) {
        SCOPED_TRACE("picture " + std::to_string(i));
        size_t differing = 0;
        for (size_t p = 0; p < every[i].size(); ++p) differing += every[i][p] != saved[i][p];
        EXPECT_EQ(differing, 0u);
        EXPECT_NE(every[i], std::vector<Uint32>(every[i].size(), every[i][0])) << "nothing was drawn";
    }
}

TEST_P(ScreenshotsTest, HomeGameplayAndResults) {
    GameController& home = start(1);
    EXPECT_EQ(home.levelUIList.size(), 22u);
    EXPECT_EQ(home.currentScene(), GameController::CURRENT_SCENE::HOME);
    shot("home_level1");
    home.showToast("Purchase Successfully");
    frames(30);
    shot("toast");

    GameConstant::addMoney(1250);
    start(12);
    EXPECT_EQ(controller().lblMoney->text, "1250");
    shot("home_level12");

    GameController& boss = start(11);
    boss.startGame();
    frames(20);
    boss.bulletUIMoveIn();
    frames(40);
    EXPECT_EQ(boss.currentScene(), GameController::CURRENT_SCENE::GAMEPLAY);
    shot("gameplay_boss");

    GameController& won = start(5);
    won.startGame();
    frames(10);
    won.killedEnemy = 3;
    won.winGame();
    auto* win = won.dialogWinGame->get<game::PanelWinGame>();
    win->setKillCount(3);
    win->setMoney(30);
    frames(30);
    shot("win_midcount");
    frames(13);
    EXPECT_GT(win->coinsInFlight(), 0);
    shot("win_coins");  // the reward's coins on their way to the counter
    frames(46);
    EXPECT_EQ(win->lblMoney->text, "+ 30");

    GameController& lost = start(5);
    lost.startGame();
    frames(10);
    // An enemy's shot, as one fires it (passing over the player's head here): it must read at a glance.
    engine::Vec3 feet = lost.playerController->entity().position();
    engine::Entity* shotAt =
        world->instantiate(world->resources().load<engine::Template>("templates/bullets/EnemyBullet"),
                           feet + engine::Vec3{4, 2.6f, 0}, 180);
    ASSERT_NE(shotAt, nullptr);
    shotAt->get<game::EnemyBullet>()->fly({-1, 0});
    frames(8);
    shot("enemy_bullet");
    lost.playerController->playerDead();
    frames(44);
    EXPECT_FALSE(lost.dialogLoseGame->activeSelf()) << "the fall is still being seen";
    shot("death_beat");
    frames(60);
    shot("lose");

    // A gas box's blast in front of the runner, two frames in: the flash over most of the view.
    GameController& blast = start(5);
    blast.startGame();
    frames(10);
    engine::Vec3 runner = blast.playerController->entity().position();
    ASSERT_NE(world->instantiate(world->resources().load<engine::Template>("templates/effects/Explosion"),
                                 runner + engine::Vec3{3.5f, 1, 0}, 0),
              nullptr);
    frames(1);
    shot("explosion_flash");

    // A shot through an enemy's head in front of the runner: the blood burst and the marker popping up.
    GameController& aimed = start(5);
    aimed.startGame();
    frames(10);
    auto load = [&](const char* path) { return world->resources().load<engine::Template>(path); };
    engine::Vec3 ahead = aimed.playerController->entity().position() + engine::Vec3{4.5f, 0, 0};
    auto* victim = world->instantiate(load("templates/enemies/Enemy"), ahead, 0)->get<game::Enemy1>();
    world->instantiate(load("templates/bullets/PlayerBullet"), ahead + engine::Vec3{0, 4, 0}, -90)
        ->get<game::PlayerBullet>()
        ->fly({0, -1});
    for (int i = 0; i < 60 && !victim->IsDead; ++i) frames(1);
    ASSERT_TRUE(victim->IsDead);
    frames(10);
    shot("headshot");

    start(3).openSetting();
    frames(30);
    shot("settings");
}

TEST_P(ScreenshotsTest, CharactersAndGacha) {
    GameConstant::addMoney(700);
    GameController& gc = start(1);
    gc.openCharacterPanel();
    frames(40);
    ASSERT_EQ(characters().characterList.size(), 10u);
    // The home menu's money and settings would peek out beside the panel: they wait until it has gone.
    ASSERT_EQ(gc.menuCorners.size(), 3u);
    for (const auto& corner : gc.menuCorners) EXPECT_FALSE(corner->activeSelf()) << corner->name();
    shot("characters_fresh");

    const auto buySprite = [&] { return characters().confirmDialog->btnBuy->normalSprite; };
    for (int id : {1, 2}) {
        touch(id);
        frames(30);
        EXPECT_EQ(buySprite(), "buttonGreen") << "the money covers hero " << id;
        characters().confirmDialog->clickYes();
        frames(30);
    }
    EXPECT_EQ(GameConstant::getPurchasedCharacter(), "0;1;2;");
    EXPECT_EQ(GameConstant::getTotalMoney(), 100);
    touch(2);  // equip one of them
    frames(40);
    EXPECT_EQ(GameConstant::getEquipedCharacter(), 2);
    // Bought but not worn: the cell says so rather than stay blank.
    EXPECT_EQ(characters().characterList[1]->get<game::CharacterUI>()->lblStatus->text, "Owned");
    shot("characters_after_two_purchases");
    frames(200);  // the purchase toast closes
    touch(5);
    frames(30);
    EXPECT_EQ(buySprite(), "buttonGrey") << "100 does not cover hero 5";
    shot("purchase_dialog");
    characters().confirmDialog->clickNo();
    gc.closeCharacterPanel();
    frames(40);
    EXPECT_FALSE(gc.panelCharacter->activeSelf());
    for (const auto& corner : gc.menuCorners) EXPECT_TRUE(corner->activeSelf()) << corner->name();

    GameConstant::addTicket(3);
    gc.openGachaPanel();
    frames(40);
    auto& gacha = *gc.panelGacha->get<game::PanelGacha>();
    gacha.clickSpin();
    frames(70);
    EXPECT_TRUE(gacha.startSpin);
    shot("gacha_midspin");
    for (int i = 0; i < 400 && gacha.startSpin; ++i) frames(1);
    frames(30);
    shot("gacha_result");

    // Back on the home menu, which shows the tickets the spin left.
    gacha.resultDialog->get<game::UIScaleAnimation>()->close();
    gc.closeGachaPanel();
    frames(60);
    EXPECT_EQ(gc.lblTicket->text, std::to_string(GameConstant::getTotalTicket()));
    shot("home_after_spin");

    // A hero won: the picture stands above its caption.
    gc.openGachaPanel();
    frames(40);
    auto* result = gacha.resultDialog->get<game::GachaConfirmDialog>();
    result->slotType = game::SlotGacha::SLOT_TYPE::CHARACTER;
    result->showResult();
    gacha.resultDialog->get<game::UIScaleAnimation>()->open();
    frames(30);
    shot("gacha_new_hero");
}

// The first-minute hints as a new player meets them: "TAP TO SHOOT" at level 1's first stretch; once the
// player has fired, the switch of that stretch; and the first gas box that a later level's stretch shows,
// each with the hand pointing at it.
TEST_P(ScreenshotsTest, FirstMinuteHints) {
    using Showing = game::TutorialHint::Showing;
    GameController& first = start(1);
    first.startGame();
    ASSERT_TRUE(first.tutorialHint);
    for (int i = 0; i < 3000 && !first.playerController->startAiming; ++i) frames(1);
    frames(45);  // into the hand's tap, its ring spreading
    ASSERT_EQ(first.tutorialHint->showing(), Showing::SHOOT);
    shot("hint_tap");
    world->system<engine::Input>().injectPress({static_cast<float>(width) / 2, static_cast<float>(height) / 2});
    frames(1);
    world->system<engine::Input>().injectRelease({static_cast<float>(width) / 2, static_cast<float>(height) / 2});
    frames(1);
    EXPECT_EQ(first.bulletLeft, first.totalBullet - 1);
    for (int i = 0; i < 60 && first.tutorialHint->showing() != Showing::SWITCH; ++i) frames(1);
    ASSERT_EQ(first.tutorialHint->showing(), Showing::SWITCH);
    frames(15);
    shot("hint_switch");

    bool seen = false;
    for (uint64_t seed = 1; seed < 40 && !seen; ++seed) {
        GameController& gc = start(2, false, seed);
        gc.startGame();
        for (int i = 0; i < 4000 && !gc.hasOutcome() && !seen; ++i) {
            frames(1);
            if (gc.tutorialHint->showing() != Showing::GAS_BOX) continue;
            frames(15);
            shot("hint_gas_box");
            seen = true;
        }
    }
    EXPECT_TRUE(seen) << "no first stretch of level 2 showed a gas box";
}

INSTANTIATE_TEST_SUITE_P(Phones, ScreenshotsTest,
                         ::testing::Values(std::pair{1280, 720}, std::pair{2400, 1080}), [](const auto& p) {
                             return std::to_string(p.param.first) + "x" + std::to_string(p.param.second);
                         });
