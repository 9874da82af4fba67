// Dialog pop-in and shrink-out, and the toast's timer.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScaleTween.h"
#include "game/screens/ToastMessage.h"
#include "game/screens/UIScaleAnimation.h"

using namespace engine;
using game::ToastMessage;
using game::UIScaleAnimation;

namespace {

// A 0.2 s tween spans twelve of these frames.
constexpr double kFrame = 1.0 / 60.0;

// Counts how often its entity is deactivated.
struct DeactivationProbe : Component {
    int count = 0;
    void onDisable() override { ++count; }
};

// An engine with one dialog whose UIScaleAnimation scales and hides the very entity it sits on.
// Tests call open(), close() or setActive(), let time pass with run(), then read scale() and the
// probe. The engine is declared first because the initializer of `dialog` already calls it.
struct DialogFixture : ::testing::Test {
    Engine engine;
    Entity* dialog = engine.createEntity("Dialog");
    UIScaleAnimation* anim = nullptr;
    DeactivationProbe* probe = nullptr;
    int frames = 0;

    DialogFixture() {
        UIScaleAnimation::registerType();
        ToastMessage::registerType();
        // Inactive before the components are added, so adding them starts no pop-in.
        dialog->setActive(false);
        probe = dialog->add<DeactivationProbe>();
        anim = dialog->add<UIScaleAnimation>();
        anim->dialogEntity = dialog;
    }
    // Frames of 1/60 s, the last one shortened so that exactly `seconds` pass.
    void run(double seconds) {
        // run(0.14) makes eight full steps and one of about 0.0067 s. The 1e-9 limit keeps
        // rounding left over from the subtractions from causing one more, nearly empty step.
        for (; seconds > 1e-9; seconds -= kFrame) engine.step(std::min(seconds, kFrame));
    }
    float scale() const { return dialog->localScale().x; }
};

}  // namespace

TEST(UIScaleAnimationCurveTest, DefaultCurveOvershootsThenSettles) {
    AnimationCurve c = UIScaleAnimation::defaultCurve();
    ASSERT_EQ(c.keys().size(), 3u);
    EXPECT_FLOAT_EQ(c.evaluate(0), 0);
    EXPECT_FLOAT_EQ(c.evaluate(0.7f), 1.2f);
    EXPECT_FLOAT_EQ(c.evaluate(1), 1);
    // A shrink from 1 towards 0 applies the same factor: 1 + (0 − 1) × 1.2 = −0.2 at 70 %.
    EXPECT_FLOAT_EQ(1 + (0 - 1) * c.evaluate(0.7f), -0.2f);
}

// From open(): 0.1 s at scale 0, then the 0.2 s tween, so full size is reached after 0.3 s. The
// last wait shows that the end of a pop-in, unlike the end of a shrink, does not hide the dialog.
TEST_F(DialogFixture, PopInWaitsGrowsPastFullSizeAndSettles) {
    anim->open();
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_FLOAT_EQ(scale(), 0);
    run(0.1);
    EXPECT_FLOAT_EQ(scale(), 0);
    run(0.14);  // 70 % of the 0.2 s tween
    EXPECT_NEAR(scale(), 1.2f, 0.02f);
    run(0.06);
    EXPECT_FLOAT_EQ(scale(), 1);
    EXPECT_FLOAT_EQ(dialog->localScale().y, 1);
    run(0.5);
    EXPECT_TRUE(dialog->activeSelf());
}

TEST_F(DialogFixture, ShrinkHoldsFullSizeOvershootsBelowZeroThenHides) {
    anim->open();
    run(0.4);
    probe->count = 0;
    anim->close();
    EXPECT_FLOAT_EQ(scale(), 1);
    run(0.1);
    EXPECT_FLOAT_EQ(scale(), 1);
    run(0.14);
    EXPECT_NEAR(scale(), -0.2f, 0.02f);
    EXPECT_TRUE(dialog->activeSelf());
    // 0.1 + 0.14 + 0.07 = 0.31 s, just past the end of the shrink at 0.3 s. It is this end that
    // hides the dialog, not the scale passing zero.
    run(0.07);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(probe->count, 1);
}

TEST_F(DialogFixture, OpenDuringAShrinkPopsInAndIsNotHidden) {
    anim->open();
    run(0.4);
    anim->close();
    run(0.2);
    anim->open();
    EXPECT_FLOAT_EQ(scale(), 0);
    // The interrupted shrink had 0.1 s left, so this runs well past the moment when it would have
    // hidden the dialog.
    run(1.0);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_FLOAT_EQ(scale(), 1);
}

// Counted from the first close: the second comes at 0.2 s, the first shrink would end at 0.3, the
// dialog is still shown at 0.4, the second shrink ends at 0.5 and the dialog is found hidden at
// 0.55.
TEST_F(DialogFixture, CloseTwiceSnapsToFullSizeAndHidesOnceAtTheEndOfTheLastShrink) {
    anim->open();
    run(0.4);
    probe->count = 0;
    anim->close();
    run(0.2);
    EXPECT_LT(scale(), 1);
    anim->close();
    EXPECT_FLOAT_EQ(scale(), 1);
    run(0.2);
    // The first shrink would have ended by now; the second one still runs.
    EXPECT_TRUE(dialog->activeSelf());
    run(0.15);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(probe->count, 1);
    // One entry after an open and two closes: repeated calls must not pile up handlers.
    EXPECT_EQ(dialog->get<ScaleTween>()->finished().size(), 1u);
}

TEST_F(DialogFixture, CloseDuringThePopInShrinksFromFullSize) {
    anim->open();
    // 0.05 s into the tween, a quarter of the way.
    run(0.15);
    anim->close();
    EXPECT_FLOAT_EQ(scale(), 1);
    run(0.35);
    EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(DialogFixture, ActivatingTheEntityByOtherMeansPopsIn) {
    dialog->setActive(true);
    EXPECT_FLOAT_EQ(scale(), 0);
    run(0.35);
    EXPECT_FLOAT_EQ(scale(), 1);
    // Deactivated from outside: the shrink runs on an inactive entity and shows nothing; the next
    // activation starts over.
    dialog->setActive(false);
    run(0.5);
    dialog->setActive(true);
    EXPECT_FLOAT_EQ(scale(), 0);
    run(0.35);
    EXPECT_FLOAT_EQ(scale(), 1);
    EXPECT_TRUE(dialog->activeSelf());
}

TEST_F(DialogFixture, ADialogPartOfTheAnimatedEntityIsShownAndHidden) {
    Entity* owner = engine.createEntity("Panel");
    Entity* box = engine.createEntity("Box", owner);
    // Only the box starts hidden. The owner is active, so adding the animation to it runs onEnable
    // at once.
    box->setActive(false);
    LogCapture log;
    auto* a = owner->add<UIScaleAnimation>();
    // onEnable ran init before the dialog was set: logged, and nothing else happens.
    EXPECT_TRUE(log.contains("dialogEntity is not set"));
    a->dialogEntity = box;
    a->open();
    EXPECT_TRUE(box->activeSelf());
    run(0.35);
    EXPECT_FLOAT_EQ(box->localScale().x, 1);
    a->close();
    run(0.35);
    EXPECT_FALSE(box->activeSelf());
    EXPECT_TRUE(owner->activeSelf());
}

struct ToastFixture : DialogFixture {
    Entity* text = engine.createEntity("Msg", dialog);
    Label* label = text->add<Label>();
    ToastMessage* toast = dialog->add<ToastMessage>();
    ToastFixture() { toast->msg = text; }
};

// The close comes at 3.0 s and the shrink takes 0.3 s, so the dialog hides at 3.3 s. The checks at
// 2.95, 3.2 and 3.35 s enclose both moments.
TEST_F(ToastFixture, ShownOnceItClosesAfterThreeSecondsAndHidesAboutThreeSecondsLater) {
    toast->show("Need More Money");
    EXPECT_EQ(label->text, "Need More Money");
    EXPECT_TRUE(dialog->activeSelf());
    run(2.95);
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_FLOAT_EQ(scale(), 1);
    run(0.25);
    EXPECT_TRUE(dialog->activeSelf());
    run(0.15);
    EXPECT_FALSE(dialog->activeSelf());
}

TEST_F(ToastFixture, ASecondShowReplacesTheTextPopsInAgainAndRestartsTheTimer) {
    toast->show("Need More Money");
    run(2.0);
    toast->show("Purchase Successfully");
    EXPECT_EQ(label->text, "Purchase Successfully");
    EXPECT_FLOAT_EQ(scale(), 0);
    // The second show restarts the pop-in without deactivating the dialog in between.
    EXPECT_EQ(probe->count, 0);
    run(1.5);  // past the first show's 3 s
    EXPECT_TRUE(dialog->activeSelf());
    EXPECT_FLOAT_EQ(scale(), 1);
    // Now 2.95 s after the second show. Its close is due at 3.0 and the hide at 3.3, before the
    // last check at 3.35.
    run(1.45);
    EXPECT_TRUE(dialog->activeSelf());
    run(0.4);
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(probe->count, 1);
}
