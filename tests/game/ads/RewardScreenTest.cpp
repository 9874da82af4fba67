// A reward reaches only the request that asked for it, on the screen that asked: on the real scene, through
// the player's taps, a video's reward lands while its screen still shows and is dropped (and logged) once the
// player has left it: retry, the gacha closed, a scene reload. No video card is installed here, so the
// player can leave while a video plays: the rule holds on its own, not only because the card covers the
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "engine/core/Entity.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelGacha.h"
#include "support/game/SceneFixture.h"

using game::GameConstant;
using game::GameController;
using Screen = game::GameController::CURRENT_SCENE;

namespace {

// Long enough to tap around while it plays, short enough for a quick test.
constexpr float kVideoSeconds = 2.0f;

support::SceneDef shortVideos() {
    support::SceneDef def;
    def.seed = 5;
    def.ads = engine::AdSettings{"0123abcd", 1.0f, kVideoSeconds, 1};
    return def;
}

// The cases below act as the player through the fixture, so its helpers are public.
class RewardScreen : public ::testing::Test, public support::SceneFixture {
  public:
    RewardScreen() : SceneFixture(shortVideos()) { start(); }

    /// From the home menu: START, then the player is shot; the lose panel pops up.
    GameController& lose() {
        GameController& gc = controller();
        tap(*gc.menuUI, "startGame");
        stepFrames(30);
        gc.playerController->playerDead();
        stepFrames(60);
        EXPECT_EQ(gc.currentScene(), Screen::LOSE);
        return gc;
    }
    /// From the home menu: the gacha panel, slid in.
    GameController& gacha() {
        GameController& gc = controller();
        tap(*gc.menuUI, "openGachaPanel");
        stepFrames(40);
        EXPECT_EQ(gc.currentScene(), Screen::GACHA);
        return gc;
    }
};

}  // namespace

TEST_F(RewardScreen, AVideosRewardLandsOnlyWhileTheScreenThatAskedStillShows) {
    struct Case {
        const char* what;
        /// Reaches the screen that asks and asks for the video there.
        std::function<void(RewardScreen&)> ask;
        /// What the player does while the video plays.
        std::function<void(RewardScreen&)> meanwhile;
        bool granted;
    };
    auto askSkip = [](RewardScreen& t) { t.tap(*t.lose().dialogLoseGame, "skipLevel"); };
    auto askTicket = [](RewardScreen& t) { t.tap(*t.gacha().panelGacha, "showGachaFreeTicketAds"); };
    auto askTicketAtHome = [](RewardScreen& t) { t.tap(*t.controller().menuUI, "showGachaFreeTicketAds"); };
    auto stay = [](RewardScreen&) {};
    const Case cases[] = {
        {"skip, on the lose panel to the end", askSkip, stay, true},
        {"skip, then RETRY and START", askSkip,
         [](RewardScreen& t) {
             t.tap(*t.controller().dialogLoseGame, "restart");
             t.tap(*t.controller().menuUI, "startGame");
         },
         false},
        {"ticket, on the gacha to the end", askTicket, stay, true},
        {"ticket, the gacha closed", askTicket,
         [](RewardScreen& t) { t.tap(*t.controller().panelGacha, "closeGachaPanel"); }, false},
        {"ticket, the scene reloaded", askTicket, [](RewardScreen& t) { t.controller().restart(); }, false},
        {"ticket from the home menu, the gacha opened", askTicketAtHome, [](RewardScreen& t) { t.gacha(); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameConstant::setCurrentLevel(1);
        controller().restart();
        stepFrames(2);
        const int tickets = GameConstant::getTotalTicket();
        const size_t events = analytics().events().size();
        c.ask(*this);
        ASSERT_TRUE(ads().isShowing());
        engine::LogCapture log;
        c.meanwhile(*this);
        stepFrames(static_cast<int>(kVideoSeconds * 60) + 30);
        ASSERT_FALSE(ads().isShowing());
        EXPECT_EQ(log.contains("reward asked for on the"), !c.granted);
        bool skip = std::string(c.what).starts_with("skip");
        if (skip) {
            EXPECT_EQ(GameConstant::getCurrentLevel(), c.granted ? 2 : 1);
            bool skipped =
                std::any_of(analytics().events().begin() + static_cast<long>(events),
                            analytics().events().end(), [](const auto& e) { return e.name == "SkipLevel1"; });
            EXPECT_EQ(skipped, c.granted);
        } else {
            EXPECT_EQ(GameConstant::getTotalTicket(), c.granted ? tickets + 1 : tickets);
            if (c.granted) {
                EXPECT_EQ(controller().panelGacha->get<game::PanelGacha>()->lblTicket->text,
                          std::to_string(tickets + 1))
                    << "the gacha shows the new ticket at once";
            }
        }
    }
}
