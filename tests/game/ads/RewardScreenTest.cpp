// A reward reaches only the request that asked for it, on the screen that asked: on the real scene, through
// the player's taps, a video's reward lands while its screen still shows and is dropped (and logged) once the
// player has left it: retry, the gacha closed, a scene reload. No video card is installed here, so the
// player can leave while a video plays: the rule holds on its own, not only because the card covers the
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/services/AdSdk.h"
#include "engine/services/Analytics.h"
#include "engine/services/Services.h"
#include "engine/services/ServicesSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"
#include "game/flow/GameController.h"
#include "game/player/PlayerController.h"
#include "game/progress/GameConstant.h"
#include "game/screens/PanelGacha.h"
#include "game/tools/ToolEngine.h"

using game::GameConstant;
using game::GameController;
using Screen = game::GameController::CURRENT_SCENE;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// Long enough to tap around while it plays, short enough for a quick test.
constexpr float kVideoSeconds = 2.0f;

// The cases below act as the player through the fixture, so its helpers are public.
class RewardScreen : public ::testing::Test {
  public:
    RewardScreen() {
        engine::Log::setStderrLevel(engine::LogLevel::Error);
        engine::Prefs::use(&store);
        engine::Services::use(&analytics);
        engine::Services::use(&ads);
        world = game::makeToolEngine({{SLOWSHOT_CONTENT_DIR, SLOWSHOT_GENERATED_CONTENT_DIR}, 5, nullptr});
        input = &world->addSystem<engine::Input>();
        ui = &world->addSystem<engine::UISystem>();
        world->addSystem<engine::ServicesSystem>();
        EXPECT_TRUE(world->loadSceneNow(std::string(GameController::kMainSceneName)));
        frames(2);
    }
    ~RewardScreen() override {
        world.reset();
        engine::Services::use(static_cast<engine::AdSdk*>(nullptr));
        engine::Services::use(static_cast<engine::Analytics*>(nullptr));
        engine::Prefs::use(nullptr);
        engine::Log::setStderrLevel(engine::LogLevel::Info);
    }

    GameController& controller() const {
        return *world->findWithTag("GameController")->get<GameController>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(kFrame);
    }
    /// Taps the middle of the active button under `root` bound to `operation`, as a finger does.
    void tap(const engine::Entity& root, std::string_view operation) {
        for (const auto& item : ui->layout(1280, 720)) {
            const auto* button = item.entity->get<engine::Button>();
            if (!button || !button->isActiveAndEnabled() || !item.widget) continue;
            bool bound = std::any_of(button->onClick.begin(), button->onClick.end(),
                                     [&](const engine::UIBinding& b) { return b.operation == operation; });
            bool under = false;
            for (const engine::Entity* e = item.entity; e && !under; e = e->parent()) under = e == &root;
            if (!bound || !under) continue;
            float r[4];
            item.widget->localRect(r);
            engine::Vec2 centre = item.toScreen.apply({r[0] + r[2] / 2, r[1] + r[3] / 2});
            input->injectPress(centre);
            frames(1);
            input->injectRelease(centre);
            frames(1);
            return;
        }
        ADD_FAILURE() << "no button for " << operation << " under " << root.name();
    }
    /// From the home menu: START, then the player is shot; the lose panel pops up.
    GameController& lose() {
        GameController& gc = controller();
        tap(*gc.menuUI, "startGame");
        frames(30);
        gc.playerController->playerDead();
        frames(60);
        EXPECT_EQ(gc.currentScene(), Screen::LOSE);
        return gc;
    }
    /// From the home menu: the gacha panel, slid in.
    GameController& gacha() {
        GameController& gc = controller();
        tap(*gc.menuUI, "openGachaPanel");
        frames(40);
        EXPECT_EQ(gc.currentScene(), Screen::GACHA);
        return gc;
    }

    engine::PreferenceStore store;
    engine::Analytics analytics;
    engine::AdSdk ads{engine::AdSettings{"0123abcd", 1.0f, kVideoSeconds, 1}};
    std::unique_ptr<engine::Engine> world;
    engine::Input* input = nullptr;
    engine::UISystem* ui = nullptr;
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
        frames(2);
        const int tickets = GameConstant::getTotalTicket();
        const size_t events = analytics.events().size();
        c.ask(*this);
        ASSERT_TRUE(ads.isShowing());
        engine::LogCapture log;
        c.meanwhile(*this);
        frames(static_cast<int>(kVideoSeconds * 60) + 30);
        ASSERT_FALSE(ads.isShowing());
        EXPECT_EQ(log.contains("reward asked for on the"), !c.granted);
        bool skip = std::string(c.what).starts_with("skip");
        if (skip) {
            EXPECT_EQ(GameConstant::getCurrentLevel(), c.granted ? 2 : 1);
            bool skipped =
                std::any_of(analytics.events().begin() + static_cast<long>(events), analytics.events().end(),
                            [](const auto& e) { return e.name == "SkipLevel1"; });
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
