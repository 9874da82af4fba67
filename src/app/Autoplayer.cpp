/*
 * Turns a planner's decision into pointer input at places where the UI confirms it will land. Each
 * call of beginFrame takes the first step that applies: release the press under way, count down
 * the pause after a button, or read the screen and act on a new decision. pressButton and tap both
 * record the spot they pressed, so the next call can release there before anything else is
 * decided.
 */
#include "app/Autoplayer.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Widget.h"

namespace app {

using engine::Entity;
using engine::Vec2;

bool Autoplayer::pressButton(engine::Engine& engine, engine::Input& input, Entity* panel,
                             std::string_view operation) {
    auto* ui = engine.findSystem<engine::UISystem>();
    if (!ui || !panel || !panel->activeInHierarchy()) return false;
    int w = 0, h = 0;
    ui->screenSize(w, h);
    for (const engine::UISystem::Item& item : ui->layout(w, h)) {
        const engine::Button* button = item.entity->get<engine::Button>();
        if (!button || !button->isActiveAndEnabled() || !item.widget) continue;
        bool bound = std::any_of(button->onClick.begin(), button->onClick.end(),
                                 [&](const engine::UIBinding& b) { return b.operation == operation; });
        bool inside = false;
        // The panel itself counts as inside, and so does anything below it at any depth.
        for (const Entity* e = item.entity; e && !inside; e = e->parent()) inside = e == panel;
        if (!bound || !inside) continue;
        float r[4];
        item.widget->localRect(r);
        // The rect is x, y, width, height: {-50, -20, 100, 40} has its centre at (0, 0) before
        // toScreen maps it.
        Vec2 centre = item.toScreen.apply({r[0] + r[2] * 0.5f, r[1] + r[3] * 0.5f});
        // Still popping in, or covered by something else: look again next frame.
        if (ui->hitTest(centre) != item.entity) return false;
        input.injectPress(centre);
        releasePending_ = true;
        releaseAt_ = centre;
        // The next call releases, ten more count down, so a planner is asked again on the twelfth.
        // A tap sets no pause.
        buttonPause_ = kButtonPause;
        return true;
    }
    return false;
}

void Autoplayer::tap(engine::Engine& engine, engine::Input& input) {
    auto* ui = engine.findSystem<engine::UISystem>();
    int w = 1280, h = 720;
    if (ui) ui->screenSize(w, h);
    // Any spot the UI leaves to the game: the middle of the screen, or higher up, or lower down.
    for (float fy : {0.5f, 0.3f, 0.7f}) {
        Vec2 spot{static_cast<float>(w) * 0.5f, static_cast<float>(h) * fy};
        // On a 720 high screen the heights tried are 360, 216 and 504; with all three covered,
        // nothing is pressed.
        if (ui && ui->hitTest(spot)) continue;
        input.injectPress(spot);
        releasePending_ = true;
        releaseAt_ = spot;
        return;
    }
}

void Autoplayer::beginFrame(engine::Engine& engine) {
    auto* input = engine.findSystem<engine::Input>();
    if (!input) return;
    if (releasePending_) {
        input->injectRelease(releaseAt_);
        releasePending_ = false;
        return;
    }
    if (buttonPause_ > 0) {
        --buttonPause_;
        return;
    }
    const game::AutoplayScreen& screen = view_.read(engine);
    const game::AutoplayDecision d = human_ ? human_->decide(screen) : planner_.decide(screen);
    switch (d.action) {
        case game::AutoplayDecision::Action::PRESS:
            // The result can be ignored: a failed press sets no release and no pause, so the next
            // frame decides afresh.
            pressButton(engine, *input, view_.panel(d.panel), d.operation);
            break;
        case game::AutoplayDecision::Action::TAP:
            tap(engine, *input);
            break;
        case game::AutoplayDecision::Action::WAIT:
            break;
    }
}

}  // namespace app
