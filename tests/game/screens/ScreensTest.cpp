// The world-map strip, the panel slides, the win, lose and settings panels, and the debug overlay.
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "engine/ui/Gui.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/Toggle.h"
#include "game/audio/SoundManager.h"
#include "game/screens/DebugDisplay.h"
#include "game/screens/FPSDisplay.h"
#include "game/screens/LevelInfo.h"
#include "game/screens/PanelWinGame.h"

using fixture::ScreensFixture;
using game::GameConstant;
using game::GameController;
using Screen = GameController::CURRENT_SCENE;

namespace {

// Reads the strip's state back as one string, a character per icon in list order, so a test
// compares the whole strip at once and a failure prints the icons that differ.
class StripTest : public ScreensFixture {
  protected:
    /// "p" passed, "c" current, "." untouched, per icon; the boss icons (10, 21) in upper case.
    std::string marks() {
        std::string out;
        for (const auto& icon : controller()->levelUIList) {
            auto* info = icon->get<game::LevelInfo>();
            // A boss icon is judged by its own picture and a normal icon by `CurrentLevel`; the
            // sprite names below cover both kinds.
            engine::Entity* pic = info->isBossLevel ? info->BossLevel.get() : info->CurrentLevel.get();
            const std::string& sprite = pic->get<engine::SpriteWidget>()->sprite;
            // Visibility is tested first, so a hidden picture counts as untouched whatever sprite
            // it still holds. A visible picture with an unlisted sprite gives '?', which matches
            // no expected string and so fails the test.
            char m = !pic->activeSelf()                                     ? '.'
                     : sprite == "levelYellow01" || sprite == "levelBlue"   ? 'p'
                     : sprite == "levelYellow02" || sprite == "levelBlue02" ? 'c'
                                                                            : '?';
            // `toupper` leaves '.' and '?' as they are, so an untouched boss icon still reads '.'.
            // It returns an int, hence the cast back to char.
            out += info->isBossLevel ? static_cast<char>(std::toupper(m)) : m;
        }
        return out;
    }
};

}  // namespace

TEST_F(StripTest, MarksPassedAndCurrentIconsForTheLevel) {
    // Icons 10 and 21 are boss levels (upper case); the strip repeats every 22 levels.
    const std::pair<int, std::string> cases[] = {
        {1, "c"}, {5, "ppppc"}, {12, "ppppppppppPc"}, {22, ""}, {23, "c"}};
    for (const auto& [level, marked] : cases) {
        std::string want = marked;
        // Pads the marks with untouched icons: "ppppc" becomes those five characters and 17 dots.
        // The fixed length also makes the comparison fail if the strip does not hold 22 icons.
        want.resize(22, '.');
        restartGame();
        play(level);
        EXPECT_EQ(marks(), want) << "level " << level;
    }
}

TEST_F(StripTest, TheCurrentNormalIconIsSqueezedToHalfItsWidth) {
    play(3);
    // The list counts from zero, so index 2 is the icon of level 3.
    auto* info = controller()->levelUIList[2]->get<game::LevelInfo>();
    EXPECT_EQ(info->CurrentLevel->localScale().x, 0.5f);
    EXPECT_EQ(info->CurrentLevel->localScale().y, 1.0f);
}

class PanelSlideTest : public ScreensFixture {};

TEST_F(PanelSlideTest, CharacterPanelSlidesInAndOutAndReopeningCancelsThePendingHide) {
    GameController& gc = play(1);
    EXPECT_EQ(gc.currentScene(), Screen::HOME);
    gc.openCharacterPanel();
    EXPECT_EQ(gc.currentScene(), Screen::OUTFIT);
    seconds(fixture::kSlideSeconds + 0.1);
    EXPECT_NEAR(gc.panelCharacter->localPosition().y, 0, 1e-3);

    gc.closeCharacterPanel();
    seconds(fixture::kSlideSeconds / 2);
    gc.openCharacterPanel();  // before the slide-out has ended
    // Waits well past the moment when the interrupted close would have ended, so a hide left
    // pending by it would have switched the panel off by now.
    seconds(1);
    EXPECT_TRUE(gc.panelCharacter->activeSelf());
    EXPECT_NEAR(gc.panelCharacter->localPosition().y, 0, 1e-3);

    gc.closeCharacterPanel();
    seconds(fixture::kSlideSeconds + 0.1);
    EXPECT_FALSE(gc.panelCharacter->activeSelf());
    EXPECT_EQ(gc.currentScene(), Screen::HOME);
}

TEST_F(PanelSlideTest, GachaPanelOpensRefreshedAndClosesAfterItsSlide) {
    // The tickets are added before the game starts, so the label can show 4 only if it is filled
    // from the saved count.
    GameConstant::addTicket(4);
    GameController& gc = play(1);
    gc.openGachaPanel();
    EXPECT_EQ(gc.currentScene(), Screen::GACHA);
    EXPECT_EQ(text(gacha().lblTicket), "4");
    gc.closeGachaPanel();
    seconds(fixture::kSlideSeconds / 2);
    // Half a slide in, the panel must still be visible; the next wait brings the total to one and
    // a half slides, when it must be gone.
    EXPECT_TRUE(gc.panelGacha->activeSelf());
    seconds(fixture::kSlideSeconds);
    EXPECT_FALSE(gc.panelGacha->activeSelf());
}

// No time passes between the calls and the checks, so a delayed show or hide would fail here,
// unlike the sliding panels above.
TEST_F(PanelSlideTest, GunsOpenAndCloseAtOnce) {
    GameController& gc = play(1);
    gc.openGuns();
    EXPECT_TRUE(gc.panelCharacter->activeSelf());
    gc.closeGuns();
    EXPECT_FALSE(gc.panelCharacter->activeSelf());
}

class ResultPanelTest : public ScreensFixture {
  protected:
    // Looks the panel up through the controller at each call, so after `restartGame()` it follows
    // the controller then in use.
    game::PanelWinGame& win() { return *controller()->dialogWinGame->get<game::PanelWinGame>(); }
};

TEST_F(ResultPanelTest, WinCountUpEndsExactlyOnTheTargetWithoutPassingIt) {
    GameController& gc = play(5);
    gc.killedEnemy = 3;
    gc.winGame();
    win().setKillCount(3);
    win().setMoney(30);
    // Starts below zero so that a first reading of "+ 0" passes the never-falls check.
    int highest = -1;
    for (int i = 0; i < 70; ++i) {
        frames(1);
        std::string shown = text(win().lblMoney);
        // `rfind` with position 0 is a starts-with test. It asserts rather than expects because
        // the number parsed next is taken from behind this prefix.
        ASSERT_EQ(shown.rfind("+ ", 0), 0u) << shown;
        int value = std::stoi(shown.substr(2));
        EXPECT_GE(value, highest);
        EXPECT_LE(value, 30);
        highest = value;
    }
    EXPECT_EQ(text(win().lblMoney), "+ 30");
    EXPECT_FALSE(win().startCountMoney);
    EXPECT_EQ(text(win().lblKillCount), "x 3");
    // The win panel names the level that comes next: winning level 5 shows 6. The lose panel keeps
    // the number of the level played.
    EXPECT_EQ(text(win().lblLevel), "Level 6");
}

TEST_F(ResultPanelTest, AFrameLongerThanASecondFinishesTheCountAndZeroStopsAtOnce) {
    world->time().maximumDeltaTime = 2;  // let the frame count in full
    GameController& gc = play(1);
    gc.winGame();
    win().setMoney(70);
    // One step of 1.5 s, below the cap of 2 raised above, must land on 70 rather than overshoot
    // it.
    frames(1, 1.5);
    EXPECT_EQ(text(win().lblMoney), "+ 70");
    EXPECT_FALSE(win().startCountMoney);

    restartGame();
    play(1).winGame();
    win().setKillCount(0);
    win().setMoney(0);
    // With both targets at zero, a single ordinary frame has to end the count.
    frames(1);
    EXPECT_EQ(text(win().lblMoney), "+ 0");
    EXPECT_EQ(text(win().lblKillCount), "x 0");
    EXPECT_FALSE(win().startCountMoney);
}

TEST_F(ResultPanelTest, LosePanelNamesTheLostLevel) {
    GameController& gc = play(5);
    gc.loseGame();
    frames(60);  // the death beat
    EXPECT_EQ(gc.currentScene(), Screen::LOSE);
    auto* lose = gc.dialogLoseGame->get<game::PanelLoseGame>();
    EXPECT_EQ(text(lose->lblLevelName), "Level 5");
}

class SettingsTest : public ScreensFixture {
  protected:
    engine::Toggle& toggle(const char* which) {
        auto* p = controller()->panelSetting->get<game::PanelSetting>();
        std::string w = which;
        // Any name other than "sound" or "music" selects the vibrate toggle.
        return w == "sound" ? *p->soundToggle : w == "music" ? *p->musicToggle : *p->vibrateToggle;
    }
};

TEST_F(SettingsTest, FreshTogglesAreOnAndChangesSurviveARestart) {
    play(1).openSetting();
    frames(2);
    for (const char* t : {"sound", "music", "vibrate"}) EXPECT_TRUE(toggle(t).isOn()) << t;
    toggle("sound").click();
    toggle("music").click();
    EXPECT_FALSE(GameConstant::isSoundOn());
    EXPECT_FALSE(GameConstant::isMusicOn());
    // The click must reach the sound manager as well as the saved preference; the two have
    // opposite senses, so music off means muted.
    EXPECT_TRUE(game::SoundManager::GetMusicMuted());
    EXPECT_TRUE(GameConstant::isVibrateOn());
    controller()->closeSetting();
    seconds(0.5);
    EXPECT_FALSE(controller()->panelSetting->entity().activeSelf());

    restartGame();  // the game starts again on the same preferences
    play(1).openSetting();
    frames(2);
    EXPECT_FALSE(toggle("sound").isOn());
    EXPECT_FALSE(toggle("music").isOn());
    EXPECT_TRUE(toggle("vibrate").isOn());
    // Both toggles flip from their restored states: sound goes from off to on, vibrate from on to
    // off.
    toggle("sound").click();
    toggle("vibrate").click();
    EXPECT_TRUE(GameConstant::isSoundOn());
    EXPECT_FALSE(game::SoundManager::GetSoundMuted());
    EXPECT_FALSE(GameConstant::isVibrateOn());
}

TEST_F(ScreensFixture, FreeTicketVideoAddsOneTicketShownAtOnce) {
    GameConstant::addTicket(2);
    GameController& gc = play(1);
    gc.openGachaPanel();
    frames(1);  // the ad manager starts the network
    gc.showGachaFreeTicketAds();
    frames(3);
    // The two tickets saved at the start plus one from the video; the label must follow while the
    // panel stays open.
    EXPECT_EQ(GameConstant::getTotalTicket(), 3);
    EXPECT_EQ(text(gacha().lblTicket), "3");
}

TEST_F(ScreensFixture, FreeTicketWithoutAVideoOnlyToasts) {
    engine::AdSdk noFill{engine::AdSettings{"0123abcd", 0.0f, 0.0f, 1}};
    engine::Services::use(&noFill);
    GameController& gc = play(1);
    gc.showGachaFreeTicketAds();
    frames(3);
    EXPECT_EQ(GameConstant::getTotalTicket(), 0);
    EXPECT_EQ(toastText(), "No ad available");
    // The world is destroyed while `noFill` still exists, and the fixture's own `ads` is
    // registered again before this local goes out of scope, so the service pointer is not left
    // dangling.
    world.reset();
    engine::Services::use(&ads);
}

TEST(DebugOverlayTest, DrawsTheTextBandAndTheFrameRate) {
    engine::Engine e;
    game::DebugDisplay::install(e);
    game::DebugDisplay::showDebugText("");
    e.step(1.0 / 60.0);
    engine::Gui empty(1920, 1080);
    e.runGuiPass(empty);
    ASSERT_EQ(empty.labels().size(), 2u);
    // Picks the band by its empty text instead of its position, so the order in which the two
    // labels are drawn does not matter.
    const auto& band = empty.labels()[0].text.empty() ? empty.labels()[0] : empty.labels()[1];
    EXPECT_EQ(band.text, "");
    EXPECT_EQ(band.style.fontSize, 21);
    EXPECT_EQ(band.rect.y, 150);
    EXPECT_EQ(band.rect.height, 21);
    EXPECT_EQ(band.rect.width, 1920);

    game::DebugDisplay::showDebugText("aim 42");
    // Runs 200 steps of 20 ms, 4 s in all, so the reading has time to leave the earlier 1/60 s
    // step behind and show 20.0 ms, which is 50 fps.
    for (int i = 0; i < 200; ++i) e.step(1.0 / 50.0);
    engine::Gui gui(1920, 1080);
    e.runGuiPass(gui);
    std::vector<std::string> texts;
    for (const auto& l : gui.labels()) texts.push_back(l.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "aim 42"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "20.0 ms (50 fps)"), texts.end());
    // The text is set through a static call and is not tied to this engine, so it is cleared for
    // whatever test runs next.
    game::DebugDisplay::showDebugText("");
}
