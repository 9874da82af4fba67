// Toggles, grids, canvas scaling, and which control a press belongs to.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/SpriteWidget.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UISystem.h"

using namespace engine;

namespace {

// Injected input takes effect at the next engine.step, so the tests step one such frame after each
// press or release before looking at the result.
constexpr double kFrame = 1.0 / 60.0;

// An engine with input, render and UI systems and one canvas to hang controls on. The member order
// matters: engine comes first because the initialisers below it add their systems to it, in the
// order Input, RenderSystem, UISystem.
struct UiFixture : ::testing::Test {
    Engine engine;
    Input& input = engine.addSystem<Input>();
    RenderSystem& render = engine.addSystem<RenderSystem>();
    UISystem& ui = engine.addSystem<UISystem>();
    Entity* canvas = nullptr;

    UiFixture() {
        canvas = engine.createEntity("Canvas");
        canvas->add<UICanvas>();
    }

    // Makes a sprite of the given size with a control on it, a Button unless another type is asked
    // for. Without a parent it goes under the canvas, where a control made later is drawn, and
    // hit, above its earlier siblings.
    template <class C = Button>
    Entity* control(const char* name, Vec2 pos, Vec2 size, Entity* parent = nullptr) {
        Entity* e = engine.createEntity(name, parent ? parent : canvas);
        e->setLocalPosition({pos.x, pos.y, 0});
        e->add<SpriteWidget>()->size = size;
        e->add<C>();
        return e;
    }
    // A tap at a canvas point on the 1280×720 screen: down in one frame, up in the next.
    void tap(Vec2 canvasPoint) {
        // Canvas points have their origin at the centre with y up, while input takes pixels from
        // the top left with y down: (0, 0) becomes (640, 360) and (60, 0) becomes (700, 360).
        Vec2 px = UICanvas::canvasToScreen(1280, 720).apply(canvasPoint);
        input.injectPress(px);
        engine.step(kFrame);
        input.injectRelease(px);
        engine.step(kFrame);
    }
};

}  // namespace

TEST(ToggleTest, NotifiesOnChangesOnly) {
    Engine engine;
    Entity* e = engine.createEntity("Toggle");
    auto* t = e->add<Toggle>();
    std::vector<bool> seen;
    t->addChangeListener([&](bool on) { seen.push_back(on); });
    EXPECT_TRUE(t->isOn());
    // A toggle starts on, so this sets the value it already has and must not reach the listener.
    t->setIsOn(true);
    EXPECT_TRUE(seen.empty());
    t->setIsOn(false);
    t->click();
    // The click has just switched the toggle back on, so this is a real change; it shows in isOn()
    // but adds no third entry to seen.
    t->setIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FALSE(t->isOn());
    t->interactable = false;
    // A toggle that is not interactable ignores the click: no notification follows.
    t->click();
    EXPECT_EQ(seen.size(), 2u);
}

TEST(ToggleTest, ShowsTheSpriteAndCheckmarkOfItsState) {
    Engine engine;
    Entity* e = engine.createEntity("Toggle");
    auto* w = e->add<SpriteWidget>();
    Entity* knob = engine.createEntity("Knob", e);
    auto* t = e->add<Toggle>();
    t->onSprite = "toggleOn";
    t->offSprite = "toggleOff";
    t->checkmark = knob;
    // Off comes first because the toggle starts on; this way both calls are changes and each has
    // to refresh the sprite and the knob.
    t->setIsOn(false);
    EXPECT_EQ(w->sprite, "toggleOff");
    EXPECT_FALSE(knob->activeSelf());
    t->setIsOn(true);
    EXPECT_EQ(w->sprite, "toggleOn");
    EXPECT_TRUE(knob->activeSelf());
}

TEST(GridTest, LaysOutActiveChildrenInSiblingOrder) {
    struct Case {
        int children;
        int maxPerLine;
        Grid::Arrangement arrangement;
        bool centered;
        std::vector<Vec2> expected;
    };
    // Cells step 100 across and 50 down, and a maxPerLine of 0 means a single line. With 2 per
    // line the fifth child opens the third row at (0, -100). Centring puts the middle of the block
    // on the origin, so a 2 by 2 block lies at ±50 and ±25. VERTICAL fills a column downwards
    // before moving right.
    const std::vector<Case> cases = {
        {3, 0, Grid::Arrangement::HORIZONTAL, true, {{-100, 0}, {0, 0}, {100, 0}}},
        {3, 0, Grid::Arrangement::HORIZONTAL, false, {{0, 0}, {100, 0}, {200, 0}}},
        {5, 2, Grid::Arrangement::HORIZONTAL, false, {{0, 0}, {100, 0}, {0, -50}, {100, -50}, {0, -100}}},
        {4, 2, Grid::Arrangement::HORIZONTAL, true, {{-50, 25}, {50, 25}, {-50, -25}, {50, -25}}},
        {3, 2, Grid::Arrangement::VERTICAL, false, {{0, 0}, {0, -50}, {100, 0}}},
    };
    for (const Case& c : cases) {
        Engine engine;
        Entity* root = engine.createEntity("Grid");
        auto* grid = root->add<Grid>();
        grid->cellWidth = 100;
        grid->cellHeight = 50;
        grid->maxPerLine = c.maxPerLine;
        grid->arrangement = c.arrangement;
        grid->centered = c.centered;
        std::vector<Entity*> kids;
        for (int i = 0; i < c.children; ++i) kids.push_back(engine.createEntity("cell", root));
        // An inactive child takes no cell and is not moved. If it were counted, the centred row of
        // three would start at -150 instead of -100.
        Entity* hidden = engine.createEntity("hidden", root);
        hidden->setActive(false);
        hidden->setLocalPosition({7, 7, 0});
        // Called directly, since no frame is stepped here that could do the layout.
        grid->reposition();
        for (size_t i = 0; i < kids.size(); ++i) {
            EXPECT_FLOAT_EQ(kids[i]->localPosition().x, c.expected[i].x)
                << c.children << "/" << c.maxPerLine << " #" << i;
            EXPECT_FLOAT_EQ(kids[i]->localPosition().y, c.expected[i].y)
                << c.children << "/" << c.maxPerLine << " #" << i;
        }
        EXPECT_FLOAT_EQ(hidden->localPosition().x, 7);
    }
}

TEST(CanvasScalingTest, FitsTheReferenceCanvasInsideEveryLandscapeScreen) {
    struct Case {
        int w, h;
        float scale;
        Vec2 visible;
    };
    // The scale is the smaller of w / 1280 and h / 720. For 2400x1080 these are 1.875 and 1.5, so
    // 1.5 is used and 2400 / 1.5 = 1600 canvas units are visible across. For 1024x768 the width
    // decides with 0.8, and the spare room is vertical: 768 / 0.8 = 960.
    const Case cases[] = {
        {1280, 720, 1.0f, {1280, 720}}, {2560, 1440, 2.0f, {1280, 720}}, {2400, 1080, 1.5f, {1600, 720}},
        {1024, 768, 0.8f, {1280, 960}}, {640, 360, 0.5f, {1280, 720}},   {2340, 1080, 1.5f, {1560, 720}},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(UICanvas::scaleFor(c.w, c.h), c.scale) << c.w << "x" << c.h;
        Vec2 v = UICanvas::visibleSize(c.w, c.h);
        EXPECT_NEAR(v.x, c.visible.x, 0.01f) << c.w << "x" << c.h;
        EXPECT_NEAR(v.y, c.visible.y, 0.01f) << c.w << "x" << c.h;
        Affine2 m = UICanvas::canvasToScreen(c.w, c.h);
        // The y axis flips on the way to the screen, so the corner with canvas y = +360 is the top
        // one. At 2400x1080 it lands on (240, 0), leaving equal margins left and right.
        Vec2 centre = m.apply({0, 0}), topLeft = m.apply({-640, 360}), bottomRight = m.apply({640, -360});
        const float w = static_cast<float>(c.w), h = static_cast<float>(c.h);
        EXPECT_FLOAT_EQ(centre.x, w * 0.5f);
        EXPECT_FLOAT_EQ(centre.y, h * 0.5f);
        // The reference rectangle lies inside the screen and keeps its aspect.
        EXPECT_GE(topLeft.x, -0.01f);
        EXPECT_GE(topLeft.y, -0.01f);
        EXPECT_LE(bottomRight.x, w + 0.01f);
        EXPECT_LE(bottomRight.y, h + 0.01f);
        EXPECT_NEAR((bottomRight.x - topLeft.x) / (bottomRight.y - topLeft.y), 1280.0f / 720.0f, 1e-3f);
    }
}

TEST_F(UiFixture, AnchorsPinWidgetsToTheScreenEdges) {
    Entity* pause = control("Pause", {-60, -60}, {80, 80});
    // Anchors the widget to the top-right corner, so its position of (-60, -60) is an inset from
    // there. At scale 1.5 that is 90 pixels from each edge, giving a centre of (2310, 90).
    pause->get<SpriteWidget>()->anchor = {1, 1};
    // hitTest takes no screen size, so it has to be set before the hit tests below.
    ui.setScreenSize(2400, 1080);
    for (const auto& item : ui.layout(2400, 1080)) {
        if (item.entity != pause) continue;
        Vec2 c = item.toScreen.apply({0, 0});
        EXPECT_FLOAT_EQ(c.x, 2400 - 60 * 1.5f);
        EXPECT_FLOAT_EQ(c.y, 60 * 1.5f);
    }
    EXPECT_EQ(ui.hitTest({2400 - 90, 90}), pause);
    // The middle of the screen is where no control lies; the canvas itself does not count as a
    // hit.
    EXPECT_EQ(ui.hitTest({1200, 540}), nullptr);
}

TEST_F(UiFixture, APressOnAButtonBelongsToTheButton) {
    Entity* b = control("Play", {0, 0}, {200, 100});
    int clicks = 0;
    b->get<Button>()->addClickListener([&] { ++clicks; });
    bool gameSawPress = false;
    input.injectPress({640, 360});
    engine.step(kFrame);
    // Read after the step, once the UI has had the chance to claim the press. pressBeganAnywhere
    // still reports a claimed press, while pressBegan does not.
    gameSawPress = input.pressBegan();
    EXPECT_TRUE(input.pressBeganAnywhere());
    EXPECT_FALSE(gameSawPress);
    EXPECT_EQ(ui.pressedControl(), b->get<Button>());
    // Pressing only marks the control as pressed; the click comes with the release.
    EXPECT_EQ(clicks, 0);
    input.injectRelease({640, 360});
    engine.step(kFrame);
    EXPECT_EQ(clicks, 1);
    // Away from every control the press is the game's.
    input.injectPress({100, 100});
    engine.step(kFrame);
    EXPECT_TRUE(input.pressBegan());
}

TEST_F(UiFixture, HitTestingFollowsDrawOrder) {
    Entity* under = control("Under", {0, 0}, {300, 300});
    Entity* over = control("Over", {50, 0}, {200, 100});
    int u = 0, o = 0;
    under->get<Button>()->addClickListener([&] { ++u; });
    over->get<Button>()->addClickListener([&] { ++o; });
    // Under spans x from -150 to 150 and Over from -50 to 150, so both contain 60 and the one
    // drawn later takes the tap. At -120 only Under is left.
    tap({60, 0});
    EXPECT_EQ(o, 1);
    EXPECT_EQ(u, 0);
    tap({-120, 0});
    EXPECT_EQ(u, 1);
    // Moving the top control behind its sibling changes who is hit.
    over->setParent(nullptr);
    // Attaching puts an entity last among its siblings. Over goes back first and Under second, so
    // Under is now drawn on top and takes the next tap at 60.
    over->setParent(canvas, false);
    under->setParent(nullptr);
    under->setParent(canvas, false);
    tap({60, 0});
    EXPECT_EQ(u, 2);
    // A child draws over its parent; an inactive control is not there.
    Entity* child = control("Child", {0, 0}, {50, 50}, under);
    int c = 0;
    child->get<Button>()->addClickListener([&] { ++c; });
    tap({0, 0});
    EXPECT_EQ(c, 1);
    child->setActive(false);
    tap({0, 0});
    EXPECT_EQ(c, 1);
    // Two taps at the centre add only one click to Under: the child took the first, and once
    // inactive it let the second through to its parent.
    EXPECT_EQ(u, 3);
}

TEST_F(UiFixture, BackdropsStopPressesAndReleasesElsewhereDoNotClick) {
    Entity* b = control("Button", {0, 0}, {100, 100});
    int clicks = 0;
    b->get<Button>()->addClickListener([&] { ++clicks; });
    Entity* backdrop = engine.createEntity("Backdrop", canvas);
    // Created after the button and as large as the reference canvas, so it lies over the button
    // and over every point pressed below.
    backdrop->add<SpriteWidget>()->size = {1280, 720};
    // A plain picture lets presses through to the game...
    input.injectPress({10, 10});
    engine.step(kFrame);
    EXPECT_TRUE(input.pressBegan());
    // The press has to end before the next one can begin and be counted as new.
    input.injectRelease({10, 10});
    engine.step(kFrame);
    // ...a backdrop marked as a raycast target takes them, also from the controls below it.
    backdrop->get<SpriteWidget>()->raycastTarget = true;
    input.injectPress({10, 10});
    engine.step(kFrame);
    EXPECT_FALSE(input.pressBegan());
    input.injectRelease({10, 10});
    engine.step(kFrame);
    tap({0, 0});
    EXPECT_EQ(clicks, 0);
    // Uncovers the button again for the checks that follow.
    backdrop->setActive(false);
    // Down on the button, up somewhere else: no click.
    input.injectPress({640, 360});
    engine.step(kFrame);
    input.injectRelease({10, 10});
    engine.step(kFrame);
    EXPECT_EQ(clicks, 0);
    // A full tap still clicks, so the press released elsewhere left nothing behind that blocks the
    // button.
    tap({0, 0});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, ScaledDialogsAreHitWhereTheyAreDrawn) {
    Entity* dialog = engine.createEntity("Dialog", canvas);
    Entity* b = control("Ok", {100, 0}, {100, 100}, dialog);
    int clicks = 0;
    b->get<Button>()->addClickListener([&] { ++clicks; });
    // At scale zero the dialog and its button shrink to a point, so the button's usual place no
    // longer reacts.
    dialog->setLocalScale({0, 0});
    tap({100, 0});
    EXPECT_EQ(clicks, 0);
    dialog->setLocalScale({2, 2});
    // At scale 2 the button's centre moves to 200 and it covers x from 100 to 300. The point 95
    // lies just outside, though it would be inside the unscaled range of 50 to 150.
    tap({95, 0});
    EXPECT_EQ(clicks, 0);
    tap({200, 0});
    EXPECT_EQ(clicks, 1);
}
