// The sound and music switches on the real scene's settings panel, tapped as a player does: what the panel
// shows and what the channels do must both be on disk the moment the tap is handled, so that a process
// killed right after it starts again with the same settings. The store is reopened from its file beside the
// live one, which reads exactly what a killed process would leave (the live store is never flushed again
// before the check).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/UIScaleAnimation.h"
#include "game/tools/ToolEngine.h"
#include "support/TempDir.h"

using game::GameConstant;
using game::GameController;
using game::SoundManager;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kScreenW = 1280, kScreenH = 720;
/// Longer than the dialog's pop-in.
constexpr int kDialogFrames = 30;

class SettingsSave : public ::testing::Test {
  protected:
    SettingsSave() {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Services::use(&analytics);
        engine::Services::use(&ads);
    }
    ~SettingsSave() override {
        world.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Services::use(static_cast<engine::Analytics*>(nullptr));
        engine::Prefs::use(nullptr);
        engine::Log::setStderrLevel(engine::LogLevel::Info);
    }

    /// Starts the game on `store`: the real scene on its home menu.
    GameController& startGame(engine::PreferenceStore& store) {
        world.reset();
        engine::Prefs::use(&store);
        world = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 3, nullptr});
        input = &world->addSystem<engine::Input>();
        input->setWindowMetrics(kScreenW, kScreenH, kScreenW, kScreenH);
        ui = &world->addSystem<engine::UISystem>();
        ui->setScreenSize(kScreenW, kScreenH);
        EXPECT_TRUE(world->loadSceneNow(std::string(GameController::kMainSceneName)));
        frames(2);
        return controller();
    }
    GameController& controller() const {
        return *world->findWithTag("GameController")->get<GameController>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            ads.advance(static_cast<float>(kFrame));
            ads.deliverEvents();
            world->step(kFrame);
        }
    }
    /// Presses and releases the middle of `e`'s widget as laid out on the screen now.
    void tap(const engine::Entity& e) {
        for (const auto& item : ui->layout(kScreenW, kScreenH)) {
            if (item.entity != &e || !item.widget) continue;
            float r[4];
            item.widget->localRect(r);
            engine::Vec2 middle = item.toScreen.apply({r[0] + r[2] / 2, r[1] + r[3] / 2});
            input->injectPress(middle);
            frames(1);
            input->injectRelease(middle);
            frames(1);
            return;
        }
        ADD_FAILURE() << e.name() << " is not on screen";
    }
    /// The entity named `name` under `root`.
    engine::Entity& control(const engine::Entity& root, std::string_view name) const {
        engine::Entity* found = nullptr;
        auto visit = [&](auto& self, const engine::Entity& e) -> void {
            for (engine::Entity* c : e.children()) {
                if (c->name() == name) found = c;
                if (!found) self(self, *c);
            }
        };
        visit(visit, root);
        if (!found) throw std::runtime_error("no control named " + std::string(name));
        return *found;
    }
    /// Opens the settings from the home menu and returns the switch named `name` ("Sound", "Music").
    engine::Entity& openSettings(std::string_view name) {
        GameController& gc = controller();
        tap(control(*gc.menuUI, "Settings"));
        frames(kDialogFrames);
        return control(gc.panelSetting->entity(), name);
    }

    support::TempDir dir{"settings-save"};
    std::string path = dir / "prefs.db";
    engine::Analytics analytics;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1}};
    std::unique_ptr<engine::Engine> world;
    engine::Input* input = nullptr;
    engine::UISystem* ui = nullptr;
};

struct Switch {
    const char* name;
    std::string_view flagKey;
    const char* muteKey;
    bool (*shownMuted)();
};

const Switch kSwitches[] = {
    {"Sound", GameConstant::KEY_SOUND, "SM_SoundMute", &SoundManager::GetSoundMuted},
    {"Music", GameConstant::KEY_MUSIC, "SM_MusicMute", &SoundManager::GetMusicMuted},
};

}  // namespace

TEST_F(SettingsSave, ASwitchTurnedBackOnIsOnDiskWithItsChannelsMute) {
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        std::filesystem::remove(path);
        {
            engine::PreferenceStore live(path);
            startGame(live);
            engine::Entity& toggle = openSettings(s.name);
            tap(toggle);
            ASSERT_FALSE(toggle.get<engine::Toggle>()->isOn());
            {
                engine::PreferenceStore disk(path);
                EXPECT_EQ(disk.getInt(s.flagKey, 1), 0);
                EXPECT_EQ(disk.getInt(s.muteKey, 0), 1);
            }
            tap(toggle);
            ASSERT_TRUE(toggle.get<engine::Toggle>()->isOn());
            EXPECT_FALSE(s.shownMuted());

            // Killed here: the game starts again on what the file holds.
            engine::PreferenceStore disk(path);
            EXPECT_EQ(disk.getInt(s.flagKey, 0), 1);
            EXPECT_EQ(disk.getInt(s.muteKey, 1), 0);
            world.reset();
            startGame(disk);
            EXPECT_TRUE(openSettings(s.name).get<engine::Toggle>()->isOn());
            EXPECT_FALSE(s.shownMuted()) << "the switch shows on over a muted channel";
            world.reset();
        }
    }
}

TEST_F(SettingsSave, GoingToTheBackgroundFlushesTheSoundManagersSettings) {
    engine::PreferenceStore live(path);
    startGame(live);
    SoundManager::SetMusicVolume(0.25f);  // saved, as every setting of the manager, without a flush
    EXPECT_EQ(engine::PreferenceStore(path).getFloat("SM_MusicVolume", 1.0f), 1.0f);

    world->setApplicationPaused(true);
    EXPECT_FALSE(live.hasPendingWrites());
    EXPECT_EQ(engine::PreferenceStore(path).getFloat("SM_MusicVolume", 1.0f), 0.25f);
    world->setApplicationPaused(false);
    world.reset();
}
