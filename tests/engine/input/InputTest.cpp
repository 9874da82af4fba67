// Touch and mouse events become one pointer with presses that begin, hold and end.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

using namespace engine;

namespace {

// Feeds hand-made SDL events to the input system and reads back the single pointer and press it
// makes of them. The two builders fill the part of the SDL_Event union that matches the event:
// touches carry fractions of the window, mouse buttons whole window coordinates. handleEvent only
// queues a change; it shows once the fixture's frame has stepped the engine, so the tests
// alternate the two.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

struct InputFixture : ::testing::Test {
    Engine engine;
    // Declared after engine because its initializer uses it; the engine owns the system and this
    // is a reference to it.
    Input& input = engine.addSystem<Input>();
    void frame() { engine.step(1.0 / 60.0); }
};

}  // namespace

TEST_F(InputFixture, ATouchBeginsHoldsAndEndsAPress) {
    input.setWindowMetrics(1280, 720, 2560, 1440);
    input.handleEvent(finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f));
    EXPECT_FALSE(input.pressBegan());  // events count from the next frame on
    frame();
    EXPECT_TRUE(input.pressBegan());
    EXPECT_TRUE(input.isPressed());
    // Touch fractions are scaled by the second size given above: 0.25 * 2560 = 640 and 0.5 * 1440
    // = 720.
    EXPECT_FLOAT_EQ(input.pressPosition().x, 640);
    EXPECT_FLOAT_EQ(input.pressPosition().y, 720);
    frame();
    EXPECT_FALSE(input.pressBegan());
    EXPECT_TRUE(input.isPressed());
    input.handleEvent(finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f));
    input.handleEvent(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));
    frame();
    EXPECT_TRUE(input.pressEnded());
    EXPECT_FALSE(input.isPressed());
    // The pointer stays where the finger left it, at 0.5 * 2560, though the press is over.
    EXPECT_FLOAT_EQ(input.pointer().x, 1280);
}

// Both edges are reported in the same frame while isPressed is already false, so code that only
// polls isPressed would miss the tap.
TEST_F(InputFixture, TapsWithinOneFrameStillCount) {
    input.handleEvent(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
    input.handleEvent(finger(SDL_FINGERUP, 1, 0.1f, 0.1f));
    frame();
    EXPECT_TRUE(input.pressBegan());
    EXPECT_TRUE(input.pressEnded());
    EXPECT_FALSE(input.isPressed());
}

TEST_F(InputFixture, OnlyTheFirstFingerAndThePrimaryButtonPress) {
    input.handleEvent(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f));
    frame();
    input.handleEvent(finger(SDL_FINGERDOWN, 2, 0.9f, 0.9f));
    input.handleEvent(finger(SDL_FINGERUP, 2, 0.9f, 0.9f));
    frame();
    EXPECT_FALSE(input.pressBegan());
    EXPECT_FALSE(input.pressEnded());
    EXPECT_TRUE(input.isPressed());
    // The first finger has to lift before the mouse part, since a press under way keeps others
    // from beginning.
    input.handleEvent(finger(SDL_FINGERUP, 1, 0.1f, 0.1f));
    frame();
    input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));
    frame();
    EXPECT_FALSE(input.pressBegan());
    input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 50));
    frame();
    EXPECT_TRUE(input.pressBegan());
    EXPECT_FLOAT_EQ(input.pressPosition().x, 100);
}

TEST_F(InputFixture, EventsSdlSynthesisesFromTheOtherDeviceAreNotCountedTwice) {
    // SDL tags such copies by their device id. Counting them beside the real event would make two
    // presses of one touch or click.
    input.handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    input.handleEvent(finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f, SDL_MOUSE_TOUCHID));
    frame();
    EXPECT_FALSE(input.pressBegan());
}

TEST_F(InputFixture, ThePressIsTheUisOnceConsumedAndDroppedInTheBackground) {
    input.injectPress({5, 5});
    frame();
    // Consuming hides the beginning from pressBegan but not from pressBeganAnywhere.
    input.consumePress();
    EXPECT_FALSE(input.pressBegan());
    EXPECT_TRUE(input.pressBeganAnywhere());
    engine.setApplicationPaused(true);
    // The pause drops the held press at once, without a frame, and coming back does not report it
    // as ended.
    EXPECT_FALSE(input.isPressed());
    engine.setApplicationPaused(false);
    frame();
    EXPECT_FALSE(input.pressEnded());
}
