// The sound and music switches on the real scene's settings panel, tapped as a player does: what the panel
// shows and what the channels do must both be on disk the moment the tap is handled, so that a process
// killed right after it starts again with the same settings. The store is reopened from its file beside the
// live one, which reads exactly what a killed process would leave (the live store is never flushed again
// before the check).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/flow/GameController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/UIScaleAnimation.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;
using game::GameController;
using game::SoundManager;

namespace {

/// Longer than the dialog's pop-in.
constexpr int kDialogFrames = 30;

support::SceneDef instantVideos() {
    support::SceneDef def;
    def.seed = 3;
    def.ads = engine::AdSettings{"0123abcd", 1.0f, 0.0f, 1};
    return def;
}

/// The game on a save of its own in a fresh data folder.
class Game : public support::SceneFixture {
  public:
    Game() : SceneFixture(instantVideos()) {}

    /// Opens the settings from the home menu and returns the switch named `name` ("Sound", "Music").
    engine::Entity& openSettings(std::string_view name) {
        GameController& gc = controller();
        tap(control(*gc.menuUI, "Settings"));
        stepFrames(kDialogFrames);
        return control(gc.panelSetting->entity(), name);
    }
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

TEST(SettingsSave, ASwitchTurnedBackOnIsOnDiskWithItsChannelsMute) {
    for (const Switch& s : kSwitches) {
        SCOPED_TRACE(s.name);
        Game game;
        game.start();
        engine::Entity& toggle = game.openSettings(s.name);
        game.tap(toggle);
        ASSERT_FALSE(toggle.get<engine::Toggle>()->isOn());
        {
            engine::PreferenceStore disk(game.prefsPath());
            EXPECT_EQ(disk.getInt(s.flagKey, 1), 0);
            EXPECT_EQ(disk.getInt(s.muteKey, 0), 1);
        }
        game.tap(toggle);
        ASSERT_TRUE(toggle.get<engine::Toggle>()->isOn());
        EXPECT_FALSE(s.shownMuted());

        // Killed here: the game starts again on what the file holds.
        engine::PreferenceStore& disk = game.reopenPrefs();
        EXPECT_EQ(disk.getInt(s.flagKey, 0), 1);
        EXPECT_EQ(disk.getInt(s.muteKey, 1), 0);
        game.start();
        EXPECT_TRUE(game.openSettings(s.name).get<engine::Toggle>()->isOn());
        EXPECT_FALSE(s.shownMuted()) << "the switch shows on over a muted channel";
    }
}

TEST(SettingsSave, GoingToTheBackgroundFlushesTheSoundManagersSettings) {
    Game game;
    game.start();
    SoundManager::SetMusicVolume(0.25f);  // saved, as every setting of the manager, without a flush
    EXPECT_EQ(engine::PreferenceStore(game.prefsPath()).getFloat("SM_MusicVolume", 1.0f), 1.0f);

    game.world().setApplicationPaused(true);
    EXPECT_FALSE(game.prefs().hasPendingWrites());
    EXPECT_EQ(engine::PreferenceStore(game.prefsPath()).getFloat("SM_MusicVolume", 1.0f), 0.25f);
    game.world().setApplicationPaused(false);
}
